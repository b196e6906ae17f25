#include <GL/glew.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <ostream>
#include <string>
#include <typeinfo>

#include "assets/DataFBOPool.h"
#include "assets/DataTexturePool.h"
#include "assets/GLBuffer.h"
#include "assets/NoiseGenerator.h"
#include "assets/ParticleBuffers.h"
#include "assets/PolygonMesh.h"
#include "assets/Random.h"
#include "assets/Texture.h"
#include "assets/VBO.h"
#include "assets/VBODynamic.h"
#include "effects/NeonRibbonEffect.h"
#include "support/GpuTestSupport.h"

namespace {

// A 64 x 64 window with the letterbox frustum of the demo, a plain blue 2 x 2 floor picture
// and one framebuffer; the effect "ribbons" initialised on them.
class NeonRibbonGLTest : public GLTest {
protected:
    void SetUp() override {
        GLTest::SetUp();
        if (IsSkipped())
            return;
        writeImage(dir, "floor.png", 2, 2, 3, {0, 0, 255, 0, 0, 255, 0, 0, 255, 0, 0, 255});
        textures.addTexture("floor", loadTexture(dir.file("floor.png"), GL_TEXTURE_2D, false));
        fbos.addFBO("offscreen", std::make_unique<FrameBufferObject>(32, 32, true, false));
        CurrentPools::textures = &textures;
        CurrentPools::fbos = &fbos;
        Screen::applyViewport();

        params.setName("ribbons");
        params.set("checkerfloor", "floor");
        effect.params = &params;
        CoutCapture quiet; // the buffers report their sizes
        effect.init();
    }

    void call(const std::string& method, const std::string& p2, const std::string& p3 = "") {
        ParameterGroup group;
        group.set("object", "ribbons");
        group.set("method", method);
        group.set("p1", "00:00:000");
        group.set("p2", p2);
        group.set("p3", p3);
        effect.callMethod(method, &group);
    }

    // Clears the window to black and draws one frame at time t after a frame at `previous`.
    void frame(uint32_t previous, uint32_t t) {
        glClearColor(0.0f, 0.0f, 0.0f, 0.0f);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        effect.lastDrawTime = previous;
        // As the main loop leaves it before the first frame: the lines must not come out lit.
        glEnable(GL_LIGHTING);
        glEnable(GL_LIGHT0);
        effect.draw(t);
        EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
    }

    // Pixels of the window that are not black, and those that are white (the ribbons).
    struct Lit {
        int any = 0, white = 0;
    };
    static Lit litPixels() {
        static uint8_t rgba[windowWidth * windowHeight * 4];
        glReadPixels(0, 0, windowWidth, windowHeight, GL_RGBA, GL_UNSIGNED_BYTE, rgba);
        Lit lit;
        for (int i = 0; i < windowWidth * windowHeight; ++i) {
            const uint8_t* p = &rgba[i * 4];
            lit.any += (p[0] | p[1] | p[2]) != 0;
            lit.white += p[0] == 255 && p[1] == 255 && p[2] == 255;
        }
        return lit;
    }

    // Where the tip of the first ribbon lands on screen: the view keeps it at (1, 1, -13) in
    // eye space, whatever the turn.
    void tipPixel(int& x, int& y) const {
        const float ndcX = (1.0f / 13.0f) / settings.frustumHalfWidth;
        const float ndcY = (1.0f / 13.0f) / settings.frustumHalfHeight;
        x = settings.viewportX +
            static_cast<int>((ndcX + 1.0f) * 0.5f * static_cast<float>(settings.viewportWidth));
        y = settings.viewportY +
            static_cast<int>((ndcY + 1.0f) * 0.5f * static_cast<float>(settings.viewportHeight));
    }

