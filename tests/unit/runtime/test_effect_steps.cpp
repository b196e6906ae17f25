// The steps every effect class shares (runtime/Effect.h) and its way into the pools
// (runtime/EffectResources.h).
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "app/ProgramState.h"
#include "assets/Animation.h"
#include "assets/Binary.h"
#include "assets/DataAnimationPool.h"
#include "assets/DataBinaryPool.h"
#include "runtime/CurrentPools.h"
#include "runtime/Effect.h"
#include "runtime/EffectResources.h"
#include "script/ParameterGroup.h"
#include "support/StdoutCapture.h"

namespace {

// The shared steps, reachable from a test.
class Probe : public Effect {
public:
    using Effect::frameStep;
    using Effect::instanceName;
    using Effect::logPrefix;
    using Effect::parameter;
};

// One call of frameStep: the stored time of the last draw, the time passed in and the step
// expected back, in milliseconds.
struct StepCase {
    const char* label;
    uint32_t previous; // lastDrawTime
    uint32_t now;
    float dt;
};

class FrameStep : public ::testing::TestWithParam<StepCase> {};

TEST_P(FrameStep, IsTheTimeSinceThePreviousDrawAndALongGapCountsSixteen) {
    // Probe republishes the protected steps with using declarations, so the test calls the real
    // Effect code without a subclass of its own logic.
    Probe effect;
    effect.lastDrawTime = GetParam().previous;
    EXPECT_EQ(effect.frameStep(GetParam().now), GetParam().dt);
}

// The limit is inclusive: a gap of 2000 - 1000 = 1000 is kept, while 1001 is replaced by 16. A
// clock that goes back by 1 also gives 16; in uint32_t, 4999 - 5000 would wrap to 4294967295. The
// first draw has no special treatment, so with lastDrawTime still 0 it gives 16 at 41000 but 0 at
// time 0.
INSTANTIATE_TEST_SUITE_P(Cases, FrameStep,
                         ::testing::Values(StepCase{"OrdinaryFrame", 1000, 1020, 20.0f},
                                           StepCase{"SameTimeAgain", 1000, 1000, 0.0f},
                                           StepCase{"ExactlyOneSecondIsKept", 1000, 2000, 1000.0f},
                                           StepCase{"JustOverASecondCountsSixteen", 1000, 2001, 16.0f},
                                           StepCase{"FirstDrawAfterTheShowStartedLater", 0, 41000, 16.0f},
                                           StepCase{"FirstDrawAtTheVeryStart", 0, 0, 0.0f},
                                           StepCase{"ClockGoingBackCountsSixteen", 5000, 4999, 16.0f}),
                         [](const auto& info) { return std::string(info.param.label); });

TEST(EffectSteps, ParametersAndNameComeFromTheGroupOrAreEmpty) {
    Probe effect;
    // No group is set yet, so params is null. The steps must answer with empty text here, and the
    // log prefix keeps its quotes around the empty name.
    EXPECT_EQ(effect.parameter("texture"), "");
    EXPECT_EQ(effect.instanceName(), "");
    EXPECT_EQ(effect.logPrefix("Probe"), "Probe '' : ");

    ParameterGroup group;
    group.setName("logo");
    group.set("texture", "vrllogo");
    // The effect only points at the group, so later look-ups read the group's current values.
    effect.params = &group;
    EXPECT_EQ(effect.parameter("texture"), "vrllogo");
    EXPECT_EQ(effect.parameter("xscale"), "");
    EXPECT_FALSE(group.contains("xscale")); // looking a name up adds nothing
    EXPECT_EQ(effect.instanceName(), "logo");
    EXPECT_EQ(effect.logPrefix("DisplayTexture"), "DisplayTexture 'logo' : ");
}

TEST(EffectSteps, AProblemIsWrittenOnceUntilItChangesOrGoesAway) {
    struct Step {
        const char* problem; // "" when everything is there
        // The expected return value: true as long as there is a problem, even when nothing is
        // written because it was already reported.
        bool skip;
        const char* written;
    };
    // Each row depends on the rows before it. The repeated texture line is silent, the change to
    // the shader is written, and the empty problem in the sixth row clears the memory, so the same
    // shader line is written again in the seventh.
    const Step steps[] = {
        {"", false, ""},
        {"A 'x' : texture 't' not found", true, "A 'x' : texture 't' not found\n"},
        {"A 'x' : texture 't' not found", true, ""},
        {"A 'x' : shader 's' not found", true, "A 'x' : shader 's' not found\n"},
        {"A 'x' : shader 's' not found", true, ""},
        {"", false, ""},
        {"A 'x' : shader 's' not found", true, "A 'x' : shader 's' not found\n"},
    };
    // Shared by all the steps, since it has to remember the last problem, whereas the log is
    // created anew for each step to hold just that step's output.
    ProblemReport report;
    for (const Step& step : steps) {
        SCOPED_TRACE(step.problem);
        CoutCapture log;
        EXPECT_EQ(report.report(step.problem), step.skip);
        EXPECT_EQ(log.text(), step.written);
    }
    // After forget the same problem is news again.
    report.forget();
    CoutCapture log;
    EXPECT_TRUE(report.report("A 'x' : shader 's' not found"));
    EXPECT_EQ(log.text(), "A 'x' : shader 's' not found\n");
}

TEST(EffectResources, PooledResourcesOrNoneWithoutThePoolOrTheName) {
    resetProgramState();
    // The first look-ups need every current pool to be unset, so each of them has to return null
    // instead of reaching into a pool.
    CurrentPools::reset();
    CoutCapture log;
    EXPECT_EQ(Pooled::binary("map"), nullptr);
    EXPECT_EQ(Pooled::animation("path"), nullptr);
    EXPECT_EQ(Pooled::texture("logo"), nullptr);
    EXPECT_EQ(Pooled::shader("glow"), nullptr);
    EXPECT_EQ(Pooled::object("cube"), nullptr);
    EXPECT_EQ(Pooled::framebuffer("glow"), nullptr);
    EXPECT_EQ(Pooled::reportedFramebuffer("glow"), nullptr);
    {
        DataBinaryPool binaries;
        DataAnimationPool animations;
        binaries.addBinary("map", std::make_unique<Binary>(std::vector<uint8_t>{1, 2, 3}));
        animations.addAnimation("path", std::make_unique<Animation>());
        CurrentPools::binaries = &binaries;
        CurrentPools::animations = &animations;
        EXPECT_EQ(Pooled::binary("map"), binaries.getBinary("map"));
        EXPECT_EQ(Pooled::binary("other"), nullptr);
        EXPECT_EQ(Pooled::animation("path"), animations.getAnimation("path"));
        // Checked before and after the look-up, so that the entry can be ruled out both as a
        // leftover and as a side effect. Asking for a missing effect in DataEffectPool does add
        // one.
        EXPECT_FALSE(animations.contains("other"));
        EXPECT_EQ(Pooled::animation("other"), nullptr);
        EXPECT_FALSE(animations.contains("other")); // a look-up adds no entry
        // The current pools point at the two locals of this block, so they have to be unset before
        // the locals are destroyed.
        CurrentPools::reset();
    }
    // Without a pool nothing is written, not even for the reported look-up.
    const std::string text = log.text();
    // Searches for the look-up's own text instead of expecting an empty log, because the capture
    // also spans the life of the two pools above.
    EXPECT_EQ(text.find("getFBO"), std::string::npos);
}

} // namespace
