// The show drawn into a smaller stage and scaled up into the letterbox: what effects see while it
// is bound (framebuffer stack, viewport, pixel scale) and what reaches the window.
#include <GL/glew.h>
#include <gtest/gtest.h>

#include <array>

#include "assets/DataFBOPool.h"
#include "assets/ScreenSpace.h"
#include "runtime/CurrentPools.h"
#include "stage/RenderStage.h"
#include "support/GpuTestSupport.h"

namespace {

std::array<GLint, 4> viewport() {
    std::array<GLint, 4> value{};
    glGetIntegerv(GL_VIEWPORT, value.data());
    return value;
}

std::array<uint8_t, 3> windowPixel(int x, int y) {
    std::array<uint8_t, 3> rgb{};
    glReadPixels(x, y, 1, 1, GL_RGB, GL_UNSIGNED_BYTE, rgb.data());
    return rgb;
}

// Red on the left half of whatever is bound, green on the right, in screen space.
void drawHalves() {
    ScreenSpaceGuard screen;
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_TEXTURE_2D);
    glBegin(GL_QUADS);
    glColor3f(1, 0, 0);
    glVertex2f(-1, -1);
    glVertex2f(0, -1);
    glVertex2f(0, 1);
    glVertex2f(-1, 1);
    glColor3f(0, 1, 0);
    glVertex2f(0, -1);
    glVertex2f(1, -1);
    glVertex2f(1, 1);
    glVertex2f(0, 1);
    glEnd();
}

using Rgb = std::array<uint8_t, 3>;
const Rgb red{255, 0, 0};
const Rgb green{0, 255, 0};
const Rgb black{0, 0, 0};

} // namespace

TEST(RenderStageScale, OnlyANumberAboveZeroAndAtMostOneIsTaken) {
    const std::pair<const char*, float> cases[] = {
        {"0.5", 0.5f}, {"1", 1.0f},    {"0.25 ", 0.25f}, {"0", 1.0f}, {"-0.5", 1.0f},
        {"2", 1.0f},   {"half", 1.0f}, {"0.5x", 1.0f},   {"", 1.0f},
    };
    for (const auto& [text, expected] : cases) {
        float scale = 0.0f;
        const bool valid = Screen::readRenderScale(text, scale);
        EXPECT_FLOAT_EQ(scale, expected) << "'" << text << "'";
        EXPECT_EQ(valid, expected != 1.0f || std::string(text) == "1") << "'" << text << "'";
    }
    EXPECT_EQ(RenderStage::stageSize(720, 0.5f), 360);
    EXPECT_EQ(RenderStage::stageSize(1279, 0.5f), 640);
    EXPECT_EQ(RenderStage::stageSize(3, 0.01f), 1);
}

class RenderStageGL : public GLTest {};

