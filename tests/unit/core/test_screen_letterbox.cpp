#include <gtest/gtest.h>

#include <GL/glew.h>
#include <SDL/SDL.h>

#include <cstdlib>

#include "core/ProgramState.h"
#include "core/Screen.h"

namespace {

struct Letterbox {
    int width, height;
    int x, y, w, h;
};

TEST(Letterbox, AlwaysSixteenByNineAndAsWideAsTheWindow) {
    const Letterbox cases[] = {
        {1280, 720, 0, 0, 1279, 720},      {1024, 768, 0, 96, 1023, 576}, {1280, 1024, 0, 152, 1279, 720},
        {2560, 1080, 0, -180, 2559, 1440}, {640, 480, 0, 60, 639, 360},
    };
    for (const Letterbox& c : cases) {
        ScreenSettings s;
        s.width = c.width;
        s.height = c.height;
        Screen::computeLetterbox(s);
        EXPECT_EQ(s.viewportX, c.x) << c.width << "x" << c.height;
        EXPECT_EQ(s.viewportY, c.y) << c.width << "x" << c.height;
        EXPECT_EQ(s.viewportWidth, c.w) << c.width << "x" << c.height;
        EXPECT_EQ(s.viewportHeight, c.h) << c.width << "x" << c.height;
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
