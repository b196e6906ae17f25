/*
 * Renders into textures through a stack of bound targets. Binding pushes a target and unbinding
 * pops it, going back to the target below or to the framebuffer found when the stack was empty, so
 * the two calls must nest strictly. Completeness, checked at creation and after each resize,
 * decides whether a target can be bound or drawn at all. For flat layers a second framebuffer
 * around the same colour texture can take the place of the top one without the stack knowing.
 */
#include "assets/FrameBufferObject.h"

#include <GL/glew.h>

#include <algorithm>
#include <deque>
#include <iostream>

#include "assets/ScreenSpace.h"
#include "assets/Texture.h"
#include "base/RepeatedLog.h"
#include "base/TextUtils.h"

namespace {
// Deeper nesting than this is almost certainly a missing unbind.
constexpr size_t stackWarningDepth = 16;

FBOBindStack::ScreenReturn screenReturn = nullptr;
// The framebuffer that was bound when the stack was empty: the window's, which is not always 0
// (a compatibility layer may draw the window through a framebuffer of its own).
GLint screenFramebuffer = 0;

// A local static is built on the first call, so the stack is ready whatever order the program's
// globals are initialised in.
std::deque<FrameBufferObject*>& bindStack() {
    static std::deque<FrameBufferObject*> stack;
    return stack;
}
} // namespace

int FBOBindStack::depth() {
    return static_cast<int>(bindStack().size());
}

FrameBufferObject* FBOBindStack::top() {
    return bindStack().empty() ? nullptr : bindStack().back();
}

void FBOBindStack::setScreenReturn(ScreenReturn hook) {
    screenReturn = hook;
}

// The screen hook goes too, so it has to be installed again before the stack is used with a
// letterboxed screen.
void FBOBindStack::reset() {
    bindStack().clear();
    screenReturn = nullptr;
}

int StageShare::of(int stageSide) const {
    if (!follows())
        return 0;
    // Adding half the denominator before dividing rounds to nearest, done in whole numbers by
    // doubling both parts: half of 1081 is (1081 * 2 + 2) / 4 = 541. The 64-bit product keeps
    // large sides from overflowing, and a negative side counts as 0, which ends as one pixel.
    const int64_t scaled =
        (static_cast<int64_t>(std::max(0, stageSide)) * numerator * 2 + denominator) / (2 * denominator);
    return static_cast<int>(std::max<int64_t>(1, scaled));
}

FrameBufferObject::FrameBufferObject(int w, int h, bool depth, bool stencil)
    : hasDepth(depth), hasStencil(stencil), width(w), height(h) {
    glGenFramebuffersEXT(1, &framebuffer);
    colorTexture = createRenderTexture(width, height);
    if (hasDepth)
        glGenRenderbuffersEXT(1, &depthBuffer);

    GLint previous = 0;
    // The binding is read back instead of assumed to be 0, so a target created while another is
    // bound leaves that one bound.
    glGetIntegerv(GL_FRAMEBUFFER_BINDING_EXT, &previous);
    glBindFramebufferEXT(GL_FRAMEBUFFER_EXT, framebuffer);
    glFramebufferTexture2DEXT(GL_FRAMEBUFFER_EXT, GL_COLOR_ATTACHMENT0_EXT, GL_TEXTURE_2D, colorTexture->id,
                              0);
    if (hasDepth) {
        glBindRenderbufferEXT(GL_RENDERBUFFER_EXT, depthBuffer);
        glRenderbufferStorageEXT(GL_RENDERBUFFER_EXT, GL_DEPTH_COMPONENT24, width, height);
        glFramebufferRenderbufferEXT(GL_FRAMEBUFFER_EXT, GL_DEPTH_ATTACHMENT_EXT, GL_RENDERBUFFER_EXT,
                                     depthBuffer);
        glBindRenderbufferEXT(GL_RENDERBUFFER_EXT, 0);
    }
    // The check looks at whatever is bound, so it has to come before the previous framebuffer
    // returns.
    checkStatus();
    glBindFramebufferEXT(GL_FRAMEBUFFER_EXT, static_cast<GLuint>(previous));
}

