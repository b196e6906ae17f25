#include <GL/glew.h>
#include <gtest/gtest.h>

#include "support/ParamNames.h"

#include <cmath>
#include <cstdint>
#include <memory>
#include <string>
#include <typeinfo>
#include <utility>
#include <vector>

#include "assets/DataFBOPool.h"
#include "assets/DataTexturePool.h"
#include "assets/Texture.h"
#include "effects/DisplayTexture.h"
#include "runtime/DemoState.h"
#include "support/GpuTestSupport.h"

namespace {

using Args = std::vector<std::pair<std::string, std::string>>;

ParameterGroup callGroup(const std::string& method, const Args& args) {
    ParameterGroup group;
    group.set("object", "logo");
    group.set("method", method);
    for (const auto& [key, value] : args)
        group.set(key, value);
    return group;
}

struct Rgb {
    int r, g, b;
};

// A 2 x 2 picture, one colour per corner, drawn as a unit square in the middle of a 64 x 64
// window under an orthographic -1..1 projection: the quad covers pixels 16 to 47.
class DisplayTextureGLTest : public GLTest {
protected:
    void SetUp() override {
        GLTest::SetUp();
        if (IsSkipped())
            return;
        // Top row red, green; bottom row blue, white.
        writeImage(dir, "corners.png", 2, 2, 4,
                   {255, 0, 0, 255, 0, 255, 0, 255, 0, 0, 255, 255, 255, 255, 255, 255});
        auto textures = std::make_unique<DataTexturePool>();
        auto fbos = std::make_unique<DataFBOPool>();
        textures->addTexture("corners", loadTexture(dir.file("corners.png"), GL_TEXTURE_2D, false));
        // Exact corner colours wherever a pixel samples.
        textures->getTexture("corners")->filter = GL_NEAREST;
        fbos->addFBO("offscreen", std::make_unique<FrameBufferObject>(32, 32, false, false));
        CurrentPools::textures = textures.get();
        CurrentPools::fbos = fbos.get();
        registry.addPool("texturePool", std::move(textures));
        registry.addPool("fboPool", std::move(fbos));
        DemoState::shared.data = &registry;

        params.setName("logo");
        params.set("texture", "corners");
        params.set("xpos", "0.0");
        params.set("ypos", "0.0");
        params.set("zpos", "0.0");
        params.set("xscale", "0.5");
        params.set("yscale", "0.5");
        params.set("alphablend", "true");
        effect.params = &params;
        effect.init();

        glMatrixMode(GL_PROJECTION);
        glLoadIdentity();
        glOrtho(-1.0, 1.0, -1.0, 1.0, -10.0, 10.0);
        glMatrixMode(GL_MODELVIEW);
        glLoadIdentity();
    }

    void call(const std::string& method, const Args& args) {
        ParameterGroup group = callGroup(method, args);
        effect.callMethod(method, &group);
    }

    // Clears to black, draws at the time as the action pool does, and checks for GL errors.
    void drawAt(uint32_t time) {
        glClearColor(0.0f, 0.0f, 0.0f, 0.0f);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        effect.draw(time);
        effect.lastDrawTime = time;
        ASSERT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
    }

    static Rgb pixel(int x, int y) {
        uint8_t rgba[4];
        GLTestWindow::readPixel(x, y, rgba);
        return {rgba[0], rgba[1], rgba[2]};
    }
    static bool isBlack(Rgb c) { return c.r == 0 && c.g == 0 && c.b == 0; }
    static void expectColour(Rgb actual, Rgb expected, int tolerance = 2) {
        EXPECT_NEAR(actual.r, expected.r, tolerance);
        EXPECT_NEAR(actual.g, expected.g, tolerance);
        EXPECT_NEAR(actual.b, expected.b, tolerance);
    }