// Window 64 x 64: letterbox 64 x 36 from y = 14, so the stage is 32 x 18.
TEST_F(RenderStageGL, EffectsDrawIntoTheStageAndTheWindowShowsItScaledIntoTheLetterbox) {
    settings.renderScale = 0.5f;
    // Something in the bands above and below the letterbox that the frame must clear.
    glClearColor(0, 0, 1, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    RenderStage stage;
    stage.begin(settings);
    EXPECT_EQ(FBOBindStack::depth(), 1);
    EXPECT_EQ(viewport(), (std::array<GLint, 4>{0, 0, 32, 18}));
    EXPECT_FLOAT_EQ(Screen::pixelScale(), 0.5f);
    // The show's window has no depth buffer when it has a stage: the stage brings its own.
    GLint depthBits = 0;
    glGetIntegerv(GL_DEPTH_BITS, &depthBits);
    EXPECT_GE(depthBits, 16);

    // A framebuffer used by an effect returns to the stage's viewport and projection, as it
    // returns to the letterbox's without a stage.
    FrameBufferObject effectTarget(16, 16, false, false);
    effectTarget.bind();
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    effectTarget.unbind();
    EXPECT_EQ(viewport(), (std::array<GLint, 4>{0, 0, 32, 18}));
    GLfloat projection[16];
    glGetFloatv(GL_PROJECTION_MATRIX, projection);
    EXPECT_FLOAT_EQ(projection[11], -1.0f); // the frustum again, not the identity the effect left
    glMatrixMode(GL_MODELVIEW);

    glClearColor(0, 0, 0, 0);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    drawHalves();
    // An effect that forgets to unbind does not keep the window from getting its picture.
    effectTarget.bind();
    stage.end(settings);

    EXPECT_EQ(FBOBindStack::depth(), 0);
    EXPECT_EQ(viewport(), (std::array<GLint, 4>{0, 14, 64, 36}));
    EXPECT_EQ(windowPixel(8, 32), red);
    EXPECT_EQ(windowPixel(55, 32), green);
    EXPECT_EQ(windowPixel(55, 15), green); // the letterbox's bottom row
    EXPECT_EQ(windowPixel(63, 32), green); // the window's last column: the letterbox is as wide
    EXPECT_EQ(windowPixel(30, 5), black);  // the band below
    EXPECT_EQ(windowPixel(30, 58), black); // the band above
    ASSERT_NE(stage.finishedFrame(), nullptr);
    EXPECT_EQ(stage.finishedFrame()->width, 32);

    // A frame kept in the stage (a capture's frame the window does not preview): the window keeps
    // the frame before, the stage holds the new one.
    stage.begin(settings);
    EXPECT_EQ(stage.finishedFrame(), nullptr);
    glClearColor(0, 0, 1, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    EXPECT_TRUE(stage.end(settings, false));
    EXPECT_EQ(FBOBindStack::depth(), 0);
    EXPECT_EQ(windowPixel(8, 32), red);
    ASSERT_NE(stage.finishedFrame(), nullptr);
    GLubyte stagePixel[4] = {};
    glBindFramebufferEXT(GL_FRAMEBUFFER_EXT, stage.finishedFrame()->framebuffer);
    glReadPixels(4, 4, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, stagePixel);
    glBindFramebufferEXT(GL_FRAMEBUFFER_EXT, 0);
    EXPECT_EQ(stagePixel[2], 255);
    EXPECT_EQ(stagePixel[0], 0);
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
    stage.release();
}

// At full size the show still draws into a stage, of the letterbox's size, and the window gets it
// one to one.
TEST_F(RenderStageGL, AtFullScaleTheStageIsTheLetterboxAndTheWindowGetsItPixelForPixel) {
    RenderStage stage;
    stage.begin(settings);
    EXPECT_EQ(FBOBindStack::depth(), 1);
    Screen::applyViewport();
    EXPECT_EQ(viewport(), (std::array<GLint, 4>{0, 0, 64, 36}));
    EXPECT_FLOAT_EQ(Screen::pixelScale(), 1.0f);
    drawHalves();
    EXPECT_TRUE(stage.end(settings));
    EXPECT_EQ(FBOBindStack::depth(), 0);
    ASSERT_NE(stage.finishedFrame(), nullptr);
    EXPECT_EQ(stage.finishedFrame()->width, 64);
    EXPECT_EQ(stage.finishedFrame()->height, 36);
    // The halves land where they lie in the stage, column for column.
    EXPECT_EQ(windowPixel(0, 32), red);
    EXPECT_EQ(windowPixel(30, 32), red);
    EXPECT_EQ(windowPixel(33, 32), green);
    EXPECT_EQ(windowPixel(63, 14), green); // up to the window's last column
    EXPECT_EQ(windowPixel(30, 13), black); // the band below
    stage.release();
}

// A window wider than 16:9 (here the 64 x 18 bottom of the test's window) gets the whole picture,
// as high as the window, with black bands left and right.
TEST_F(RenderStageGL, AWiderWindowHasBandsLeftAndRight) {
    glClearColor(0, 0, 1, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    settings.height = 18;
    Screen::computeLetterbox(settings);
    RenderStage stage;
    stage.begin(settings);
    drawHalves();
    EXPECT_TRUE(stage.end(settings));
    ASSERT_NE(stage.finishedFrame(), nullptr);
    EXPECT_EQ(stage.finishedFrame()->width, 32);
    EXPECT_EQ(stage.finishedFrame()->height, 18);
    EXPECT_EQ(viewport(), (std::array<GLint, 4>{16, 0, 32, 18}));
    EXPECT_EQ(windowPixel(15, 9), black);  // the band left
    EXPECT_EQ(windowPixel(16, 0), red);    // the picture's bottom left corner
    EXPECT_EQ(windowPixel(47, 17), green); // and its top right one
    EXPECT_EQ(windowPixel(48, 9), black);  // the band right
    stage.release();
}

// The framebuffers that follow the stage take its size at the start of the frame after it changed
// (a new scale, a window resize), in place; so does the stage itself.
TEST_F(RenderStageGL, FramebuffersFollowTheSizeTheShowIsDrawnAt) {
    DataFBOPool pool;
    CurrentPools::fbos = &pool;
    auto half = std::make_unique<FrameBufferObject>(1, 1, true, false);
    half->widthShare = StageShare{1, 2};
    half->heightShare = StageShare{1, 2};
    FrameBufferObject* held = half.get();
    pool.addFBO("half", std::move(half));
    pool.addFBO("fixed", std::make_unique<FrameBufferObject>(8, 8, false, false));

    struct Step {
        const char* what;
        int windowWidth, windowHeight;
        float scale;
        int halfWidth, halfHeight; // of the stage, or of the letterbox without one
    };
    const Step steps[] = {
        {"full size: the letterbox, 64 x 36", 64, 64, 1.0f, 32, 18},
        {"scale 0.5: a stage of 32 x 18", 64, 64, 0.5f, 16, 9},
        {"a resize to 128 x 72: a stage of 64 x 36", 128, 72, 0.5f, 32, 18},
        {"back to full size: the letterbox, 128 x 72", 128, 72, 1.0f, 64, 36},
    };
    RenderStage stage;
    const FrameBufferObject* stageObject = nullptr;
    for (const Step& step : steps) {
        SCOPED_TRACE(step.what);
        settings.width = step.windowWidth;
        settings.height = step.windowHeight;
        Screen::computeLetterbox(settings);
        settings.renderScale = step.scale;
        stage.begin(settings);
        EXPECT_EQ(pool.getFBO("half"), held);
        EXPECT_EQ(held->width, step.halfWidth);
        EXPECT_EQ(held->height, step.halfHeight);
        EXPECT_TRUE(held->complete);
        EXPECT_EQ(pool.getFBO("fixed")->width, 8);
        stage.end(settings);
        {
            ASSERT_NE(stage.finishedFrame(), nullptr);
            EXPECT_EQ(stage.finishedFrame()->width,
                      RenderStage::stageSize(settings.viewportWidth, step.scale));
            // The stage too keeps its object when it changes size.
            if (stageObject) {
                EXPECT_EQ(stage.finishedFrame(), stageObject);
            }
            stageObject = stage.finishedFrame();
        }
    }
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
    stage.release();
    CurrentPools::fbos = nullptr;
}
