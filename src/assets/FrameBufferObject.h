#pragma once
// Off-screen render targets (framebuffer-object extension) and the global bind stack
// through which every render target is bound and unbound.
#include <cstdint>
#include <memory>
#include <string>

class Texture;

// One side of a framebuffer that follows the size the show is drawn at (the stage): numerator /
// denominator of the stage's side, rounded, at least one pixel (also of an empty stage). A
// denominator of 0 keeps the side at the size it was given.
struct StageShare {
    int numerator = 0;
    int denominator = 0;
    bool follows() const { return denominator > 0; }
    int of(int stageSide) const;
};

class FrameBufferObject {
public:
    // Generates the framebuffer, its colour texture and (with hasDepth) a depth renderbuffer,
    // checks completeness and binds the window again. The bind stack is not touched.
    FrameBufferObject(int width, int height, bool hasDepth, bool hasStencil);
    ~FrameBufferObject();
    FrameBufferObject(const FrameBufferObject&) = delete;
    FrameBufferObject& operator=(const FrameBufferObject&) = delete;

    // Completeness of the currently bound framebuffer; sets status and complete.
    bool checkStatus();
    // Pushes this target on the bind stack, binds it and sets its viewport.
    void bind();
    // Pops this target and returns to the one below, or to the screen.
    void unbind();
    // A new size in place: the same GL names, so whoever holds this object keeps a valid one. The
    // next bind clears the colour (and depth) to black (and far) before anything is drawn; until
    // then the new storage holds anything. Nothing when the size is the same.
    void resize(int newWidth, int newHeight);
    // The size at a stage of this size: the sides that follow the stage take their share of it,
    // the others stay.
    void sizeAtStage(int stageWidth, int stageHeight, int& w, int& h) const;
    // Draws the colour texture as a screen-aligned square from -halfSize to halfSize.
    void drawTexture(float halfSize);
    // Binds a second framebuffer that holds only this one's colour texture (made on first use),
    // leaving the bind stack as it is; false, with nothing bound, when it cannot be made.
    bool bindColourOnly();
    std::string toString() const;

    // Text of a framebuffer status code as checkStatus reports it.
    static std::string statusText(uint32_t code);
    // The renderer's largest framebuffer side in pixels (its largest texture and renderbuffer);
    // 0 when no GL context answers.
    static int largestSide();

    std::unique_ptr<Texture> colorTexture;
    uint32_t depthBuffer = 0;
    uint32_t framebuffer = 0;
    bool hasDepth = false;
    bool hasStencil = false;
    int width = 0;
    int height = 0;
    std::string status;
    bool complete = false;
    StageShare widthShare;
    StageShare heightShare;
    // Stands in for the screen (the show drawn smaller and scaled up): returning to it from a
    // framebuffer above runs the screen return, as returning to the window does.
    bool standsInForScreen = false;
    // A stage that grew made a side it follows larger than the renderer takes; said once.
    bool heldAtLimit = false;

private:
    bool clearOnBind = false;
    uint32_t colourOnlyFramebuffer = 0;
    bool colourOnlyTried = false;
    bool colourOnlyComplete = false;
};

// For the guard's lifetime the framebuffer on top of the bind stack is drawn into without its
// depth and stencil buffers: flat full-screen layers need neither, and Mesa's software renderer
// only takes its fast path for targets without them. The window and framebuffers without them are
// left as they are. Nothing may be bound or unbound inside.
class ColourOnlyGuard {
public:
    ColourOnlyGuard();
    ~ColourOnlyGuard();
    ColourOnlyGuard(const ColourOnlyGuard&) = delete;
    ColourOnlyGuard& operator=(const ColourOnlyGuard&) = delete;

private:
    FrameBufferObject* target = nullptr; // the one to bind again at the end
};

// The system-wide stack of bound render targets; the top is the one bound now.
namespace FBOBindStack {
int depth();
FrameBufferObject* top();
// Empties the stack without touching GL (tests, shutdown).
void reset();
// What unbinding the last framebuffer does after binding the screen again (the screen's letterbox
// viewport, installed by the screen set-up); none by default.
using ScreenReturn = void (*)();
void setScreenReturn(ScreenReturn hook);
} // namespace FBOBindStack
