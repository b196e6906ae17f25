#include <gtest/gtest.h>

#include <GL/glew.h>

#include <algorithm>
#include <memory>
#include <string>
#include <typeinfo>
#include <vector>

#include "app/ProgramState.h"
#include "effects/FrequencyEffect.h"
#include "music/Music.h"
#include "runtime/CurrentPools.h"
#include "runtime/DataEffectPool.h"
#include "runtime/DemoState.h"
#include "script/ParameterGroup.h"
#include "show/VRLShowcore.h"
#include "support/AudioTestSupport.h"
#include "support/GLWindow.h"
#include "support/MusicTestSupport.h"
#include "support/RuntimeTestSupport.h"

namespace {

constexpr int Rate = 44100;

ParameterGroup call(const std::string& method, std::vector<std::string> args) {
    ParameterGroup group;
    group.set("object", "beat");
    group.set("method", method);
    group.set("p1", "00:01:000");
    for (size_t i = 0; i < args.size(); ++i)
        group.set("p" + std::to_string(i + 2), args[i]);
    return group;
}

// Counts the flashes it is asked for.
class FlashCounter : public Effect {
public:
    void musicEvent() override { ++flashes; }
    std::unique_ptr<Effect> clone() const override { return std::make_unique<FlashCounter>(); }
    int flashes = 0;
};

class FrequencyEffectTest : public ::testing::Test {
protected:
    void SetUp() override {
        Music::reset();
        effect.init();
    }
    void TearDown() override {
        Music::reset();
        resetProgramState();
    }

    void method(const std::string& name, std::vector<std::string> args) {
        ParameterGroup group = call(name, std::move(args));
        effect.callMethod(name, &group);
    }

    // One frame of the latch at time t, as the action pool runs it: drawn, or stepped by a rebuild.
    std::string frame(uint32_t t, float level, bool drawn = true) {
        CoutCapture capture;
        effect.updateLatch(t, level, drawn);
        effect.lastDrawTime = t;
        return capture.text();
    }

