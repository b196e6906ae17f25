#include <gtest/gtest.h>

#include <GL/glew.h>
#include <SDL/SDL.h>

#include <cstdlib>

#include "app/ProgramState.h"
#include "stage/Screen.h"

namespace {

struct Letterbox {
    const char* label;
    int width, height;
    int x, y, w, h;
};

TEST(Letterbox, LargestSixteenByNineCentredInTheWindow) {
    const Letterbox cases[] = {
        {"16:9 fills the window", 1280, 720, 0, 0, 1280, 720},
        {"16:9, large", 1920, 1080, 0, 0, 1920, 1080},
        {"4:3: bands above and below", 1024, 768, 0, 96, 1024, 576},
        {"5:4", 1280, 1024, 0, 152, 1280, 720},
        {"4:3, small", 640, 480, 0, 60, 640, 360},
        {"square", 64, 64, 0, 14, 64, 36},
        {"wider: bands left and right", 2560, 1080, 320, 0, 1920, 1080},
        {"much wider", 1280, 400, 284, 0, 711, 400},
        {"wider still", 1920, 400, 604, 0, 711, 400},
        {"a little wider, rounded", 1366, 768, 0, 0, 1365, 768},
        {"odd, a little wider", 65, 36, 0, 0, 64, 36},
        {"odd, a little taller", 101, 57, 0, 0, 101, 57},
        {"odd, taller, half a pixel rounds up", 8, 9, 0, 2, 8, 5},
        {"one pixel", 1, 1, 0, 0, 1, 1},
        {"one column", 1, 1000, 0, 499, 1, 1},
        {"one row", 1000, 1, 499, 0, 2, 1},
    };
    for (const Letterbox& c : cases) {
        SCOPED_TRACE(c.label);
        ScreenSettings s;
        s.width = c.width;
        s.height = c.height;
        Screen::computeLetterbox(s);
        EXPECT_EQ(s.viewportX, c.x);
        EXPECT_EQ(s.viewportY, c.y);
        EXPECT_EQ(s.viewportWidth, c.w);
        EXPECT_EQ(s.viewportHeight, c.h);
        // Inside the window, touching two opposite sides of it, the bands on both sides even.
        EXPECT_LE(s.viewportX + s.viewportWidth, c.width);
        EXPECT_LE(s.viewportY + s.viewportHeight, c.height);
        EXPECT_TRUE(s.viewportWidth == c.width || s.viewportHeight == c.height);
        EXPECT_LE(std::abs((c.width - s.viewportX - s.viewportWidth) - s.viewportX), 1);
        EXPECT_LE(std::abs((c.height - s.viewportY - s.viewportHeight) - s.viewportY), 1);
        EXPECT_FLOAT_EQ(s.frustumHalfWidth, 1.0f);
        EXPECT_FLOAT_EQ(s.frustumHalfHeight, 0.5625f);
    }
}

// The show's window must be drawn into directly: a framebuffer of SDL's compatibility layer in
// between costs one more screen-sized copy on every frame.
TEST(ScreenWindow, IsTheDefaultFramebuffer) {
    if (std::getenv("DISPLAY") == nullptr)
        GTEST_SKIP() << "no display for a GL context";
    unsetenv("SDL12COMPAT_OPENGL_SCALING");
    resetProgramState();
    ScreenSettings s;
    s.width = 96;
    s.height = 54;
    ASSERT_TRUE(Screen::openScreen(s));
    GLint bound = -1;
    glGetIntegerv(GL_FRAMEBUFFER_BINDING_EXT, &bound);
    EXPECT_EQ(bound, 0);
    SDL_Quit();
    resetProgramState();
}

// Drawn at full size, effects need the window's depth buffer; with a stage they draw into the
// stage's, and a depth buffer on the window would only slow down the copy into it.
// Effects draw into the stage, which has its own depth buffer, at every scale.
TEST(ScreenWindow, HasNoDepthBufferAtAnyScale) {
    if (std::getenv("DISPLAY") == nullptr)
        GTEST_SKIP() << "no display for a GL context";
    for (const float scale : {1.0f, 0.5f}) {
        resetProgramState();
        ScreenSettings s;
        s.width = 96;
        s.height = 54;
        s.renderScale = scale;
        ASSERT_TRUE(Screen::openScreen(s)) << scale;
        GLint depthBits = -1;
        glGetIntegerv(GL_DEPTH_BITS, &depthBits);
        EXPECT_EQ(depthBits, 0) << scale;
        SDL_Quit();
    }
    resetProgramState();
}

} // namespace
