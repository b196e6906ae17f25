#pragma once
// A small SDL 1.2 window with an OpenGL context for the GL tests. open() fails without a display.
#include <GL/glew.h>
#include <SDL.h>

#include <cstdint>
#include <cstdlib>
#include <string>

#include "support/Retry.h"

class GLTestWindow {
public:
    GLTestWindow() = default;
    ~GLTestWindow() { close(); }
    GLTestWindow(const GLTestWindow&) = delete;
    GLTestWindow& operator=(const GLTestWindow&) = delete;

    // Starts SDL's video and opens the window, with the retry policy of Retry.h. depthBits 0 opens
    // it without a depth buffer, as the show's window is when it draws through a stage.
    bool open(int width = 64, int height = 64, int depthBits = 16) {
        if (std::getenv("DISPLAY") == nullptr)
            return false;
        return retryOnDisplay([&] {
            close();
            return openOnce(width, height, depthBits);
        });
    }

    void close() {
        if (started)
            SDL_Quit();
        started = false;
    }

    // The colour of one pixel of the back buffer, as bytes.
    static void readPixel(int x, int y, uint8_t rgba[4]) {
        glReadPixels(x, y, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, rgba);
    }

    std::string error = "no DISPLAY"; // why open() failed

private:
    bool openOnce(int width, int height, int depthBits) {
        started = SDL_Init(SDL_INIT_VIDEO) == 0;
        if (!started)
            return fail("SDL_Init");
        SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
        SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, depthBits);
        if (SDL_SetVideoMode(width, height, 32, SDL_OPENGL) == nullptr)
            return fail("SDL_SetVideoMode");
        GLenum glew = glewInit();
        if (glew != GLEW_OK) {
            error = std::string("glewInit: ") + reinterpret_cast<const char*>(glewGetErrorString(glew));
            return false;
        }
        glViewport(0, 0, width, height);
        return true;
    }

    bool fail(const char* step) {
        error = std::string(step) + ": " + SDL_GetError();
        return false;
    }

    bool started = false;
};
