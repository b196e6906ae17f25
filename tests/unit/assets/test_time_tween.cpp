/*
 * Checks how a timed move between two vectors is set up, when it is active and what value it has
 * at a given millisecond. The helper tween() builds most of the subjects, and the linear and eased
 * values are then sampled at the ends, in between and, for the linear one, past the end.
 * Everything is plain arithmetic without shared state, so the tests can run in any order.
 */
#include <gtest/gtest.h>

#include "support/ParamNames.h"

#include <cmath>

#include "assets/TimeTween.h"

namespace {

// The whole time goes in as milliseconds, so values above 999 are passed on purpose, such as 3000
// for three seconds.
TimeTween tween(int startMs, int endMs, Vec3 from, Vec3 to) {
    TimeTween t;
    t.setStart(0, 0, startMs);
    t.setEnd(0, 0, endMs);
    t.from = from;
    t.to = to;
    return t;
}

struct LerpCase {
    float x;
    Vec3 expected;
};

class Lerp3Table : public ::testing::TestWithParam<LerpCase> {};

// The weight belongs to the first vector: the result is a * x + b * (1 - x). At x = 0.25 the
// components are 0.5, -1 + 3 = 2 and 2.5 + 15 = 17.5. Swapping the arguments reverses the motion.
TEST_P(Lerp3Table, WeighsTheFirstArgumentByX) {
    const Vec3 a{2.0f, -4.0f, 10.0f};
    const Vec3 b{0.0f, 4.0f, 20.0f};
    const Vec3 result = lerp3(a, b, GetParam().x);
    for (int i = 0; i < 3; ++i)
        EXPECT_FLOAT_EQ(result[i], GetParam().expected[i]) << "component " << i;
}

INSTANTIATE_TEST_SUITE_P(
    Weights, Lerp3Table,
    ::testing::Values(LerpCase{1.0f, {2.0f, -4.0f, 10.0f}}, LerpCase{0.0f, {0.0f, 4.0f, 20.0f}},
                      LerpCase{0.5f, {1.0f, 0.0f, 15.0f}}, LerpCase{0.25f, {0.5f, 2.0f, 17.5f}}),
    [](const auto& info) { return caseName(info.index, "x" + std::to_string(info.param.x)); });

TEST(TimeTween, SettingATimeRecomputesItsTotal) {
    TimeTween t;
    // Minutes, seconds and milliseconds add up to 60000 + 2000 + 3 = 62003.
    t.setStart(1, 2, 3);
    t.setEnd(0, 59, 999);
    EXPECT_EQ(t.start.totalMilliseconds, 62003);
    EXPECT_EQ(t.end.totalMilliseconds, 59999);
    EXPECT_TRUE(t.start.valid);
}

// Both ends count as inside, but an interval of zero length or with its end before its start
// covers nothing, not even its own start time.
TEST(TimeTween, CoversOnlyANonEmptyInterval) {
    const TimeTween t = tween(1000, 3000, {}, {});
    EXPECT_FALSE(t.covers(999));
    EXPECT_TRUE(t.covers(1000));
    EXPECT_TRUE(t.covers(3000));
    EXPECT_FALSE(t.covers(3001));
    EXPECT_FALSE(tween(2000, 2000, {}, {}).covers(2000));
    EXPECT_FALSE(tween(3000, 1000, {}, {}).covers(2000));
}

TEST(TimeTween, ValueAtRunsLinearlyFromStartToEnd) {
    const TimeTween t = tween(1000, 3000, {0.0f, 10.0f, -2.0f}, {4.0f, 20.0f, 2.0f});
    const Vec3 atStart = valueAt(t, 1000);
    const Vec3 middle = valueAt(t, 2000);
    const Vec3 atEnd = valueAt(t, 3000);
    const Vec3 quarter = valueAt(t, 1500);
    for (int i = 0; i < 3; ++i) {
        EXPECT_FLOAT_EQ(atStart[i], t.from[i]);
        EXPECT_FLOAT_EQ(atEnd[i], t.to[i]);
        EXPECT_FLOAT_EQ(middle[i], (t.from[i] + t.to[i]) / 2.0f);
        EXPECT_FLOAT_EQ(quarter[i], t.from[i] + (t.to[i] - t.from[i]) * 0.25f);
    }
    // Not clamped: a quarter past the end overshoots.
    EXPECT_FLOAT_EQ(valueAt(t, 3500)[0], 5.0f);
}

TEST(TimeTween, EasesUseTheQuarterCosine) {
    const TimeTween t = tween(0, 1000, {0.0f, 0.0f, 0.0f}, {100.0f, 0.0f, 0.0f});
    // Slightly less than half of pi, so its cosine is about 1.3e-6 instead of 0. That remainder is
    // why each ease misses one of its ends, here by about 0.00013 out of 100.
    const float quarterTurn = 1.570795f;
    // Ease-in (easeOut false) starts exactly at `from` and falls short of `to` by about 1e-6.
    EXPECT_EQ(easedValueAt(t, 0, false)[0], 0.0f);
    EXPECT_FLOAT_EQ(easedValueAt(t, 1000, false)[0], 100.0f * (1.0f - std::cos(quarterTurn)));
    EXPECT_NE(easedValueAt(t, 1000, false)[0], 100.0f);
    EXPECT_FLOAT_EQ(easedValueAt(t, 500, false)[0], 100.0f * (1.0f - std::cos(0.5f * quarterTurn)));
    // Ease-out ends exactly at `to` and starts slightly past `from`.
    EXPECT_EQ(easedValueAt(t, 1000, true)[0], 100.0f);
    EXPECT_GT(easedValueAt(t, 0, true)[0], 0.0f);
    EXPECT_LT(easedValueAt(t, 0, true)[0], 0.001f);
    EXPECT_FLOAT_EQ(easedValueAt(t, 500, true)[0], 100.0f * std::cos(0.5f * quarterTurn));
    // Ease-out is ahead of the linear value in the middle, ease-in behind it.
    EXPECT_GT(easedValueAt(t, 300, true)[0], valueAt(t, 300)[0]);
    EXPECT_LT(easedValueAt(t, 300, false)[0], valueAt(t, 300)[0]);
}

} // namespace
