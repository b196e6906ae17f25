// The decisions of `scale = auto`: frame times in, steps out. Each case plays a renderer whose
// drawing time depends on the scale it is asked for, at 60 frames/s (a target of 16.7 ms), and
// lists every change the controller makes: at which frame, to which scale.
#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

#include "stage/ScaleController.h"

namespace {

// A stretch of frames: drawing times at the five steps (1, 0.85, 0.7, 0.6, 0.5), and the time of
// the rest of each frame (swap, events).
struct Phase {
    int frames;
    std::array<double, 5> drawMs;
    double otherMs = 1.0;
};

// Drawing time in proportion to the pixels: cost at full size times scale squared.
std::array<double, 5> byPixels(double fullSizeMs) {
    std::array<double, 5> at{};
    for (size_t i = 0; i < at.size(); ++i)
        at[i] = fullSizeMs * ScaleController::steps[i] * ScaleController::steps[i];
    return at;
}

struct Step {
    int frame; // index of the frame after which the change comes, counted over all phases
    float to;
    bool operator==(const Step& other) const { return frame == other.frame && to == other.to; }
};

std::ostream& operator<<(std::ostream& out, const Step& step) {
    return out << "{frame " << step.frame << " -> " << step.to << "}";
}

struct Case {
    const char* name;
    std::vector<Phase> phases;
    std::vector<Step> steps;
};

size_t stepIndex(float scale) {
    for (size_t i = 0; i < ScaleController::steps.size(); ++i)
        if (ScaleController::steps[i] == scale)
            return i;
    return 0;
}

std::vector<Step> play(ScaleController& controller, const std::vector<Phase>& phases) {
    std::vector<Step> steps;
    int frame = 0;
    for (const Phase& phase : phases)
        for (int i = 0; i < phase.frames; ++i, ++frame) {
            const double draw = phase.drawMs[stepIndex(controller.scale())];
            if (auto change = controller.frame(draw + phase.otherMs, draw)) {
                EXPECT_EQ(change->from, steps.empty() ? 1.0f : steps.back().to) << "frame " << frame;
                EXPECT_NE(change->to, change->from);
                EXPECT_FALSE(change->reason.empty());
                steps.push_back({frame, change->to});
            }
        }
    return steps;
}

// A spike of `frames` long frames inside a renderer that holds the target at full size.
std::vector<Phase> spikes(int frames) {
    return {{100, byPixels(10.0)}, {frames, byPixels(40.0)}, {300, byPixels(10.0)}};
}

TEST(ScaleController, FrameTimesInStepsOut) {
    const Case cases[] = {
        {"a renderer that holds the target at full size never leaves 1", {{2000, byPixels(14.5)}}, {}},
        {"three long frames in a row are a stutter, not a reason", spikes(3), {}},
        // Two frames after the start settle; the long frames are frames 100 to 103, so the fourth
        // of the last five comes at frame 103; 40 ms of drawing is 14.4 ms at 0.6.
        {"four of five long frames step down at once", spikes(4), {{103, 0.6f}}},
        // Settling takes frames 0 and 1, the fifth long frame after them is frame 5 (4 of 5 long
        // at frame 5 already); 58 ms of drawing at 1 is about 14.5 ms at 0.5.
        {"far too slow at full size: straight down to 0.5", {{50, byPixels(58.0)}}, {{5, 0.5f}}},
        {"a little too slow at full size: one step", {{50, byPixels(19.0)}}, {{5, 0.85f}}},
        // Slow at full size, then light: down at frame 5, then one step up at a time. The first
        // waits until the light frames fill nine tenths of the last second; each next one two
        // seconds at the step before: 435 frames of 4.6 ms at 0.6, 339 of 5.9 ms at 0.7, 244 of
        // 8.2 ms at 0.85.
        {"up slowly, one step at a time",
         {{200, byPixels(58.0)}, {3000, byPixels(10.0)}},
         {{5, 0.5f}, {392, 0.6f}, {827, 0.7f}, {1166, 0.85f}, {1410, 1.0f}}},
        // 0.7 costs far more than its pixels promise: the step up to it is taken back to 0.6
        // after its first four long frames (the two before them settle), and each later try
        // waits twice as long at 0.6 (4, 8, 16 s: 381, 762, 1524 frames of 10.5 ms), so the size
        // changes less and less often.
        {"a step up that does not hold is tried less and less often",
         {{3600, {60.0, 40.0, 30.0, 9.5, 6.0}}},
         {{5, 0.5f},
          {291, 0.6f},
          {482, 0.7f},
          {488, 0.6f},
          {869, 0.7f},
          {875, 0.6f},
          {1637, 0.7f},
          {1643, 0.6f},
          {3167, 0.7f},
          {3173, 0.6f}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ScaleController controller(60.0);
        EXPECT_NEAR(controller.targetMs(), 16.67, 0.01);
        EXPECT_EQ(controller.scale(), 1.0f);
        EXPECT_EQ(play(controller, c.phases), c.steps);
    }
}

// The time spent at each step adds up to the time played.
TEST(ScaleController, KeepsTheTimeAtEachStep) {
    ScaleController controller(60.0);
    double played = 0.0;
    for (int i = 0; i < 100; ++i) {
        const double frameMs = controller.scale() == 1.0f ? 61.0 : 16.0;
        played += frameMs;
        controller.frame(frameMs, frameMs - 1.0);
    }
    const auto& at = controller.timeAtSteps();
    EXPECT_DOUBLE_EQ(at[0], 6 * 61.0);
    EXPECT_DOUBLE_EQ(at[4], 94 * 16.0);
    EXPECT_DOUBLE_EQ(at[0] + at[1] + at[2] + at[3] + at[4], played);
    // 366 ms of 1870 at 1, the rest at 0.5.
    EXPECT_EQ(controller.usageText(), "scales 0.5 to 1 (1: 20 %, 0.5: 80 % of the time)");

    ScaleController steady(60.0);
    EXPECT_EQ(steady.usageText(), "scale 1 (no frames)");
    for (int i = 0; i < 10; ++i)
        steady.frame(10.0, 9.0);
    EXPECT_EQ(steady.usageText(), "scale 1 (100 % of the time)");
}

// Another target: 30 frames/s allows twice the time.
TEST(ScaleController, TheTargetComesFromTheFrameRate) {
    ScaleController controller(30.0);
    EXPECT_NEAR(controller.targetMs(), 33.33, 0.01);
    for (int i = 0; i < 100; ++i)
        EXPECT_FALSE(controller.frame(31.0, 30.0)) << i;
    EXPECT_EQ(controller.scale(), 1.0f);
}

} // namespace