FrameBufferObject::~FrameBufferObject() {
    // A target still on the stack would leave a dangling entry behind.
    auto& stack = bindStack();
    // Erasing yields the entry after the removed one, so the loop goes on correctly and a target
    // pushed twice loses both entries.
    for (auto it = stack.begin(); it != stack.end();)
        it = (*it == this) ? stack.erase(it) : it + 1;
    if (colourOnlyFramebuffer != 0)
        glDeleteFramebuffersEXT(1, &colourOnlyFramebuffer);
    colorTexture.reset();
    if (hasDepth && depthBuffer != 0)
        glDeleteRenderbuffersEXT(1, &depthBuffer);
    if (framebuffer != 0)
        glDeleteFramebuffersEXT(1, &framebuffer);
}

void FrameBufferObject::resize(int newWidth, int newHeight) {
    // An equal size keeps the picture as well: nothing is reallocated and no clear is scheduled.
    if (newWidth == width && newHeight == height)
        return;
    width = newWidth;
    height = newHeight;
    // The texture and renderbuffer keep their names and get new storage; the bindings of the
    // caller are put back afterwards.
    GLint previousTexture = 0, previousRenderbuffer = 0, previousFramebuffer = 0;
    glGetIntegerv(GL_TEXTURE_BINDING_2D, &previousTexture);
    glBindTexture(GL_TEXTURE_2D, colorTexture->id);
    // Null data allocates storage without filling it. The texture name stays the same, so the
    // framebuffer's attachment needs no renewal.
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, width, height, 0, GL_BGRA, GL_UNSIGNED_BYTE, nullptr);
    glBindTexture(GL_TEXTURE_2D, static_cast<GLuint>(previousTexture));
    colorTexture->width = width;
    colorTexture->height = height;
    if (hasDepth) {
        glGetIntegerv(GL_RENDERBUFFER_BINDING_EXT, &previousRenderbuffer);
        glBindRenderbufferEXT(GL_RENDERBUFFER_EXT, depthBuffer);
        glRenderbufferStorageEXT(GL_RENDERBUFFER_EXT, GL_DEPTH_COMPONENT24, width, height);
        glBindRenderbufferEXT(GL_RENDERBUFFER_EXT, static_cast<GLuint>(previousRenderbuffer));
    }
    glGetIntegerv(GL_FRAMEBUFFER_BINDING_EXT, &previousFramebuffer);
    glBindFramebufferEXT(GL_FRAMEBUFFER_EXT, framebuffer);
    // The new size may be one the driver refuses; the target then counts as incomplete and later
    // binds do nothing.
    checkStatus();
    glBindFramebufferEXT(GL_FRAMEBUFFER_EXT, static_cast<GLuint>(previousFramebuffer));
    // New storage holds anything. Clearing it here would write every framebuffer of the script in
    // the frame the stage changes size, most of them for scenes that are not playing; the first
    // bind clears the ones that are used.
    clearOnBind = true;
    // The colour-only twin holds the same texture; it is checked again on its next use.
    if (colourOnlyFramebuffer != 0)
        glDeleteFramebuffersEXT(1, &colourOnlyFramebuffer);
    colourOnlyFramebuffer = 0;
    colourOnlyTried = false;
    colourOnlyComplete = false;
}

// Only computes, so the caller can limit the result before resizing. With a width share of 1/2 and
// a fixed height of 256, a 1920x1080 stage gives 960x256.
void FrameBufferObject::sizeAtStage(int stageWidth, int stageHeight, int& w, int& h) const {
    w = widthShare.follows() ? widthShare.of(stageWidth) : width;
    h = heightShare.follows() ? heightShare.of(stageHeight) : height;
}

