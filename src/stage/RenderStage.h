#pragma once
// The show drawn into a framebuffer of the letterbox's size times the screen block's `scale` and
// copied (scaled up) into the window on the way out. On a software renderer every pixel of every
// layer costs, so drawing at half the size each way pays for a quarter of the pixels and one scaled
// copy; at a scale of 1 the stage still pays for itself (see plannedSize).
#include <memory>

#include "assets/FullscreenPainter.h"
#include "stage/ScreenSettings.h"

class FrameBufferObject;

class RenderStage {
public:
    RenderStage();
    ~RenderStage();
    RenderStage(const RenderStage&) = delete;
    RenderStage& operator=(const RenderStage&) = delete;

    // Binds the stage as the bottom of the framebuffer stack, so that everything drawn "on screen"
    // lands in it; resizes it when the letterbox or the scale changed.
    // First the framebuffers that follow the size the show is drawn at take its new size (in
    // place: effects keep their objects).
    void begin(ScreenSettings& settings);
    // Unbinds the stage and (with intoWindow) draws it scaled up into the letterbox and clears the
    // bands around it. True when the frame was drawn into the stage.
    bool end(ScreenSettings& settings, bool intoWindow = true);
    // Frees the stage while the GL context still exists.
    void release();

    // The stage holding the frame finished last, or null when that frame went to the window.
    const FrameBufferObject* finishedFrame() const { return finished; }

    // The stage's size for a letterbox and scale: at least one pixel each way.
    static int stageSize(int letterboxSize, float scale);
    // The size of the stage the settings draw into; false only for an empty letterbox.
    static bool plannedSize(const ScreenSettings& settings, int& width, int& height);
    // The size the show is drawn at: the stage's, or the letterbox's without a stage.
    static void drawingSize(const ScreenSettings& settings, int& width, int& height);

private:
    std::unique_ptr<FrameBufferObject> stage;
    FullscreenPainter painter; // the scale-up
    bool bound = false;
    const FrameBufferObject* finished = nullptr;
    bool incompleteReported = false; // said once per stage
    // The drawing size the framebuffers were last made to follow.
    int followedWidth = 0;
    int followedHeight = 0;
};
