/*
 * Checks a cube effect that shows two framebuffers as pictures on its faces, by calling its
 * methods the way a timeline would and then reading its fields and the window's pixels. The
 * fixture owns the buffer pool, the parameters and the effect, and the tests send named string
 * arguments, draw at a chosen time in milliseconds and compare. A successful draw clears both
 * pictures and GL keeps its state between calls, so the helpers refill the buffers before a frame
 * and put the viewport and matrices back afterwards. Parameterised cases cover the buffer look-up
 * and the motion curves; single tests cover geometry, band colour, reports, overlapping motions,
 * replayed calls and init against reset.
 */
#include <GL/glew.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "assets/DataFBOPool.h"
#include "effects/CubeTransitionEffect.h"
#include "support/GpuTestSupport.h"
#include "support/StdoutCapture.h"

namespace {

using Args = std::vector<std::pair<std::string, std::string>>;

// The cube effect "cube" with two 64 x 64 framebuffers, "red" and "blue" (with depth), under the
// engine's frustum over the whole 64 x 64 window.
class CubeGLTest : public GLTest {
protected:
    void SetUp() override {
        GLTest::SetUp();
        // A skip in the base SetUp returns from that function alone, so without this check the GL
        // calls below would run without a usable window.
        if (IsSkipped())
            return;
        fbos.addFBO("red", std::make_unique<FrameBufferObject>(64, 64, false, false));
        fbos.addFBO("blue", std::make_unique<FrameBufferObject>(64, 64, true, false));
        // setBuffers finds its framebuffers by name through this global pointer, so it has to be
        // set before a test calls it.
        CurrentPools::fbos = &fbos;
        params.setName("cube");
        effect.params = &params;
        effect.init();
        Screen::setSettings(nullptr); // unbinding a framebuffer then leaves the viewport alone
        useWholeWindow();
    }

    // The near plane is 2 wide and 1.125 high at distance 1, so at depth 2 the window spans x from
    // -2 to 2 and y from -1.125 to 1.125. The pixel positions in the tests rest on these numbers.
    // Modelview is left as the current matrix mode, reset to identity.
    static void useWholeWindow() {
        glViewport(0, 0, windowWidth, windowHeight);
        glMatrixMode(GL_PROJECTION);
        glLoadIdentity();
        glFrustum(-1.0, 1.0, -0.5625, 0.5625, 1.0, 800.0);
        glMatrixMode(GL_MODELVIEW);
        glLoadIdentity();
    }

    void call(const std::string& method, const Args& args) { callOn(effect, method, args); }

    // The group lives for the length of this call, so an effect must take what it needs from it
    // before callMethod returns. The cube is a parameter so that a test can drive instances of its
    // own beside the fixture's.
    static void callOn(CubeTransitionEffect& cube, const std::string& method, const Args& args) {
        ParameterGroup group;
        group.set("object", "cube");
        group.set("method", method);
        for (const auto& [key, value] : args)
            group.set(key, value);
        cube.callMethod(method, &group);
    }

    void fill(const std::string& name, float r, float g, float b) {
        FrameBufferObject* target = fbos.getFBO(name);
        target->bind();
        glClearColor(r, g, b, 1.0f);
        glClear(GL_COLOR_BUFFER_BIT);
        target->unbind();
        // The clear colour is global GL state, so it goes back to GL's initial value instead of
        // leaking into the next clear.
        glClearColor(0.0f, 0.0f, 0.0f, 0.0f);
        useWholeWindow();
    }

    // The pictures in their buffers, the window cleared to grey, then one frame at t.
    void frame(uint32_t t) {
        // Refilled for each frame, because a successful draw leaves both buffers black. Each fill
        // unbinds its buffer, so the grey clear below reaches the window.
        fill("red", 1.0f, 0.0f, 0.0f);
        fill("blue", 0.0f, 0.0f, 1.0f);
        glClearColor(0.5f, 0.5f, 0.5f, 1.0f);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        glClearColor(0.0f, 0.0f, 0.0f, 0.0f);
        effect.draw(t);
        useWholeWindow();
    }

    static std::vector<int> pixel(int x, int y) {
        uint8_t rgba[4];
        GLTestWindow::readPixel(x, y, rgba);
        return {rgba[0], rgba[1], rgba[2]};
    }
    // Reads the centre of a 64 x 64 buffer by binding it first, so that pixel reads from it and
    // not from the window.
    std::vector<int> bufferPixel(const std::string& name) {
        FrameBufferObject* target = fbos.getFBO(name);
        target->bind();
        std::vector<int> rgb = pixel(32, 32);
        target->unbind();
        useWholeWindow();
        return rgb;
    }

