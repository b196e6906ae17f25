#pragma once
// A GL context without a window, for the work of --check that needs the driver: compiling and
// linking the shaders, reading the renderer's limits. On an X display it is a GLX pbuffer there
// (the driver the run will use); without one, a surfaceless EGL context (Mesa's), so that a check
// on a machine without any display still compiles everything. Made current by the constructor,
// released with everything it made by the destructor; it never shows anything.
#include <string>

class OffscreenGL {
public:
    OffscreenGL();
    ~OffscreenGL();
    OffscreenGL(const OffscreenGL&) = delete;
    OffscreenGL& operator=(const OffscreenGL&) = delete;

    // The context is current; otherwise problem() says why not.
    bool ready() const { return current; }
    const std::string& problem() const { return why; }
    // "GLX" or "EGL": which kind of context is current.
    const char* kind() const { return eglDisplay ? "EGL" : "GLX"; }

private:
    // Each returns false with `why` set when it cannot make a context current.
    bool openOnX();
    bool openSurfaceless();

    void* display = nullptr; // Display*
    void* context = nullptr; // GLXContext
    unsigned long pbuffer = 0;
    void* eglDisplay = nullptr; // EGLDisplay
    void* eglContext = nullptr; // EGLContext
    bool current = false;
    std::string why;
};
