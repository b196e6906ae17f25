#pragma once
// A GL context without a window (a GLX pbuffer on the X display), for the work of --check that
// needs the driver: compiling and linking the shaders, reading the renderer's limits.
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

private:
    void* display = nullptr; // Display*
    void* context = nullptr; // GLXContext
    unsigned long pbuffer = 0;
    bool current = false;
    std::string why;
};