    // The effect points into the pool and at the parameters. Members are destroyed in reverse
    // order, so declaring it last makes it go first.
    DataFBOPool fbos;
    ParameterGroup params;
    CubeTransitionEffect effect;
};

const std::vector<int> red{255, 0, 0};
const std::vector<int> blue{0, 0, 255};
const std::vector<int> black{0, 0, 0};
// Half of 255 is 127.5, which is expected to read back as 128; the comparisons with this colour
// are exact.
const std::vector<int> grey{128, 128, 128};

struct BufferCase {
    const char* name;
    const char* front;
    const char* side;
    bool buffersSet;
    const char* frontFound; // the buffer the front face uses afterwards, or "" for none
    const char* sideFound;
};

class CubeBufferTest : public CubeGLTest, public ::testing::WithParamInterface<BufferCase> {};

TEST_P(CubeBufferTest, SetBuffersTakesWhatThePoolHoldsWithoutALogLine) {
    const BufferCase& c = GetParam();
    CoutCapture log;
    call("setBuffers", {{"p2", c.front}, {"p3", c.side}});
    EXPECT_EQ(log.text(), "");
    EXPECT_EQ(effect.buffersSet, c.buffersSet);
    auto expected = [this](const char* name) { return *name ? fbos.getFBO(name) : nullptr; };
    EXPECT_EQ(effect.frontBuffer, expected(c.frontFound));
    EXPECT_EQ(effect.sideBuffer, expected(c.sideFound));
}

// The front is looked up first. It is kept when the side is missing, but a missing front ends the
// search, so the side stays null even though "blue" is in the pool.
INSTANTIATE_TEST_SUITE_P(
    Buffers, CubeBufferTest,
    ::testing::Values(BufferCase{"BothFound", "red", "blue", true, "red", "blue"},
                      BufferCase{"OneBufferOnBothFaces", "red", "red", true, "red", "red"},
                      BufferCase{"SideMissingKeepsTheFront", "red", "gone", false, "red", ""},
                      BufferCase{"FrontMissingLooksNoFurther", "gone", "blue", false, "", ""}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(CubeGLTest, FrontPictureFillsTheFaceWidthWithBandsAboveAndBelowThenTheTurnShowsTheSide) {
    call("setBuffers", {{"p2", "red"}, {"p3", "blue"}});
    // Back by one: the front face at depth 2 covers the middle half of the window's width and
    // 16/18 of its height; the picture covers 9/16 of that.
    effect.position = {0.0f, 0.0f, -1.0f};
    frame(0);
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
    // Pixel y maps to (y + 0.5 - 32) / 32 of the window's half height. The picture ends at 0.5 and
    // the face at 0.89: row 46 gives 0.45, row 55 gives 0.73 and row 63 gives 0.98.
    EXPECT_EQ(pixel(32, 32), red);
    EXPECT_EQ(pixel(32, 46), red);   // y 0.45 of the frustum: inside the picture
    EXPECT_EQ(pixel(32, 55), black); // y 0.73: on the face, in the band above the picture
    EXPECT_EQ(pixel(32, 63), grey);  // above the face
    // Column 4 lies at -0.86 of the half width, beyond the face's edge at -0.5.
    EXPECT_EQ(pixel(4, 32), grey);   // beside the face
    EXPECT_TRUE(glIsEnabled(GL_DEPTH_TEST));
    // Draw has to unbind as often as it binds, or later drawing would land in a buffer instead of
    // the window.
    EXPECT_EQ(FBOBindStack::depth(), 0);
    // Both pictures are cleared after use.
    EXPECT_EQ(bufferPixel("red"), black);
    EXPECT_EQ(bufferPixel("blue"), black);

    // p1 and p2 are the start and end times as minutes:seconds:milliseconds, p3 and p4 the start
    // and end angles.
    call("rotateTo", {{"p1", "00:01:000"}, {"p2", "00:02:000"}, {"p3", "0.0"}, {"p4", "90.0"}});
    frame(2000);
    EXPECT_FLOAT_EQ(effect.angle, 90.0f);
    EXPECT_EQ(pixel(32, 32), blue);
    // This frame is earlier than the last one. The angle comes from the frame's time and is not
    // stepped: 90 * (1500 - 1000) / 1000 = 45 degrees.
    frame(1500); // half way: the edge between the faces runs down the middle
    EXPECT_EQ(pixel(20, 32), red);
    EXPECT_EQ(pixel(44, 32), blue);
}

// The bands show the colour the timeline gives them, so that they can match what is around the
// cube; init gives them back GL's clear black.
TEST_F(CubeGLTest, BandsTakeTheBorderColourUntilInit) {
    call("setBuffers", {{"p2", "red"}, {"p3", "blue"}});
    call("setBorderColour", {{"p2", "0.2"}, {"p3", "0.6"}, {"p4", "1.0"}});
    effect.position = {0.0f, 0.0f, -1.0f};
    frame(0);
    const std::vector<int> band = pixel(32, 55);
    // The channels are 0.2, 0.6 and 1.0 times 255; the tolerance of 2 below leaves room for
    // rounding.
    const std::vector<int> expected{51, 153, 255};
    for (size_t i = 0; i < 3; ++i)
        EXPECT_NEAR(band[i], expected[i], 2) << "channel " << i;
    EXPECT_EQ(pixel(32, 46), red);
    EXPECT_EQ(pixel(32, 63), grey);

    // Init also forgets the buffers, so they must be set again before the next frame. The position
    // survives it, which is why row 55 is still in the band.
    effect.init();
    call("setBuffers", {{"p2", "red"}, {"p3", "blue"}});
    frame(0);
    EXPECT_EQ(pixel(32, 55), black);
}

TEST_F(CubeGLTest, DrawBeforeSetBuffersIsReportedOnceAndDrawsNothing) {
    CoutCapture log;
    for (uint32_t t : {0u, 20u, 40u})
        frame(t);
    // A new setBuffers call allows the report again: three frames before it give one line, and the
    // frame after this failed call gives the second.
    call("setBuffers", {{"p2", "red"}, {"p3", "gone"}});
    frame(60);
    EXPECT_EQ(log.text(), "CubeTransitionEffect 'cube' : drawn before setBuffers found both framebuffers, "
                          "nothing is drawn\n"
                          "CubeTransitionEffect 'cube' : drawn before setBuffers found both framebuffers, "
                          "nothing is drawn\n");
    EXPECT_EQ(pixel(32, 32), grey);
    EXPECT_EQ(bufferPixel("red"), red); // nothing used, nothing cleared
    EXPECT_EQ(FBOBindStack::depth(), 0);
}

// A motion called at some time, with frames at given times; the cube's x (or angle) after each.
struct MotionCase {
    const char* name;
    const char* method;
    const char* start;
    const char* end;
    // The end angle for rotateTo, the end x for the eases.
    float target;
    std::vector<std::pair<uint32_t, float>> frames;
};

class CubeMotionTest : public CubeGLTest, public ::testing::WithParamInterface<MotionCase> {};

TEST_P(CubeMotionTest, FollowsItsCurveInsideItsSpanAndStaysAfter) {
    const MotionCase& c = GetParam();
    call("setBuffers", {{"p2", "red"}, {"p3", "blue"}});
    // The eases below get y 2 and z -1 as their target too, so x is the one coordinate that should
    // move.
    effect.position = {1.0f, 2.0f, -1.0f};
    const std::string method = c.method;
    const std::string to = std::to_string(c.target);
    // rotateTo takes a start angle in p3 and its target in p4, while the eases take a target
    // position in p3 to p5 and start from where the cube is.
    if (method == "rotateTo")
        call(method, {{"p1", c.start}, {"p2", c.end}, {"p3", "10.0"}, {"p4", to}});
    else
        call(method, {{"p1", c.start}, {"p2", c.end}, {"p3", to}, {"p4", "2.0"}, {"p5", "-1.0"}});
    for (const auto& [t, expected] : c.frames) {
        frame(t);
        EXPECT_NEAR(method == "rotateTo" ? effect.angle : effect.position[0], expected, 1e-4f) << "at " << t;
    }
    EXPECT_FLOAT_EQ(effect.position[1], 2.0f);
}

// Ease in: weight cos((1 - x) * 1.570795); ease out: 1 - cos(x * 1.570795).
const float easeInHalf = std::cos(0.5f * 1.570795f);
// Half way the weights are about 0.7071 and 0.2929. From x 1 to 3 that gives 2.414 for ease in and
// 1.586 for ease out.
const float easeOutHalf = 1.0f - std::cos(0.5f * 1.570795f);

// Before its span a turn leaves the angle at 0; its start angle of 10 applies from 1000 on, so
// 1250 gives 10 + 80 * 0.25 = 30. A first frame after the span must land on the target. A span of
// no length changes nothing, even at or after its time.
INSTANTIATE_TEST_SUITE_P(
    Motions, CubeMotionTest,
    ::testing::Values(
        MotionCase{"RotateToTurnsAtAConstantRate",
                   "rotateTo",
                   "00:01:000",
                   "00:02:000",
                   90.0f,
                   {{500, 0.0f}, {1000, 10.0f}, {1250, 30.0f}, {1500, 50.0f}, {2000, 90.0f}, {9000, 90.0f}}},
        MotionCase{"EaseInStartsFastAndArrivesSlowly",
                   "easeIn",
                   "00:01:000",
                   "00:03:000",
                   3.0f,
                   {{999, 1.0f}, {2000, 1.0f + 2.0f * easeInHalf}, {3000, 3.0f}, {4000, 3.0f}}},
        MotionCase{"EaseOutStartsSlowlyAndArrivesFast",
                   "easeOut",
                   "00:01:000",
                   "00:03:000",
                   3.0f,
                   {{2000, 1.0f + 2.0f * easeOutHalf}, {3000, 3.0f}, {3500, 3.0f}}},
        MotionCase{"FirstFrameAfterTheSpanFindsTheEnd",
                   "easeOut",
                   "00:01:000",
                   "00:03:000",
                   3.0f,
                   {{500, 1.0f}, {7000, 3.0f}}},
        MotionCase{"TurnSeenOnlyAfterItsSpanHasTurned",
                   "rotateTo",
                   "00:01:000",
                   "00:02:000",
                   90.0f,
                   {{60000, 90.0f}}},
        MotionCase{"MotionWithEqualTimesNeverMoves",
                   "easeIn",
                   "00:01:000",
                   "00:01:000",
                   3.0f,
                   {{999, 1.0f}, {1000, 1.0f}, {1001, 1.0f}}},
        MotionCase{"TurnWithEqualTimesNeverTurns",
                   "rotateTo",
                   "00:01:000",
                   "00:01:000",
                   90.0f,
                   {{1000, 0.0f}, {2000, 0.0f}}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(CubeGLTest, IncompleteFramebufferIsReportedOnceAndNeitherDrawnNorCleared) {
    // A framebuffer of size 0 x 0 cannot be complete, which gives a buffer that is in the pool but
    // cannot be drawn to.
    fbos.addFBO("broken", std::make_unique<FrameBufferObject>(0, 0, false, false));
    ASSERT_FALSE(fbos.getFBO("broken")->complete);
    useWholeWindow();
    call("setBuffers", {{"p2", "red"}, {"p3", "broken"}});
    // setBuffers accepts an incomplete buffer; completeness matters when drawing, which is where
    // the report comes from.
    EXPECT_TRUE(effect.buffersSet);
    effect.position = {0.0f, 0.0f, -1.0f};
    CoutCapture log;
    frame(0);
    frame(20);
    EXPECT_EQ(log.text(), "CubeTransitionEffect 'cube' : a framebuffer is incomplete, nothing is drawn\n");
    EXPECT_EQ(pixel(32, 32), grey);
    EXPECT_EQ(bufferPixel("red"), red);
    EXPECT_EQ(FBOBindStack::depth(), 0);
}

TEST_F(CubeGLTest, MotionCalledDuringAnotherStartsWhereTheCubeIsAtTheCall) {
    call("setBuffers", {{"p2", "red"}, {"p3", "blue"}});
    call("easeIn", {{"p1", "00:01:000"}, {"p2", "00:02:000"}, {"p3", "4.0"}, {"p4", "0.0"}, {"p5", "0.0"}});
    frame(1500);
    const float reached = effect.position[0];
    EXPECT_NEAR(reached, 4.0f * easeInHalf, 1e-4f);
    // Starts at 1500, while the ease in still runs until 2000. Its start point is taken at the
    // call, about x 2.83, not at the next frame.
    call("easeOut", {{"p1", "00:01:500"}, {"p2", "00:02:500"}, {"p3", "0.0"}, {"p4", "0.0"}, {"p5", "-3.0"}});
    EXPECT_FLOAT_EQ(effect.easeOutTween.from[0], reached);
    // Both run at 2000: the later one (ease out) wins.
    frame(2000);
    // The ease in alone would put x at 4 here. The ease out is half way, so x is 2.83 * 0.7071,
    // about 2.0, and z is -3 * 0.2929, about -0.88.
    EXPECT_NEAR(effect.position[0], reached * (1.0f - easeOutHalf), 1e-4f);
    EXPECT_NEAR(effect.position[2], -3.0f * easeOutHalf, 1e-4f);
    frame(2500);
    EXPECT_NEAR(effect.position[2], -3.0f, 1e-4f);
}

// The show's turn: pulled back, turned, brought forward. Events replayed at once for a later start
// (or a rehearsal jump) must leave the cube where the show played frame by frame leaves it.
TEST_F(CubeGLTest, EventsReplayedAtOnceLeaveTheCubeWhereFramesWouldHave) {
    struct Call {
        uint32_t at;
        const char* method;
        Args args;
    };
    // Must stay sorted by time, since the played run walks the list with one index and stops at
    // the first call that is not due.
    const std::vector<Call> calls = {
        {55000,
         "easeIn",
         {{"p1", "00:55:000"}, {"p2", "00:57:000"}, {"p3", "0.0"}, {"p4", "0.0"}, {"p5", "-0.002"}}},
        {57000,
         "easeOut",
         {{"p1", "00:57:000"}, {"p2", "00:58:000"}, {"p3", "0.0"}, {"p4", "0.0"}, {"p5", "-0.9"}}},
        {58000, "rotateTo", {{"p1", "00:58:000"}, {"p2", "01:02:000"}, {"p3", "0.0"}, {"p4", "90.0"}}},
        {62000,
         "easeIn",
         {{"p1", "01:02:000"}, {"p2", "01:03:500"}, {"p3", "0.0"}, {"p4", "0.0"}, {"p5", "-0.002"}}},
    };
    // One time inside each of the four motions, then 63900, after the last has ended at 63500.
    for (uint32_t later : {56000u, 57500u, 60000u, 62750u, 63900u}) {
        SCOPED_TRACE("at " + std::to_string(later));
        // Played: every call at its time, a frame every 16 ms.
        CubeTransitionEffect played;
        played.params = &params;
        played.init();
        callOn(played, "setBuffers", {{"p2", "red"}, {"p3", "blue"}});
        size_t next = 0;
        // Calls that are due go before the frame's draw. With steps of 16 ms a call can come a
        // little late: the one for 55000 is made at 55008.
        for (uint32_t t = 54000; t <= later; t += 16) {
            for (; next < calls.size() && calls[next].at <= t; ++next)
                callOn(played, calls[next].method, calls[next].args);
            played.draw(t);
        }
        // The steps may miss the wanted time (for 57500 the last one is 57488), so a closing frame
        // puts both cubes at the same moment.
        played.draw(later);
        // Started later: the calls up to that time at once, then the first frame.
        CubeTransitionEffect started;
        started.params = &params;
        started.init();
        callOn(started, "setBuffers", {{"p2", "red"}, {"p3", "blue"}});
        for (const Call& c : calls)
            if (c.at <= later)
                callOn(started, c.method, c.args);
        // No frame came between the calls, so each motion must start from where the earlier ones
        // end. At 62750 the last ease in has to start from z -0.9, although no frame has shown the
        // cube there.
        started.draw(later);
        // The tolerances allow for the played run taking its start points from frames and calls up
        // to 16 ms off the exact times.
        EXPECT_NEAR(started.position[2], played.position[2], 1e-3f);
        EXPECT_NEAR(started.angle, played.angle, 1e-2f);
    }
}

TEST_F(CubeGLTest, InitAndResetOnlyTurnBackAndForgetTheBuffers) {
    call("setBuffers", {{"p2", "red"}, {"p3", "blue"}});
    effect.position = {1.0f, 1.0f, 1.0f};
    effect.angle = 45.0f;
    call("rotateTo", {{"p1", "00:01:000"}, {"p2", "00:02:000"}, {"p3", "0.0"}, {"p4", "90.0"}});
    // Reset sets the angle back and keeps the buffers; init further down does both, and neither
    // touches the position.
    effect.reset();
    EXPECT_EQ(effect.angle, 0.0f);
    EXPECT_TRUE(effect.buffersSet);
    effect.angle = 45.0f;
    effect.init();
    EXPECT_EQ(effect.angle, 0.0f);
    EXPECT_FALSE(effect.buffersSet);
    EXPECT_EQ(effect.position, (Vec3{1.0f, 1.0f, 1.0f}));
    // The stored turn outlives both calls: its end is still 00:02:000, that is 2000 ms.
    EXPECT_EQ(effect.rotateTween.end.totalMilliseconds, 2000);
}

} // namespace