int FrameBufferObject::largestSide() {
    GLint texture = 0, renderbuffer = 0;
    glGetIntegerv(GL_MAX_TEXTURE_SIZE, &texture);
    glGetIntegerv(GL_MAX_RENDERBUFFER_SIZE_EXT, &renderbuffer);
    // A target with depth needs both kinds of storage, so the smaller limit counts: 16384 and 8192
    // give 8192. Without a context the queries leave both at 0.
    return std::max(0, std::min(texture, renderbuffer));
}

// A plain lookup without GL calls. The default also covers 0, which GL returns when the status
// query itself fails.
std::string FrameBufferObject::statusText(uint32_t code) {
    switch (code) {
    case GL_FRAMEBUFFER_COMPLETE_EXT:
        return "Framebuffer is complete.";
    case GL_FRAMEBUFFER_INCOMPLETE_ATTACHMENT_EXT:
        return "Framebuffer incomplete attachment";
    case GL_FRAMEBUFFER_INCOMPLETE_MISSING_ATTACHMENT_EXT:
        return "Framebuffer missing attachment";
    case GL_FRAMEBUFFER_INCOMPLETE_DIMENSIONS_EXT:
        return "Framebuffer unsupported dimension.";
    case GL_FRAMEBUFFER_INCOMPLETE_FORMATS_EXT:
        return "Framebuffer incoplete formats.";
    case GL_FRAMEBUFFER_INCOMPLETE_DRAW_BUFFER_EXT:
        return "Framebuffer incomplete draw buffer.";
    case GL_FRAMEBUFFER_INCOMPLETE_READ_BUFFER_EXT:
        return "Framebuffer incomplete read buffer";
    case GL_FRAMEBUFFER_UNSUPPORTED_EXT:
        return "Framebuffer unsupported. Try another format.";
    default:
        return "Unknown framebuffer errror.";
    }
}

bool FrameBufferObject::checkStatus() {
    const GLenum code = glCheckFramebufferStatusEXT(GL_FRAMEBUFFER_EXT);
    status = statusText(code);
    complete = code == GL_FRAMEBUFFER_COMPLETE_EXT;
    if (!complete)
        std::cout << "FBO " << status << "(" << code << ")"
                  << " = "
                  << "false" << std::endl;
    return complete;
}

void FrameBufferObject::bind() {
    // An incomplete target is not pushed, so its matching unbind normally finds an empty stack or
    // another target on top, logs that and changes nothing.
    if (!complete)
        return;
    auto& stack = bindStack();
    // Read again at each first bind, because this is what the last unbind goes back to.
    if (stack.empty())
        glGetIntegerv(GL_FRAMEBUFFER_BINDING_EXT, &screenFramebuffer);
    stack.push_back(this);
    // Only a warning, first given at the 17th entry; the target is still pushed and bound.
    if (stack.size() > stackWarningDepth)
        RepeatedLog::write("FBO: Overflow? " + std::to_string(stack.size()) + " in stack");
    glViewport(0, 0, width, height);
    glBindFramebufferEXT(GL_FRAMEBUFFER_EXT, framebuffer);
    // This has to follow the bind, since glClear works on the bound framebuffer. The scissor test
    // would limit the clear to a rectangle, so it is switched off, and the attribute push gives
    // the caller back its scissor state and clear values.
    if (clearOnBind) {
        clearOnBind = false;
        glPushAttrib(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_SCISSOR_BIT);
        glDisable(GL_SCISSOR_TEST);
        glClearColor(0.0f, 0.0f, 0.0f, 0.0f);
        glClearDepth(1.0);
        glClear(hasDepth ? (GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT) : GL_COLOR_BUFFER_BIT);
        glPopAttrib();
    }
}

