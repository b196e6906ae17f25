/*
 * Opens a GLX context on a 16 x 16 pbuffer, so that GL calls work without a window. The
 * constructor goes through display, config, pbuffer, context and GLEW in turn and stops at the
 * first failure, keeping the reason; the destructor releases whatever was reached by then.
 */
#include "core/OffscreenGL.h"

#include <GL/glew.h>
#include <GL/glx.h>

namespace {
Display* asDisplay(void* display) {
    return static_cast<Display*>(display);
}
} // namespace

OffscreenGL::OffscreenGL() {
    Display* x = XOpenDisplay(nullptr);
    if (!x) {
        why = "no X display to open a GL context on";
        return;
    }
    // Stored before the steps that can fail, so that the destructor closes the display after an
    // early return too.
    display = x;
    const int attributes[] = {GLX_DRAWABLE_TYPE,
                              GLX_PBUFFER_BIT,
                              GLX_RENDER_TYPE,
                              GLX_RGBA_BIT,
                              GLX_RED_SIZE,
                              8,
                              GLX_GREEN_SIZE,
                              8,
                              GLX_BLUE_SIZE,
                              8,
                              GLX_DEPTH_SIZE,
                              24,
                              None};
    int count = 0;
    GLXFBConfig* configs = glXChooseFBConfig(x, DefaultScreen(x), attributes, &count);
    if (!configs || count < 1) {
        if (configs)
            XFree(configs);
        why = "the X display offers no off-screen GL surface";
        return;
    }
    // XFree releases the array alone; the config handle copied out of it stays usable.
    const GLXFBConfig config = configs[0];
    XFree(configs);
    const int size[] = {GLX_PBUFFER_WIDTH, 16, GLX_PBUFFER_HEIGHT, 16, None};
    pbuffer = glXCreatePbuffer(x, config, size);
    GLXContext made = glXCreateNewContext(x, config, GLX_RGBA_TYPE, nullptr, True);
    context = made;
    if (!pbuffer || !made || !glXMakeContextCurrent(x, pbuffer, pbuffer, made)) {
        why = "cannot make an off-screen GL context current";
        return;
    }
    // GLEW looks up its entry points through the current context, so this has to follow
    // glXMakeContextCurrent.
    const GLenum glew = glewInit();
    if (glew != GLEW_OK || !GLEW_VERSION_2_0) {
        why = "the off-screen GL context has no OpenGL 2.0";
        return;
    }
    current = true;
}

OffscreenGL::~OffscreenGL() {
    Display* x = asDisplay(display);
    if (!x)
        return;
    // Unbound first, because GLX puts off destroying a context that is still current.
    glXMakeContextCurrent(x, None, None, nullptr);
    if (context)
        glXDestroyContext(x, static_cast<GLXContext>(context));
    if (pbuffer)
        glXDestroyPbuffer(x, pbuffer);
    XCloseDisplay(x);
}