    TempDir dir{"ribbons"};
    DataTexturePool textures;
    DataFBOPool fbos;
    ParameterGroup params;
    NeonRibbonEffect effect;
};

TEST_F(NeonRibbonGLTest, PointsFollowTheNoiseSamplesAndJoinIntoOnePolyline) {
    ASSERT_TRUE(effect.ribbon1 && effect.ribbon2);
    const NeonRibbon& first = *effect.ribbon1;
    const NeonRibbon& second = *effect.ribbon2;
    EXPECT_EQ(first.pointCount, 10000);
    EXPECT_EQ(first.buffer->vertexCount, 10000);
    EXPECT_EQ(first.scale, 40.0f);
    EXPECT_EQ(second.scale, 41.0f);
    EXPECT_EQ(first.angle, 10.0f);
    EXPECT_EQ(first.color[3], 1.5f);

    // Point j uses sample 0, 1, 1, 2, 2, ...
    struct Case {
        int point, sample;
    };
    NoiseGenerator noise(1.0f, 0.001953125f, 0.5f, 4);
    for (const Case& c : {Case{0, 0}, Case{1, 1}, Case{2, 1}, Case{3, 2}, Case{4, 2}, Case{4999, 2500},
                          Case{5000, 2500}, Case{9999, 5000}}) {
        SCOPED_TRACE("point " + std::to_string(c.point));
        const Vec3 p = first.point(c.point);
        EXPECT_FLOAT_EQ(p[0], noise.noise1(c.sample) * 40.0f - 1.0f);
        EXPECT_FLOAT_EQ(p[1], noise.noise2(c.sample, c.sample) * 40.0f - 1.0f);
        EXPECT_FLOAT_EQ(p[2], noise.noise3(c.sample, c.sample, c.sample) * 40.0f - 1.0f);
        // The second ribbon is the first scaled by 41/40 about (-1, -1, -1).
        const Vec3 q = second.point(c.point);
        for (int axis = 0; axis < 3; ++axis)
            EXPECT_NEAR(q[axis] + 1.0f, (p[axis] + 1.0f) * 41.0f / 40.0f, 1e-4f);
    }
    // The end of each segment is the start of the next.
    for (int i = 0; i + 2 < first.pointCount; i += 2)
        ASSERT_EQ(first.point(i + 1), first.point(i + 2)) << "segment " << i / 2;
    // The path wanders: not every point is the same.
    EXPECT_NE(first.point(0), first.point(4000));
}

struct MethodCase {
    const char* title;
    const char* method;
    const char* p2;
    const char* p3;
    const char* target; // framebuffer expected as render target, "" for none
    int start, end;     // growTween's times afterwards (ms)
    float to;           // growTween's end value afterwards
    float angle;        // the first ribbon's turn afterwards, from 55 before the call
};

void PrintTo(const MethodCase& c, std::ostream* os) {
    *os << c.title;
}

class NeonRibbonMethods : public NeonRibbonGLTest, public ::testing::WithParamInterface<MethodCase> {};

TEST_P(NeonRibbonMethods, SetTheirValues) {
    const MethodCase& c = GetParam();
    effect.renderTarget = fbos.getFBO("offscreen"); // a lost name must clear it
    effect.ribbon1->angle = 55.0f;                  // turned by an earlier flight
    CoutCapture log;
    call(c.method, c.p2, c.p3);
    EXPECT_EQ(log.text(), "");
    EXPECT_EQ(effect.ribbon1->angle, c.angle);
    EXPECT_EQ(effect.renderTarget, *c.target ? fbos.getFBO(c.target) : nullptr);
    EXPECT_EQ(effect.growTween.start.totalMilliseconds, c.start);
    EXPECT_EQ(effect.growTween.end.totalMilliseconds, c.end);
    EXPECT_EQ(effect.growTween.from, (Vec3{0.0f, 0.0f, 0.0f}));
    EXPECT_EQ(effect.growTween.to, (Vec3{c.to, 0.0f, 0.0f}));
}

INSTANTIATE_TEST_SUITE_P(
    Table, NeonRibbonMethods,
    ::testing::Values(MethodCase{"TimeIntervalGrowsToHalfThePoints", "setTimeInterval", "00:02:000",
                                 "01:03:500", "offscreen", 2000, 63500, 5000.0f, 10.0f},
                      MethodCase{"UnknownMethodIsIgnored", "setTimeIntervals", "00:02:000", "00:03:000",
                                 "offscreen", 0, 0, 0.0f, 55.0f}),
    [](const auto& info) { return std::string(info.param.title); });

struct FrameCase {
    const char* title;
    const char* start;
    const char* end;
    uint32_t previous, time;
    bool drawn;
    int tipPoint; // the grown point count, where the view sits
    float angle;  // of the first ribbon after the frame
};

void PrintTo(const FrameCase& c, std::ostream* os) {
    *os << c.title;
}

class NeonRibbonFrames : public NeonRibbonGLTest, public ::testing::WithParamInterface<FrameCase> {};

TEST_P(NeonRibbonFrames, DrawOnlyInsideTheIntervalAndTurnByFrameTime) {
    const FrameCase& c = GetParam();
    call("setTimeInterval", c.start, c.end);
    frame(c.previous, c.time);
    EXPECT_FLOAT_EQ(effect.ribbon1->angle, c.angle);
    EXPECT_EQ(effect.ribbon2->angle, 10.0f);
    const Lit lit = litPixels();
    if (c.drawn) {
        EXPECT_GT(lit.white, 20);
        int x = 0, y = 0;
        tipPixel(x, y);
        uint8_t rgba[4];
        GLTestWindow::readPixel(x, y, rgba);
        EXPECT_EQ(rgba[0], 255) << "tip at " << x << "," << y;
        EXPECT_EQ(rgba[2], 255);
        // The view: the tip of the grown part lands at (1, 1, -13), and the rest of the world
        // is turned about it by the angle one frame at 60 frames/s before this frame's time.
        const Vec3 tip = effect.ribbon1->point(c.tipPoint);
        float m[16];
        glGetFloatv(GL_MODELVIEW_MATRIX, m);
        const Vec3 eye{m[0] * tip[0] + m[4] * tip[1] + m[8] * tip[2] + m[12],
                       m[1] * tip[0] + m[5] * tip[1] + m[9] * tip[2] + m[13],
                       m[2] * tip[0] + m[6] * tip[1] + m[10] * tip[2] + m[14]};
        EXPECT_NEAR(eye[0], 1.0f, 1e-3f);
        EXPECT_NEAR(eye[1], 1.0f, 1e-3f);
        EXPECT_NEAR(eye[2], -13.0f, 1e-3f);
        glPushMatrix();
        glLoadIdentity();
        glRotatef(c.angle - 0.05f * Effect::referenceFrame, tip[0], tip[1], tip[2]);
        float turn[16];
        glGetFloatv(GL_MODELVIEW_MATRIX, turn);
        glPopMatrix();
        for (int i : {0, 1, 2, 4, 5, 6, 8, 9, 10})
            EXPECT_NEAR(m[i], turn[i], 1e-5f) << "element " << i;
    } else {
        EXPECT_EQ(lit.any, 0);
        // Only the view's step back is left on the matrix.
        float m[16];
        glGetFloatv(GL_MODELVIEW_MATRIX, m);
        EXPECT_EQ(m[12], 0.0f);
        EXPECT_EQ(m[14], -10.0f);
    }
    EXPECT_TRUE(glIsEnabled(GL_DEPTH_TEST));
    EXPECT_FALSE(glIsEnabled(GL_TEXTURE_2D));
    GLfloat width = 0.0f;
    glGetFloatv(GL_LINE_WIDTH, &width);
    EXPECT_EQ(width, 1.0f);
}

INSTANTIATE_TEST_SUITE_P(
    Table, NeonRibbonFrames,
    ::testing::Values(
        FrameCase{"BeforeTheStart", "00:10:000", "00:15:000", 9980, 9999, false, 0, 10.0f},
        FrameCase{"OneMillisecondAfterTheEnd", "00:10:000", "00:15:000", 14990, 15001, false, 0, 10.0f},
        FrameCase{"EqualTimesDrawNothing", "00:10:000", "00:10:000", 9980, 10000, false, 0, 10.0f},
        FrameCase{"HalfwayTurnsByTheFrameTime", "00:10:000", "00:15:000", 12480, 12500, true, 2500, 11.0f},
        FrameCase{"AtTheEndTime", "00:10:000", "00:15:000", 14984, 15000, true, 5000, 10.8f},
        FrameCase{"LongPauseCountsAsSixteenMilliseconds", "00:10:000", "00:15:000", 6000, 12500, true, 2500,
                  10.8f},
        FrameCase{"ClockBehindTheLastDrawCountsAsSixteen", "00:10:000", "00:15:000", 13000, 12500, true, 2500,
                  10.8f}),
    [](const auto& info) { return std::string(info.param.title); });

TEST_F(NeonRibbonGLTest, BelowOnePointTheWholeRibbonIsDrawnThenOnlyTheGrownPart) {
    params.set("checkerfloor", "nofloor");
    {
        CoutCapture quiet;
        effect.init();
    }
    call("setTimeInterval", "00:10:000", "00:15:000");
    CoutCapture log;
    // g = 0: a count of 0 draws every vertex, the whole path.
    frame(9984, 10000);
    const int whole = litPixels().white;
    // g = 1: one vertex makes no segment.
    frame(10000, 10001);
    EXPECT_EQ(litPixels().any, 0);
    // g = 200: the first hundred segments only, far less than the whole path.
    frame(10001, 10200);
    const int grown = litPixels().white;
    EXPECT_GT(whole, grown);
    EXPECT_GT(grown, 0);
    EXPECT_EQ(log.text(),
              "NeonRibbonEffect 'ribbons' : texture 'nofloor' not found, the floor is not drawn\n");
}

TEST_F(NeonRibbonGLTest, FloorIsDrawnUnderTheRibbonsWithItsTexture) {
    call("setTimeInterval", "00:10:000", "00:15:000");
    frame(12480, 12500);
    const Lit withFloor = litPixels();
    // Blue floor pixels besides the white ribbons.
    EXPECT_GT(withFloor.any, withFloor.white);
}

// The look's parameters: the lines' colour, the level view, the trail and the ceiling.
struct LookCase {
    const char* title;
    const char* level;
    const char* tip;
    const char* ceiling;
    const char* trail;
    Vec3 tipEye;   // where the grown tip lands in eye space
    bool upperRed; // ribbon pixels in the upper half of the picture
    int redAtMost; // ribbon pixels in all, at most (-1: no limit)
};

void PrintTo(const LookCase& c, std::ostream* os) {
    *os << c.title;
}

class NeonRibbonLook : public NeonRibbonGLTest, public ::testing::WithParamInterface<LookCase> {};

TEST_P(NeonRibbonLook, PlacesAndClipsTheColouredLines) {
    const LookCase& c = GetParam();
    params.set("checkerfloor", "floor");
    params.set("color1", "1.0, 0.0, 0.0, 1.0");
    params.set("color2", "1.0, 0.0, 0.0, 1.0");
    params.set("level", c.level);
    params.set("tip", c.tip);
    params.set("ceiling", c.ceiling);
    params.set("trail", c.trail);
    {
        CoutCapture quiet;
        effect.init();
    }
    call("setTimeInterval", "00:10:000", "00:15:000");
    frame(12480, 12500);
    const Vec3 tip = effect.ribbon1->point(2500);
    float m[16];
    glGetFloatv(GL_MODELVIEW_MATRIX, m);
    for (int axis = 0; axis < 3; ++axis) {
        EXPECT_NEAR(m[axis] * tip[0] + m[4 + axis] * tip[1] + m[8 + axis] * tip[2] + m[12 + axis],
                    c.tipEye[axis], 1e-3f)
            << "axis " << axis;
    }
    if (std::string(c.level) == "true") {
        // Up stays up: the floor is level, whatever the turn.
        EXPECT_NEAR(m[4], 0.0f, 1e-6f);
        EXPECT_NEAR(m[6], 0.0f, 1e-6f);
    }
    // Red pixels are the lines (the floor is blue); count them per half of the picture.
    static uint8_t rgba[windowWidth * windowHeight * 4];
    glReadPixels(0, 0, windowWidth, windowHeight, GL_RGBA, GL_UNSIGNED_BYTE, rgba);
    int upper = 0, all = 0;
    for (int y = 0; y < windowHeight; ++y)
        for (int x = 0; x < windowWidth; ++x) {
            const uint8_t* p = &rgba[(y * windowWidth + x) * 4];
            const bool red = p[0] == 255 && p[1] == 0 && p[2] == 0;
            all += red;
            upper += red && y >= windowHeight / 2;
        }
    EXPECT_GT(all, 0);
    EXPECT_EQ(upper > 0, c.upperRed) << upper << " of " << all;
    if (c.redAtMost >= 0) {
        EXPECT_LE(all, c.redAtMost);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Table, NeonRibbonLook,
    ::testing::Values(
        LookCase{"TheOriginalViewCrossesTheUpperHalf", "false", "", "", "", {1.0f, 1.0f, -13.0f}, true, -1},
        LookCase{"LevelViewPutsTheTipWhereAsked",
                 "true",
                 "0.0, -2.0, -4.0",
                 "",
                 "",
                 {0.0f, -2.0f, -14.0f},
                 true,
                 -1},
        LookCase{
            "CeilingKeepsTheLinesInTheLowerHalf", "false", "", "0.0", "", {1.0f, 1.0f, -13.0f}, false, -1},
        LookCase{"ShortTrailDrawsLittle", "false", "", "", "40", {1.0f, 1.0f, -13.0f}, true, 60}),
    [](const auto& info) { return std::string(info.param.title); });

TEST_F(NeonRibbonGLTest, InitTakesTheFloorFromThePool) {
    EXPECT_EQ(effect.floorTexture, textures.getTexture("floor"));
    EXPECT_EQ(effect.pointCount, 10000);
}

} // namespace
