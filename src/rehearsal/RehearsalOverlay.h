#pragma once
// The rehearsal overlay (Tab): over the picture, at the window's own resolution, the demo time and
// bar.beat, the nearest checkpoint, the loop, the running effects with their layer and render
// target, the scale, and a graph of the last seconds of frame times against the frame target. It
// is drawn after the frame is finished (a held picture never holds it), painted at the font's own
// size and shown at a whole multiple of it.
#include <cstdint>
#include <deque>
#include <string>
#include <vector>

#include "assets/PixelCanvas.h"

// What the overlay reports, gathered from the running show.
struct OverlayFacts {
    struct Running {
        int layer = 0;
        std::string name;
        std::string className;
        std::string target; // "screen" or the framebuffer's name
    };
    uint32_t time = 0;
    bool paused = false;
    std::string bpm; // the sound block's text; empty without one
    std::vector<uint32_t> checkpoints;
    bool looping = false;
    uint32_t loopFrom = 0;
    uint32_t loopTo = 0;
    float scale = 1.0f;
    std::vector<Running> running;
};

// Whether a frame of `frameMs` missed the frame target: it took longer than the target and the
// millisecond of leeway that the clocks' rounding and a swap's jitter take (a frame on the target
// is in time).
bool missesFrameTarget(double frameMs, double targetMs);
// "bar 3.2" for a demo time (bars of four beats, both counted from 1), or "no bpm" without a
// positive bpm.
std::string barBeatText(uint32_t time, const std::string& bpm);
// The overlay's text lines, top to bottom (the graph's caption last, with the time its top stands for).
std::vector<std::string> overlayLines(const OverlayFacts& facts, double medianFrameMs, double targetMs,
                                      double topMs);

class RehearsalOverlay {
public:
    // The span of the frame-time graph.
    static constexpr uint32_t graphSpanMs = 5000;
    // Its height in glyph pixels; its top stands for twice the target or the slowest frame.
    static constexpr int graphHeight = 32;

    void toggle() { visible = !visible; }
    bool shown() const { return visible; }
    // One finished frame that took `ms` of wall time, ending at `ticks`; kept for graphSpanMs.
    void recordFrame(uint32_t ticks, double ms);
    // Draws over the whole w x h window; nothing when hidden.
    void draw(const OverlayFacts& facts, int width, int height, double targetMs);
    // Paints the overlay on its canvas, one canvas pixel a glyph pixel (what draw shows).
    void paint(const OverlayFacts& facts, double targetMs);
    const PixelCanvas& picture() const { return canvas; }
    // Window pixels per glyph pixel in a window `height` pixels high.
    static int scaleFor(int height);
    // The median of the frame times kept; 0 without any.
    double medianFrameMs() const;
    // What the graph's top stands for: twice the target, or the slowest frame kept when longer.
    double graphTopMs(double targetMs) const;

private:
    struct Frame {
        uint32_t ticks;
        float ms;
    };
    PixelCanvas canvas;
    std::deque<Frame> frames;
    bool visible = false;
};
