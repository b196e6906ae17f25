/*
 * Opens a GL context without a window, first on an X display through a GLX pbuffer, then through
 * Mesa's surfaceless EGL. Each attempt stores its handles as it goes and leaves its reason in why
 * on failure. The destructor releases whatever was stored, so a failed attempt needs no clean-up
 * of its own.
 */
#include "stage/OffscreenGL.h"

#include <GL/glew.h>
#include <GL/glx.h>

#include <EGL/egl.h>
#include <EGL/eglext.h>

namespace {
Display* asDisplay(void* display) {
    return static_cast<Display*>(display);
}
} // namespace

OffscreenGL::OffscreenGL() {
    std::string onX;
    if (openOnX())
        return;
    // The second attempt overwrites why, so the first reason is kept aside. When both fail they
    // are joined: "no X display to open a GL context on; no surfaceless EGL display (Mesa's EGL
    // driver is missing)".
    onX = why;
    if (openSurfaceless())
        return;
    why = onX + "; " + why;
}

bool OffscreenGL::openOnX() {
    // A null name makes Xlib take the display from the DISPLAY environment variable.
    Display* x = XOpenDisplay(nullptr);
    if (!x) {
        why = "no X display to open a GL context on";
        return false;
    }
    // Stored before anything else can fail, so that the destructor closes the connection on every
    // later return.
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
        return false;
    }
    const GLXFBConfig config = configs[0];
    // XFree releases only the list; the config copied out of it stays valid.
    XFree(configs);
    const int size[] = {GLX_PBUFFER_WIDTH, 16, GLX_PBUFFER_HEIGHT, 16, None};
    pbuffer = glXCreatePbuffer(x, config, size);
    GLXContext made = glXCreateNewContext(x, config, GLX_RGBA_TYPE, nullptr, True);
    context = made;
    if (!pbuffer || !made || !glXMakeContextCurrent(x, pbuffer, pbuffer, made)) {
        why = "cannot make an off-screen GL context current";
        return false;
    }
    const GLenum glew = glewInit();
    if (glew != GLEW_OK || !GLEW_VERSION_2_0) {
        why = "the off-screen GL context has no OpenGL 2.0";
        return false;
    }
    current = true;
    return true;
}

bool OffscreenGL::openSurfaceless() {
    auto platformDisplay =
        reinterpret_cast<PFNEGLGETPLATFORMDISPLAYEXTPROC>(eglGetProcAddress("eglGetPlatformDisplayEXT"));
    // The entry point is an extension and may be null, which then counts as having no display.
    EGLDisplay egl = platformDisplay
                         ? platformDisplay(EGL_PLATFORM_SURFACELESS_MESA, EGL_DEFAULT_DISPLAY, nullptr)
                         : EGL_NO_DISPLAY;
    EGLint major = 0, minor = 0;
    if (egl == EGL_NO_DISPLAY || !eglInitialize(egl, &major, &minor)) {
        why = "no surfaceless EGL display (Mesa's EGL driver is missing)";
        return false;
    }
    // Stored only once eglInitialize has succeeded, so the destructor terminates only a display
    // that was initialized.
    eglDisplay = egl;
    const EGLint attributes[] = {EGL_SURFACE_TYPE, EGL_PBUFFER_BIT, EGL_RENDERABLE_TYPE, EGL_OPENGL_BIT,
                                 EGL_NONE};
    EGLConfig config = nullptr;
    EGLint count = 0;
    // EGL creates OpenGL ES contexts unless told otherwise, so the desktop API is bound before
    // eglCreateContext. eglChooseConfig can succeed with no match, hence the test of count.
    if (!eglBindAPI(EGL_OPENGL_API) || !eglChooseConfig(egl, attributes, &config, 1, &count) || count < 1) {
        why = "the surfaceless EGL display offers no desktop OpenGL";
        return false;
    }
    EGLContext made = eglCreateContext(egl, config, EGL_NO_CONTEXT, nullptr);
    eglContext = made;
    if (made == EGL_NO_CONTEXT || !eglMakeCurrent(egl, EGL_NO_SURFACE, EGL_NO_SURFACE, made)) {
        // With no handle left the destructor skips eglDestroyContext; eglTerminate marks the
        // display's contexts for deletion.
        eglContext = nullptr;
        why = "cannot make a surfaceless EGL context current";
        return false;
    }
    // GLEW as built here also asks for the GLX display, which this context has none of; the GL
    // entry points are loaded before that question.
    const GLenum glew = glewInit();
    if ((glew != GLEW_OK && glew != GLEW_ERROR_NO_GLX_DISPLAY) || !GLEW_VERSION_2_0) {
        why = "the surfaceless EGL context has no OpenGL 2.0";
        return false;
    }
    current = true;
    return true;
}

OffscreenGL::~OffscreenGL() {
    if (eglDisplay) {
        EGLDisplay egl = static_cast<EGLDisplay>(eglDisplay);
        // A context that is still current is not destroyed until it is released, so it is unbound
        // first.
        eglMakeCurrent(egl, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
        if (eglContext)
            eglDestroyContext(egl, static_cast<EGLContext>(eglContext));
        eglTerminate(egl);
    }
    Display* x = asDisplay(display);
    if (!x)
        return;
    // The same order on X: unbind, then context and pbuffer, and last the connection they belong
    // to.
    glXMakeContextCurrent(x, None, None, nullptr);
    if (context)
        glXDestroyContext(x, static_cast<GLXContext>(context));
    if (pbuffer)
        glXDestroyPbuffer(x, pbuffer);
    XCloseDisplay(x);
}