void FrameBufferObject::unbind() {
    auto& stack = bindStack();
    if (stack.empty()) {
        RepeatedLog::write(
            "FBO : *** STACK ERROR : Stack is already empty. Possible underflow ***" +
            std::string(complete ? "" : "\n(" + toString() + " is incomplete: " + status + ")"));
        return;
    }
    // Popping out of order would send later drawing to the wrong target, so a mismatch leaves both
    // the stack and the GL binding alone.
    if (stack.back() != this) {
        RepeatedLog::write("FBO : *** STACK ERROR : " + stack.back()->toString() + " is not " + toString() +
                           " ***");
        return;
    }
    stack.pop_back();
    if (!stack.empty()) {
        FrameBufferObject* below = stack.back();
        glBindFramebufferEXT(GL_FRAMEBUFFER_EXT, below->framebuffer);
        glViewport(0, 0, below->width, below->height);
        // The hook runs after the viewport is set to the full target, so that its own viewport is
        // the one that stays.
        if (below->standsInForScreen && screenReturn)
            screenReturn();
        return;
    }
    // No viewport is set here: the screen's size is not known to the stack, so it is left to the
    // hook.
    glBindFramebufferEXT(GL_FRAMEBUFFER_EXT, static_cast<GLuint>(screenFramebuffer));
    if (screenReturn)
        screenReturn();
}

void FrameBufferObject::drawTexture(float halfSize) {
    if (!complete)
        return;
    GLint matrixMode = GL_MODELVIEW;
    glGetIntegerv(GL_MATRIX_MODE, &matrixMode);
    {
        // The inner block ends the guard before the matrix mode is put back, so the caller's mode
        // holds whatever the guard does on its way out.
        ScreenSpaceGuard screenSpace;

        colorTexture->bind();
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
        drawScreenQuad(halfSize);
        glBindTexture(colorTexture->target, 0);
        glDisable(colorTexture->target);
    }
    glMatrixMode(static_cast<GLenum>(matrixMode));
}

bool FrameBufferObject::bindColourOnly() {
    if (!complete)
        return false;
    // One attempt is made and its outcome kept, so a driver that refuses is not asked on each
    // draw; a resize allows a new attempt.
    if (!colourOnlyTried) {
        colourOnlyTried = true;
        GLint previous = 0;
        glGetIntegerv(GL_FRAMEBUFFER_BINDING_EXT, &previous);
        glGenFramebuffersEXT(1, &colourOnlyFramebuffer);
        glBindFramebufferEXT(GL_FRAMEBUFFER_EXT, colourOnlyFramebuffer);
        // Both framebuffers share this texture, so what is drawn through either one lands in the
        // same picture.
        glFramebufferTexture2DEXT(GL_FRAMEBUFFER_EXT, GL_COLOR_ATTACHMENT0_EXT, GL_TEXTURE_2D,
                                  colorTexture->id, 0);
        colourOnlyComplete = glCheckFramebufferStatusEXT(GL_FRAMEBUFFER_EXT) == GL_FRAMEBUFFER_COMPLETE_EXT;
        glBindFramebufferEXT(GL_FRAMEBUFFER_EXT, static_cast<GLuint>(previous));
    }
    if (!colourOnlyComplete)
        return false;
    glBindFramebufferEXT(GL_FRAMEBUFFER_EXT, colourOnlyFramebuffer);
    return true;
}

ColourOnlyGuard::ColourOnlyGuard() {
    FrameBufferObject* top = FBOBindStack::top();
    // An empty stack, a target without these buffers or a failed second framebuffer leaves the
    // guard without a target, and its destructor then does nothing.
    if (top && (top->hasDepth || top->hasStencil) && top->bindColourOnly())
        target = top;
}

ColourOnlyGuard::~ColourOnlyGuard() {
    // Bound directly and not through bind, which would push the target a second time.
    if (target)
        glBindFramebufferEXT(GL_FRAMEBUFFER_EXT, target->framebuffer);
}

// For example, a 512x256 target with depth gives
// "FrameBufferObject(512,256,COLOR_BUFFER,DEPTH_BUFFER)".
std::string FrameBufferObject::toString() const {
    std::string text =
        "FrameBufferObject(" + intToString(width) + "," + intToString(height) + ",COLOR_BUFFER";
    if (hasDepth)
        text += ",DEPTH_BUFFER";
    if (hasStencil)
        text += ",STENCIL_BUFFER";
    return text + ")";
}
