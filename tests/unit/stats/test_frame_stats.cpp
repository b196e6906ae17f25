/*
 * Feeds frame times, each with the moment it was shown, into FrameStats and checks the percentiles
 * and the summary line, down to one frame and none.
 */
#include <gtest/gtest.h>

#include <vector>

#include "stats/FrameStats.h"

namespace {

TEST(FrameStats, SummaryNamesTheWorstFrameAndWhereItWas) {
    FrameStats stats;
    // 98 quick frames, one hitch and one stall: the median stays quick, the tail shows the stall.
    for (int i = 0; i < 98; ++i)
        stats.add(i < 60 ? 16.0 : 17.0, 1000u + static_cast<uint32_t>(i) * 16u);
    stats.add(40.0, 63'500);
    stats.add(120.5, 65'250);
    EXPECT_EQ(stats.count(), 100);
    // Percentiles are values that occurred, not interpolated: sorted, the 100 frames are sixty of
    // 16.0, thirty-eight of 17.0, then 40.0 and 120.5, so the 99th value is 40.0.
    EXPECT_DOUBLE_EQ(stats.percentile(50.0), 16.0);
    EXPECT_DOUBLE_EQ(stats.percentile(99.0), 40.0);
    EXPECT_DOUBLE_EQ(stats.percentile(100.0), 120.5);
    // 65250 ms is 1 min, 5 s and 250 ms.
    EXPECT_EQ(
        stats.summary(),
        "Frame times : 100 frames, median 16.0 ms, 99th percentile 40.0 ms, worst 120.5 ms at 01:05:250");
}

TEST(FrameStats, NoFramesAndOneFrame) {
    FrameStats stats;
    EXPECT_EQ(stats.summary(),
              "Frame times : 0 frames, median 0.0 ms, 99th percentile 0.0 ms, worst 0.0 ms at 00:00:000");
    stats.add(7.3, 42);
    EXPECT_EQ(stats.summary(),
              "Frame times : 1 frames, median 7.3 ms, 99th percentile 7.3 ms, worst 7.3 ms at 00:00:042");
    stats.clear();
    EXPECT_EQ(stats.count(), 0);
}

} // namespace
