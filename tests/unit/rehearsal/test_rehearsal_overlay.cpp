// What the rehearsal overlay says: bar.beat from the bpm, the checkpoint, the loop, the scale, the
// running effects with layer, class and target, and the frame times of the last seconds only.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "rehearsal/RehearsalOverlay.h"

namespace {

TEST(RehearsalOverlay, BarAndBeat) {
    struct Case {
        uint32_t time;
        const char* bpm;
        const char* text;
    };
    const Case cases[] = {
        {0, "120", "bar 1.1"},    {499, "120", "bar 1.1"},  {500, "120", "bar 1.2"},
        {1999, "120", "bar 1.4"}, {2000, "120", "bar 2.1"}, {61000, "90.0", "bar 23.4"},
        {5000, "", "no bpm"},     {5000, "0.0", "no bpm"},  {5000, "-120", "no bpm"},
        {5000, "fast", "no bpm"}, {5000, "1e9", "no bpm"},  {5000, "1000.0", "bar 21.4"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(barBeatText(c.time, c.bpm), c.text) << c.time << " ms at " << c.bpm;
}

TEST(RehearsalOverlay, Lines) {
    OverlayFacts facts;
    facts.time = 12500;
    facts.paused = true;
    facts.bpm = "120";
    facts.checkpoints = {0, 12000, 20000};
    facts.looping = true;
    facts.loopFrom = 12000;
    facts.loopTo = 20000;
    facts.scale = 0.85f;
    facts.running = {{5, "sky", "DisplayTexture", "fbSky"}, {10, "fade", "FadeEffect", "screen"}};
    const std::vector<std::string> expected = {
        "00:12:500  bar 7.2  (paused)",
        "nearest checkpoint 00:12:000",
        "loop 00:12:000 to 00:20:000",
        "scale 0.85",
        "running effects: 2",
        "005 sky DisplayTexture -> fbSky",
        "010 fade FadeEffect -> screen",
        "frame times 5 s: median 12.3, target 16.7, top 33.3 ms",
    };
    EXPECT_EQ(overlayLines(facts, 12.34, 1000.0 / 60.0, 2000.0 / 60.0), expected);

    OverlayFacts plain;
    const std::vector<std::string> lines = overlayLines(plain, 0.0, 40.0, 80.0);
    ASSERT_EQ(lines.size(), 6u);
    EXPECT_EQ(lines[0], "00:00:000  no bpm");
    EXPECT_EQ(lines[1], "nearest checkpoint none");
    EXPECT_EQ(lines[2], "no loop (L loops)");
    EXPECT_EQ(lines[4], "running effects: 0");
}

TEST(RehearsalOverlay, ALongListOfEffectsIsCut) {
    OverlayFacts facts;
    for (int i = 0; i < 23; ++i)
        facts.running.push_back({i, "e" + std::to_string(i), "FadeEffect", "screen"});
    const std::vector<std::string> lines = overlayLines(facts, 0.0, 16.0, 32.0);
    EXPECT_EQ(lines.size(), 5u + 20u + 1u + 1u);
    EXPECT_EQ(lines[lines.size() - 2], "and 3 more");
}

TEST(RehearsalOverlay, KeepsTheFrameTimesOfTheGraphSpanOnly) {
    RehearsalOverlay overlay;
    EXPECT_EQ(overlay.medianFrameMs(), 0.0);
    // Slow frames first, then fast ones for longer than the span: only the fast ones count.
    uint32_t ticks = 1000;
    for (int i = 0; i < 50; ++i)
        overlay.recordFrame(ticks += 100, 100.0);
    EXPECT_DOUBLE_EQ(overlay.medianFrameMs(), 100.0);
    EXPECT_DOUBLE_EQ(overlay.graphTopMs(16.0), 100.0);
    EXPECT_DOUBLE_EQ(overlay.graphTopMs(80.0), 160.0);
    for (uint32_t end = ticks + RehearsalOverlay::graphSpanMs + 10; ticks < end;)
        overlay.recordFrame(ticks += 10, 10.0);
    EXPECT_DOUBLE_EQ(overlay.medianFrameMs(), 10.0);
    EXPECT_DOUBLE_EQ(overlay.graphTopMs(16.0), 32.0);
    EXPECT_FALSE(overlay.shown());
    overlay.toggle();
    EXPECT_TRUE(overlay.shown());
}

TEST(RehearsalOverlay, TheGraphShowsEachFrameInTheColumnsItLastedAsHighAsItsTime) {
    // 12 ms frames every 16 ms, one of 40 ms ending a second before the newest: its columns are the
    // late colour and reach the top, which stands for that slowest frame; the others are 12/40 high.
    RehearsalOverlay overlay;
    uint32_t ticks = 0;
    for (int i = 0; i < 400; ++i) {
        ticks += 16;
        overlay.recordFrame(ticks, ticks == 400 * 16 - 1008 ? 40.0 : 12.0);
    }
    overlay.paint(OverlayFacts{}, 1000.0 / 60.0);
    const PixelCanvas& canvas = overlay.picture();
    auto isLate = [](uint32_t p) { return (p >> 24) == 255 && ((p >> 16) & 255) < 100 && (p & 255) == 255; };
    auto isInTime = [](uint32_t p) { return ((p >> 16) & 255) > 200 && (p >> 24) < 100 && (p & 255) == 255; };
    // The bottom row of bars, the rightmost column with a bar, the late columns and their heights.
    int bottom = -1, right = -1;
    for (int y = 0; y < canvas.height(); ++y)
        for (int x = 0; x < canvas.width(); ++x)
            if (isInTime(canvas.pixel(x, y))) {
                bottom = std::max(bottom, y);
                right = std::max(right, x);
            }
    ASSERT_GE(bottom, 0) << "no graph";
    // From the bottom to the highest pixel of that colour (the target line crosses the bars).
    auto heightOf = [&](int x, auto colour) {
        int top = bottom + 1;
        for (int y = bottom; y >= 0; --y)
            if (colour(canvas.pixel(x, y)))
                top = y;
        return bottom + 1 - top;
    };
    std::vector<int> late;
    for (int x = 0; x <= right; ++x)
        if (isLate(canvas.pixel(x, bottom))) {
            late.push_back(x);
            EXPECT_EQ(heightOf(x, isLate), RehearsalOverlay::graphHeight) << "column " << x;
        }
    // The 40 ms frame covers 1.6 columns of 25 ms, 40 columns left of the newest frame's end.
    ASSERT_FALSE(late.empty()) << "the slow frame is not in the graph";
    EXPECT_LE(late.size(), 3u);
    EXPECT_EQ(late.back() - late.front() + 1, static_cast<int>(late.size()));
    EXPECT_NEAR(right - late.back(), 40, 1);
    const int inTime = static_cast<int>(std::lround(RehearsalOverlay::graphHeight * 12.0 / 40.0));
    EXPECT_EQ(heightOf(right, isInTime), inTime);
    EXPECT_EQ(heightOf(right - 100, isInTime), inTime);
}

// A show held at its target: frames a little either side of 16.7 ms, as a clock's rounding and a
// swap's jitter give, are all in time; only one that misses the target by more is late.
TEST(RehearsalOverlay, FramesOnTheTargetAreInTimeAndOnlyMissedOnesAreLate) {
    const double target = 1000.0 / 60.0;
    EXPECT_FALSE(missesFrameTarget(target, target));
    EXPECT_FALSE(missesFrameTarget(17.6, target));
    EXPECT_TRUE(missesFrameTarget(17.8, target));
    EXPECT_TRUE(missesFrameTarget(33.3, target));

    const double onTarget[] = {16.2, 16.667, 17.1, 17.6, 16.9};
    RehearsalOverlay overlay;
    uint32_t ticks = 0;
    for (int i = 0; i < 300; ++i) {
        ticks += 17;
        overlay.recordFrame(ticks, i == 150 ? 33.4 : onTarget[i % 5]);
    }
    EXPECT_NEAR(overlay.medianFrameMs(), 16.9, 0.01);
    overlay.paint(OverlayFacts{}, target);
    const PixelCanvas& canvas = overlay.picture();
    auto isLate = [](uint32_t p) { return (p >> 24) == 255 && ((p >> 16) & 255) < 100 && (p & 255) == 255; };
    std::vector<int> lateColumns;
    for (int x = 0; x < canvas.width(); ++x)
        for (int y = 0; y < canvas.height(); ++y)
            if (isLate(canvas.pixel(x, y))) {
                lateColumns.push_back(x);
                break;
            }
    // The one missed frame of 33.4 ms spans two columns of 25 ms at most, and nothing else is late.
    ASSERT_FALSE(lateColumns.empty()) << "the missed frame is not late";
    EXPECT_LE(lateColumns.size(), 3u);
    EXPECT_EQ(lateColumns.back() - lateColumns.front() + 1, static_cast<int>(lateColumns.size()));
}

} // namespace