    FrequencyEffect effect;
};

TEST_F(FrequencyEffectTest, InitGivesTheStartState) {
    EXPECT_EQ(effect.valueCount, 512);
    EXPECT_EQ(effect.bandStart, 0);
    EXPECT_EQ(effect.bandEnd, 16);
    EXPECT_FLOAT_EQ(effect.threshold, 0.18f);
    EXPECT_EQ(effect.cooldown, 250);
    EXPECT_EQ(effect.nextTriggerTime, 0u);
    EXPECT_FALSE(effect.triggered);
    EXPECT_FALSE(effect.debug);
    for (const auto* spectrum : {&effect.leftSpectrum, &effect.rightSpectrum, &effect.meanSpectrum}) {
        ASSERT_EQ(spectrum->size(), 512u);
        EXPECT_EQ(*std::max_element(spectrum->begin(), spectrum->end()), 0.0f);
    }
}

struct LatchStep {
    uint32_t t;
    float level;
    bool closed;       // the latch after the frame
    const char* log;   // what the frame writes
    bool drawn = true; // false: a frame stepped by a rebuild, without drawing
};

struct LatchCase {
    const char* label;
    std::vector<LatchStep> steps;
};

class Latch : public FrequencyEffectTest, public ::testing::WithParamInterface<LatchCase> {};

TEST_P(Latch, FollowsTheBandLevel) {
    for (const LatchStep& step : GetParam().steps) {
        SCOPED_TRACE("t = " + std::to_string(step.t));
        EXPECT_EQ(frame(step.t, step.level, step.drawn), step.log);
        EXPECT_EQ(effect.triggered, step.closed);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, Latch,
    ::testing::Values(
        // The first loud frame after init closes the latch (nextTriggerTime is 0).
        LatchCase{"FirstLoudFrameCloses", {{16, 0.5f, true, "0 > 0\n"}}},
        // The comparison with the next trigger time is strict.
        LatchCase{"NotAtTheTriggerTimeItself", {{0, 0.5f, false, "0 > 0\n"}, {1, 0.5f, true, "0 > 0\n"}}},
        // A level equal to the threshold neither closes nor opens.
        LatchCase{"EqualLevelChangesNothing",
                  {{10, 0.18f, false, ""},
                   {20, 0.3f, true, "10 > 0\n"},
                   {30, 0.18f, true, ""},
                   {40, 0.1f, false, ""}}},
        // A band that stays loud closes once and keeps the latch closed.
        LatchCase{"SustainedLoudClosesOnce",
                  {{100, 0.4f, true, "0 > 0\n"},
                   {116, 0.4f, true, ""},
                   {500, 0.4f, true, ""},
                   {900, 0.4f, true, ""}}},
        // Faster than the cooldown: at most one closing per 250 ms, a log line on each loud frame between.
        LatchCase{"PulsesFasterThanTheCooldown",
                  {{100, 0.4f, true, "0 > 0\n"},
                   {116, 0.0f, false, ""},
                   {132, 0.4f, false, "116 > 350\n"},
                   {148, 0.4f, false, "132 > 350\n"},
                   {164, 0.0f, false, ""},
                   {350, 0.4f, false, "164 > 350\n"},
                   {366, 0.4f, true, "350 > 350\n"},
                   {382, 0.0f, false, ""}}},
        // A rebuild moves the latch as drawn frames do but writes nothing; the next drawn frame does.
        LatchCase{"ARebuildIsSilent",
                  {{100, 0.4f, true, "", false},
                   {116, 0.0f, false, "", false},
                   {132, 0.4f, false, "", false},
                   {350, 0.4f, false, "132 > 350\n"},
                   {366, 0.4f, true, "350 > 350\n"}}}),
    [](const auto& info) { return std::string(info.param.label); });

TEST_F(FrequencyEffectTest, BandLevelIsTheMeanOfTheLeftBand) {
    for (int i = 0; i < 512; ++i) {
        effect.leftSpectrum[static_cast<size_t>(i)] = static_cast<float>(i);
        effect.rightSpectrum[static_cast<size_t>(i)] = 1000.0f; // the right channel does not count
    }
    method("setRange", {"512", "2", "6", "0.2"});
    float level = 0.0f;
    ASSERT_TRUE(effect.bandLevel(level));
    EXPECT_FLOAT_EQ(level, 3.5f);

    // An empty band has no level: the latch never closes on it.
    method("setRange", {"512", "7", "7", "0.2"});
    EXPECT_FALSE(effect.bandLevel(level));
    method("setRange", {"512", "9", "3", "0.2"});
    EXPECT_FALSE(effect.bandLevel(level));
}

struct RangeCase {
    const char* label;
    std::vector<std::string> args;
    int32_t count, start, end;
    float threshold;
    size_t capacity;
};

class SetRange : public FrequencyEffectTest, public ::testing::WithParamInterface<RangeCase> {};

TEST_P(SetRange, KeepsTheBandInsideTheArrays) {
    const RangeCase c = GetParam();
    effect.leftSpectrum[0] = 9.0f;
    method("setRange", c.args);
    EXPECT_EQ(effect.valueCount, c.count);
    EXPECT_EQ(effect.bandStart, c.start);
    EXPECT_EQ(effect.bandEnd, c.end);
    EXPECT_FLOAT_EQ(effect.threshold, c.threshold);
    for (const auto* spectrum : {&effect.leftSpectrum, &effect.rightSpectrum, &effect.meanSpectrum})
        EXPECT_EQ(spectrum->size(), c.capacity);
    // Growing starts from silence; otherwise the values stay.
    EXPECT_EQ(effect.leftSpectrum[0], c.capacity > 512 ? 0.0f : 9.0f);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, SetRange,
    ::testing::Values(
        RangeCase{"Smaller", {"64", "0", "4", "0.3"}, 64, 0, 4, 0.3f, 512},
        RangeCase{"LargerGrowsTheArrays", {"1024", "10", "20", "0.25"}, 1024, 10, 20, 0.25f, 1024},
        RangeCase{"BandClamped", {"64", "-5", "100", "0.1"}, 64, 0, 64, 0.1f, 512},
        RangeCase{"CountAtLeastOne", {"0", "0", "16", "0.1"}, 1, 0, 1, 0.1f, 512},
        RangeCase{"CountAtMostTheLargestQuery", {"100000", "0", "16", "0.1"}, 8192, 0, 16, 0.1f, 8192}),
    [](const auto& info) { return std::string(info.param.label); });

TEST_F(FrequencyEffectTest, SimpleSetters) {
    method("cooldown", {"400"});
    EXPECT_EQ(effect.cooldown, 400);
    method("triggerValue", {"0.07"});
    EXPECT_FLOAT_EQ(effect.threshold, 0.07f);
    method("debug", {"true"});
    EXPECT_TRUE(effect.debug);
    method("debug", {"TRUE"});
    EXPECT_FALSE(effect.debug);
    method("debug", {"true"});
    method("debug", {"True"});
    EXPECT_FALSE(effect.debug);
}

TEST_F(FrequencyEffectTest, UnknownMethodChangesNothing) {
    method("setRange", {"128", "1", "3", "0.4"});
    method("cooldown", {"100"});
    method("fade", {"64", "5", "9", "0.9"});
    method("setrange", {"64", "5", "9", "0.9"});
    EXPECT_EQ(effect.valueCount, 128);
    EXPECT_EQ(effect.bandStart, 1);
    EXPECT_EQ(effect.bandEnd, 3);
    EXPECT_FLOAT_EQ(effect.threshold, 0.4f);
    EXPECT_EQ(effect.cooldown, 100);
    effect.callMethod("setRange", nullptr);
    EXPECT_EQ(effect.valueCount, 128);
}

TEST_F(FrequencyEffectTest, ClosingLatchFlashesTheNotifiedEffect) {
    CoutCapture disposal; // outlives the pool, whose destructor writes its own lines
    DataEffectPool pool;
    auto counter = std::make_unique<FlashCounter>();
    FlashCounter* target = counter.get();
    pool.addEffect("flash", std::move(counter));
    CurrentPools::effects = &pool;

    method("notifyEffect", {"flash"});
    EXPECT_EQ(effect.notifyName, "flash");
    EXPECT_EQ(effect.notifyTarget, target);
    frame(100, 0.5f);
    frame(116, 0.5f);
    frame(132, 0.0f);
    frame(200, 0.5f); // within the cooldown
    frame(400, 0.5f);
    EXPECT_EQ(target->flashes, 2);

    // An unknown name leaves no target, quietly.
    CoutCapture capture;
    method("notifyEffect", {"nobody"});
    EXPECT_EQ(effect.notifyTarget, nullptr);
    EXPECT_EQ(capture.text(), "");
    CurrentPools::effects = nullptr;
}

// The latch on real music: a 60 Hz thump of 100 ms on every beat at 120 BPM, heard frame by
// frame at 60 frames per second on the offline clock.
TEST_F(FrequencyEffectTest, ClosesOncePerBeatOfRealMusic) {
    TempDir temp{"audio"};
    ASSERT_TRUE(writeFloatWav(temp.file("beats.wav"), Rate, 2, 4 * Rate, [](int64_t i, int c) {
        const int64_t inBeat = i % (Rate / 2);
        const double thump = inBeat < Rate / 10 ? sine(60.0, Rate, inBeat, 0.9) : 0.0;
        return thump + sine(5000.0, Rate, i, c == 0 ? 0.1 : 0.3); // hiss outside the band
    }));
    ParameterGroupSet parameters;
    playSoundFile(temp, parameters, "beats.wav");
    method("setRange", {"512", "0", "4", "0.2"});

    int closings = 0;
    bool wasClosed = false;
    CoutCapture log;
    for (uint32_t k = 0; k < 4 * 60; ++k) {
        const uint32_t t = k * 1000 / 60;
        DemoState::shared.currentTicks = t;
        Music::updateMusic();
        effect.querySpectrum();
        float level = 0.0f;
        ASSERT_TRUE(effect.bandLevel(level));
        effect.updateLatch(t, level, true);
        effect.lastDrawTime = t;
        if (effect.triggered && !wasClosed)
            ++closings;
        wasClosed = effect.triggered;
    }
    EXPECT_EQ(closings, 8);
    // Left and right differ above the band; the graph shows their mean.
    const int hiss = static_cast<int>(5000.0 * 1024 / Rate + 0.5);
    EXPECT_NEAR(
        effect.meanSpectrum[static_cast<size_t>(hiss)],
        (effect.leftSpectrum[static_cast<size_t>(hiss)] + effect.rightSpectrum[static_cast<size_t>(hiss)]) /
            2,
        1e-6);
    EXPECT_GT(effect.rightSpectrum[static_cast<size_t>(hiss)],
              2.0f * effect.leftSpectrum[static_cast<size_t>(hiss)]);
}

class FrequencyEffectGLTest : public FrequencyEffectTest {
protected:
    void SetUp() override {
        if (!window.open())
            GTEST_SKIP() << "no OpenGL context: " << window.error;
        FrequencyEffectTest::SetUp();
    }
    void TearDown() override {
        FrequencyEffectTest::TearDown();
        window.close();
    }
    GLTestWindow window;
};

// The graph shows only while "debug" is on; the state the draw leaves is the same either way.
class FrequencyEffectGraphTest : public FrequencyEffectGLTest, public ::testing::WithParamInterface<bool> {};

TEST_P(FrequencyEffectGraphTest, DrawsInTheCornerOnlyForDebugAndLeavesTheMatricesAsItFoundThem) {
    const bool debug = GetParam();
    if (debug)
        method("debug", {"true"});
    // No music plays, so the draw must query zeros first.
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glTranslatef(0.25f, 0.0f, 0.0f);
    glEnable(GL_LIGHTING);
    GLint projectionDepth = 0, modelviewDepth = 0;
    glGetIntegerv(GL_PROJECTION_STACK_DEPTH, &projectionDepth);
    glGetIntegerv(GL_MODELVIEW_STACK_DEPTH, &modelviewDepth);

    glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT);
    CoutCapture quiet;
    effect.draw(1000);

    GLint depth = 0, mode = 0;
    glGetIntegerv(GL_PROJECTION_STACK_DEPTH, &depth);
    EXPECT_EQ(depth, projectionDepth);
    glGetIntegerv(GL_MODELVIEW_STACK_DEPTH, &depth);
    EXPECT_EQ(depth, modelviewDepth);
    glGetIntegerv(GL_MATRIX_MODE, &mode);
    EXPECT_EQ(mode, GL_MODELVIEW);
    GLfloat matrix[16];
    glGetFloatv(GL_MODELVIEW_MATRIX, matrix);
    EXPECT_FLOAT_EQ(matrix[12], 0.25f);
    EXPECT_FALSE(glIsEnabled(GL_LIGHTING));
    GLfloat colour[4];
    glGetFloatv(GL_CURRENT_COLOR, colour);
    EXPECT_FLOAT_EQ(colour[0], 0.8f);
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));

    // The flat graph lies along y = -0.95 from x = 0.45 to 0.95 (pixels 46..62 of 64, row 1).
    uint8_t inside[4], outside[4];
    GLTestWindow::readPixel(56, 1, inside);
    GLTestWindow::readPixel(20, 1, outside);
    if (debug)
        EXPECT_GT(inside[0], 150);
    else
        EXPECT_EQ(inside[0], 0);
    EXPECT_EQ(outside[0], 0);
    // Silence: the latch stayed open and nothing was logged.
    EXPECT_FALSE(effect.triggered);
    EXPECT_EQ(quiet.text(), "");
}

INSTANTIATE_TEST_SUITE_P(DebugFlag, FrequencyEffectGraphTest, ::testing::Bool());

} // namespace