    TempDir dir;
    DataPoolRegistry registry;
    ParameterGroup params;
    DisplayTexture effect;
};

TEST_F(DisplayTextureGLTest, InitReadsItsParametersAndTheTextureShowsUpright) {
    EXPECT_EQ(effect.texture, CurrentPools::textures->getTexture("corners"));
    EXPECT_FLOAT_EQ(effect.xscale, 0.5f);
    EXPECT_EQ(effect.alpha, 1.0f);
    EXPECT_TRUE(effect.alphablend);
    EXPECT_EQ(effect.fadeUpProgress, 1.0);
    EXPECT_EQ(effect.moveProgress, 1.0);

    GLfloat projectionBefore[16];
    glGetFloatv(GL_PROJECTION_MATRIX, projectionBefore);
    drawAt(5000);
    expectColour(pixel(24, 40), {255, 0, 0});     // top left
    expectColour(pixel(40, 40), {0, 255, 0});     // top right
    expectColour(pixel(24, 24), {0, 0, 255});     // bottom left
    expectColour(pixel(40, 24), {255, 255, 255}); // bottom right
    EXPECT_TRUE(isBlack(pixel(8, 32)));
    EXPECT_TRUE(isBlack(pixel(32, 56)));

    // The frame's state is left as it was found.
    GLfloat projectionAfter[16], modelview[16];
    glGetFloatv(GL_PROJECTION_MATRIX, projectionAfter);
    glGetFloatv(GL_MODELVIEW_MATRIX, modelview);
    for (int i = 0; i < 16; ++i) {
        EXPECT_EQ(projectionAfter[i], projectionBefore[i]);
        EXPECT_EQ(modelview[i], (i % 5 == 0) ? 1.0f : 0.0f);
    }
    GLint mode = 0;
    glGetIntegerv(GL_MATRIX_MODE, &mode);
    EXPECT_EQ(mode, GL_MODELVIEW);
    EXPECT_FALSE(glIsEnabled(GL_BLEND));
    EXPECT_FALSE(glIsEnabled(GL_ALPHA_TEST));
    EXPECT_FALSE(glIsEnabled(GL_TEXTURE_2D));
    EXPECT_FALSE(glIsEnabled(GL_COLOR_MATERIAL));
    EXPECT_EQ(effect.texture->wrap, static_cast<uint32_t>(GL_CLAMP_TO_EDGE));
}

// An opaque picture takes the copy shader into the target's colour alone: the same picture, and
// the framebuffer (with its depth buffer) and the fixed pipeline are what the next effect finds.
TEST_F(DisplayTextureGLTest, AnOpaquePictureIntoAFramebufferWithDepthShowsTheSameAndLeavesItBound) {
    params.set("alphablend", "false");
    effect.init();
    FrameBufferObject target(64, 64, true, false);
    target.bind();
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glOrtho(-1.0, 1.0, -1.0, 1.0, -10.0, 10.0);
    glMatrixMode(GL_MODELVIEW);
    drawAt(5000);
    expectColour(pixel(24, 40), {255, 0, 0});
    expectColour(pixel(40, 40), {0, 255, 0});
    expectColour(pixel(24, 24), {0, 0, 255});
    expectColour(pixel(40, 24), {255, 255, 255});
    EXPECT_TRUE(isBlack(pixel(8, 32)));
    GLint bound = -1, program = -1, depthBits = 0;
    glGetIntegerv(GL_FRAMEBUFFER_BINDING_EXT, &bound);
    glGetIntegerv(GL_CURRENT_PROGRAM, &program);
    glGetIntegerv(GL_DEPTH_BITS, &depthBits);
    EXPECT_EQ(static_cast<GLuint>(bound), target.framebuffer);
    EXPECT_EQ(program, 0);
    EXPECT_GE(depthBits, 16);
    target.unbind();
}

TEST_F(DisplayTextureGLTest, AlphablendIsOnOnlyForOneOrTrue) {
    const std::pair<const char*, bool> cases[] = {
        {"1", true}, {"true", true}, {"false", false}, {"yes", false}};
    for (const auto& [text, expected] : cases) {
        params.set("alphablend", text);
        effect.init();
        EXPECT_EQ(effect.alphablend, expected) << text;
    }
}

// Alpha over black, read on the white corner.
TEST_F(DisplayTextureGLTest, FadesFollowTheirSpanAndAFadeDownTakesOver) {
    call("fadeUp", {{"p1", "00:10:000"}, {"p2", "00:11:000"}});
    EXPECT_EQ(effect.alpha, 0.0f);
    struct Sample {
        uint32_t time;
        int grey;
    };
    const Sample fadeUp[] = {{9000, 0}, {10000, 0}, {10500, 128}, {11000, 255}, {30000, 255}};
    for (const Sample& sample : fadeUp) {
        SCOPED_TRACE("fade up at " + std::to_string(sample.time));
        drawAt(sample.time);
        expectColour(pixel(40, 24), {sample.grey, sample.grey, sample.grey});
    }
    EXPECT_EQ(effect.fadeUpProgress, 1.0);

    call("fadeUp", {{"p1", "00:40:000"}, {"p2", "00:42:000"}});
    drawAt(41000);
    call("fadeDown", {{"p1", "00:41:000"}, {"p2", "00:41:500"}});
    EXPECT_EQ(effect.alpha, 1.0f);
    const Sample fadeDown[] = {{41000, 255}, {41250, 128}, {41500, 0}, {50000, 0}};
    for (const Sample& sample : fadeDown) {
        SCOPED_TRACE("fade down at " + std::to_string(sample.time));
        drawAt(sample.time);
        expectColour(pixel(40, 24), {sample.grey, sample.grey, sample.grey});
    }
    EXPECT_EQ(effect.fadeUpProgress, 1.0);

    call("setTransparency", {{"p2", "0.25"}});
    drawAt(50100);
    expectColour(pixel(40, 24), {64, 64, 64});
}

TEST_F(DisplayTextureGLTest, AFadeWithoutLengthJumpsWhenItsTimeComes) {
    call("fadeUp", {{"p1", "00:05:000"}, {"p2", "00:05:000"}});
    drawAt(4000);
    EXPECT_TRUE(isBlack(pixel(40, 24)));
    drawAt(5000);
    expectColour(pixel(40, 24), {255, 255, 255});
    EXPECT_EQ(effect.fadeUpProgress, 1.0);
}

TEST_F(DisplayTextureGLTest, StraightMoveReachesItsTargetExactlyAndStays) {
    call("moveTo", {{"p1", "00:05:000"}, {"p2", "00:06:000"}, {"p3", "0.5"}, {"p4", "0.0"}, {"p5", "-3.0"}});
    drawAt(5500);
    EXPECT_FLOAT_EQ(effect.position[0], 0.25f);
    EXPECT_FLOAT_EQ(effect.position[2], -1.5f);
    for (uint32_t time : {6000u, 9000u}) {
        drawAt(time);
        EXPECT_EQ(effect.position[0], 0.5f);
        EXPECT_EQ(effect.position[1], 0.0f);
        EXPECT_EQ(effect.position[2], -3.0f);
    }
    // Now from 0 to 1 in x: the left edge sits at pixel 32.
    EXPECT_TRUE(isBlack(pixel(30, 24)));
    expectColour(pixel(34, 24), {0, 0, 255});
    expectColour(pixel(60, 24), {255, 255, 255});
}

// (ease method, expected fraction of the way at the middle of the span)
class EasedMoveTest : public DisplayTextureGLTest,
                      public ::testing::WithParamInterface<std::pair<const char*, bool>> {};

TEST_P(EasedMoveTest, EasedMovesFollowTheQuarterCosineAndStopWhereTheirWindowEnds) {
    const auto [method, fastFirst] = GetParam();
    call("setPosition", {{"p2", "-0.5"}, {"p3", "0.0"}, {"p4", "0.0"}});
    // A straight move over the same span is overridden by the eased one.
    call("moveTo", {{"p1", "00:05:000"}, {"p2", "00:06:000"}, {"p3", "0.5"}, {"p4", "0.0"}, {"p5", "0.0"}});
    call(method, {{"p1", "00:05:000"}, {"p2", "00:06:000"}, {"p3", "0.5"}, {"p4", "0.0"}, {"p5", "0.0"}});
    EXPECT_EQ(effect.moveTarget[0], 0.5f);
    EXPECT_EQ(effect.moveFrom[0], -0.5f);

    const float quarter = 1.570795f;
    const float weightAtMiddle = fastFirst ? std::cos(0.5f * quarter) : 1.0f - std::cos(0.5f * quarter);
    drawAt(5500);
    EXPECT_NEAR(effect.position[0], -0.5f + weightAtMiddle, 1e-5f);
    if (fastFirst)
        EXPECT_GT(effect.position[0], 0.0f); // past the linear middle
    else
        EXPECT_LT(effect.position[0], 0.0f);

    // At the end of the window the ease still decides (ease-out falls a hair short of the
    // target); after it nothing moves the rectangle any more.
    drawAt(6000);
    const float lastInside = effect.position[0];
    EXPECT_NEAR(lastInside, 0.5f, 1e-5f);
    drawAt(7000);
    EXPECT_EQ(effect.position[0], lastInside);

    // Not limited: a window left before its end leaves the rectangle short of the target.
    call(method, {{"p1", "00:08:000"}, {"p2", "00:09:000"}, {"p3", "-0.5"}, {"p4", "0.0"}, {"p5", "0.0"}});
    drawAt(8500);
    const float middle = effect.position[0];
    EXPECT_GT(middle, -0.5f);
    EXPECT_LT(middle, 0.5f);
    drawAt(9500);
    EXPECT_EQ(effect.position[0], middle);
}

INSTANTIATE_TEST_SUITE_P(Eases, EasedMoveTest,
                         ::testing::Values(std::make_pair("easeIn", true), std::make_pair("easeOut", false)),
                         [](const auto& info) { return caseName(info.index, info.param.first); });

TEST_F(DisplayTextureGLTest, RotationAdvancesPerTwentyMillisecondsAndAFirstDrawCountsSixteen) {
    call("setRotation", {{"p2", "9.0"}, {"p3", "0.0"}, {"p4", "-4.5"}});
    drawAt(5000); // more than a second after the previous draw (time 0)
    EXPECT_FLOAT_EQ(effect.angle[0], 9.0f * 16.0f / 20.0f);
    for (int frame = 1; frame <= 3; ++frame)
        drawAt(5000 + 20 * frame);
    EXPECT_FLOAT_EQ(effect.angle[0], 7.2f + 27.0f);
    EXPECT_FLOAT_EQ(effect.angle[2], -3.6f - 13.5f);
    effect.reset();
    EXPECT_EQ(effect.angle[0], 0.0f);
    EXPECT_EQ(effect.rotationSpeed[0], 9.0f); // speeds survive a reset

    // A wide, flat rectangle turned a quarter about z stands upright.
    call("setRotation", {{"p2", "0.0"}, {"p3", "0.0"}, {"p4", "0.0"}});
    call("setScaleValue", {{"p2", "0.5"}, {"p3", "0.125"}});
    drawAt(6000);
    EXPECT_FALSE(isBlack(pixel(44, 32)));
    EXPECT_TRUE(isBlack(pixel(32, 44)));
    effect.angle[2] = 90.0f;
    drawAt(6000);
    EXPECT_TRUE(isBlack(pixel(44, 32)));
    EXPECT_FALSE(isBlack(pixel(32, 44)));
}

// A wide, flat rectangle turned by "rotate" from 30 degrees about z (where it was left) to 90 over
// 00:05 to 00:06: the angle is a function of the demo time, whatever the frames before it were.
TEST_F(DisplayTextureGLTest, RotateTurnsFromItsStartAnglesToTheTargetOverItsSpan) {
    struct Frames {
        const char* name;
        uint32_t step; // ms between frames from 00:04:000; 0: one jump to each sampled time
    };
    const Frames rates[] = {{"60 fps", 16}, {"7 fps", 143}, {"jump", 0}};
    struct Sample {
        uint32_t time;
        float z;
    };
    const Sample samples[] = {{4500, 30.0f}, {5000, 30.0f}, {5250, 45.0f},
                              {5500, 60.0f}, {6000, 90.0f}, {9000, 90.0f}};
    for (const Frames& rate : rates) {
        effect.init();
        effect.angle[2] = 30.0f;
        call("rotate",
             {{"p1", "00:05:000"}, {"p2", "00:06:000"}, {"p3", "0.0"}, {"p4", "0.0"}, {"p5", "90.0"}});
        uint32_t now = 4000;
        for (const Sample& sample : samples) {
            while (rate.step > 0 && now + rate.step < sample.time) {
                now += rate.step;
                effect.advanceTo(now);
                effect.lastDrawTime = now;
            }
            now = sample.time;
            effect.advanceTo(now);
            effect.lastDrawTime = now;
            EXPECT_NEAR(effect.angle[2], sample.z, 1e-4f) << rate.name << " at " << sample.time;
            EXPECT_EQ(effect.angle[0], 0.0f) << rate.name;
        }
    }

    // On screen: flat before the turn, upright after it.
    effect.init();
    call("setScaleValue", {{"p2", "0.5"}, {"p3", "0.125"}});
    call("rotate", {{"p1", "00:05:000"}, {"p2", "00:06:000"}, {"p3", "0.0"}, {"p4", "0.0"}, {"p5", "90.0"}});
    drawAt(4900);
    EXPECT_FALSE(isBlack(pixel(44, 32)));
    EXPECT_TRUE(isBlack(pixel(32, 44)));
    drawAt(6000);
    EXPECT_TRUE(isBlack(pixel(44, 32)));
    EXPECT_FALSE(isBlack(pixel(32, 44)));
}

// The spin of setRotation waits while a turn runs and goes on from its target.
TEST_F(DisplayTextureGLTest, SpinGoesOnFromTheTargetOfATurn) {
    call("setRotation", {{"p2", "1.0"}, {"p3", "0.0"}, {"p4", "0.0"}});
    call("rotate", {{"p1", "00:05:000"}, {"p2", "00:06:000"}, {"p3", "180.0"}, {"p4", "0.0"}, {"p5", "0.0"}});
    for (uint32_t t = 5000; t <= 6000; t += 20) {
        effect.advanceTo(t);
        effect.lastDrawTime = t;
    }
    EXPECT_FLOAT_EQ(effect.angle[0], 181.0f); // the target, then one 20 ms step of spin
    effect.advanceTo(6020);
    EXPECT_FLOAT_EQ(effect.angle[0], 182.0f);
}

TEST_F(DisplayTextureGLTest, ScrollingRepeatsTheTextureAcrossTheRectangle) {
    call("scrollTexture", {{"p2", "0.001"}, {"p3", "0.0"}});
    effect.lastDrawTime = 4500;
    effect.draw(5000); // drawn unscrolled, then moved half a width on
    EXPECT_FLOAT_EQ(effect.u, 0.5f);
    EXPECT_EQ(effect.texture->wrap, static_cast<uint32_t>(GL_REPEAT));
    effect.lastDrawTime = 5000;
    drawAt(5000);
    // The halves have swapped places.
    expectColour(pixel(24, 40), {0, 255, 0});
    expectColour(pixel(40, 40), {255, 0, 0});
    expectColour(pixel(24, 24), {255, 255, 255});
    expectColour(pixel(40, 24), {0, 0, 255});
    effect.reset();
    EXPECT_FALSE(effect.scrolling);
    EXPECT_EQ(effect.u, 0.0f);
}

TEST_F(DisplayTextureGLTest, MissingTextureIsReportedOnceAndNothingIsDrawn) {
    params.set("texture", "nothing");
    effect.init();
    EXPECT_EQ(effect.texture, nullptr);
    {
        CoutCapture log;
        for (uint32_t time : {1000u, 1020u, 1040u}) {
            drawAt(time);
            EXPECT_TRUE(isBlack(pixel(40, 24)));
        }
        EXPECT_EQ(log.text(), "DisplayTexture 'logo' : texture 'nothing' not found, nothing is drawn\n");
    }
    EXPECT_EQ(FBOBindStack::depth(), 0);

    call("setTexture", {{"p2", "corners"}});
    drawAt(1060);
    expectColour(pixel(40, 24), {255, 255, 255});

    CoutCapture log;
    call("setTexture", {{"p2", "gone"}});
    drawAt(1080);
    drawAt(1100);
    EXPECT_TRUE(isBlack(pixel(40, 24)));
    EXPECT_EQ(log.text(), "DisplayTexture 'logo' : texture 'gone' not found, nothing is drawn\n");
}

TEST_F(DisplayTextureGLTest, MethodsOfOtherEffectsAreIgnored) {
    call("fade", {{"p1", "00:01:000"}, {"p2", "00:02:000"}});
    EXPECT_EQ(effect.alpha, 1.0f);
    EXPECT_EQ(effect.fadeUpProgress, 1.0);
}

} // namespace
