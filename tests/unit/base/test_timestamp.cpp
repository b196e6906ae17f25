/*
 * Checks Timestamp in both directions: from "minutes:seconds:milliseconds" text and from a plain
 * count of milliseconds, then back to text through format(). The table compares each parsed field
 * and the total, including for rejected text, where all of them must be zero.
 */
#include <gtest/gtest.h>

#include "support/ParamNames.h"

#include <cstdint>
#include <string>

#include "base/Timestamp.h"

namespace {

struct StampCase {
    std::string text;
    bool valid;
    int minutes;
    int seconds;
    int milliseconds;
    // (minutes * 60 + seconds) * 1000 + milliseconds; 01:23:500 gives 83 * 1000 + 500 = 83500.
    int total;
};

class TimestampTable : public ::testing::TestWithParam<StampCase> {};

TEST_P(TimestampTable, ParsesText) {
    const StampCase& c = GetParam();
    Timestamp stamp(c.text);
    EXPECT_EQ(stamp.valid, c.valid);
    EXPECT_EQ(stamp.minutes, c.minutes);
    EXPECT_EQ(stamp.seconds, c.seconds);
    EXPECT_EQ(stamp.milliseconds, c.milliseconds);
    EXPECT_EQ(stamp.totalMilliseconds, c.total);
}

// Parts are neither limited nor carried over: 75 seconds stay 75. A doubled colon counts as one,
// and a lone "-" reads as 0.
INSTANTIATE_TEST_SUITE_P(
    Cases, TimestampTable,
    ::testing::Values(StampCase{"01:23:500", true, 1, 23, 500, 83500}, StampCase{"0:0:0", true, 0, 0, 0, 0},
                      StampCase{"1:2:3", true, 1, 2, 3, 62003}, StampCase{"00:75:000", true, 0, 75, 0, 75000},
                      StampCase{"00:00:1500", true, 0, 0, 1500, 1500},
                      StampCase{"-1:00:000", true, -1, 0, 0, -60000},
                      StampCase{"01::23:500", true, 1, 23, 500, 83500},
                      StampCase{"-:00:005", true, 0, 0, 5, 5}, StampCase{"01:23", false, 0, 0, 0, 0},
                      StampCase{"01:23:500:1", false, 0, 0, 0, 0}, StampCase{"", false, 0, 0, 0, 0},
                      StampCase{"01:2x:500", false, 0, 0, 0, 0}, StampCase{" 01:23:500", false, 0, 0, 0, 0},
                      StampCase{"5s", false, 0, 0, 0, 0}),
    [](const auto& info) { return caseName(info.index, info.param.text); });

TEST(Timestamp, HugePartsWrapInsteadOfOverflowing) {
    Timestamp stamp("99999999:0:0");
    EXPECT_TRUE(stamp.valid);
    EXPECT_EQ(stamp.minutes, 99999999);
    int64_t wide = int64_t{99999999} * 60 * 1000;
    // The product 5999999940000 keeps only its low 32 bits, 4225594784, which is -69372512 as a
    // signed value.
    EXPECT_EQ(stamp.totalMilliseconds, static_cast<int32_t>(static_cast<uint32_t>(wide)));
}

TEST(Timestamp, FromMillisecondsSplitsAndFormats) {
    Timestamp stamp(3723004u);
    EXPECT_EQ(stamp.minutes, 62);
    EXPECT_EQ(stamp.seconds, 3);
    EXPECT_EQ(stamp.milliseconds, 4);
    EXPECT_EQ(stamp.totalMilliseconds, 3723004);
    // The total is padded to ten digits, minutes and seconds to two, milliseconds to three; 62
    // minutes do not turn into hours.
    EXPECT_EQ(stamp.format(), "(0003723004)-[62:03:004]");
}

TEST(Timestamp, FormatKeepsWideNumbers) {
    EXPECT_EQ(Timestamp("01:23:500").format(), "(0000083500)-[01:23:500]");
    // 6000000 / 60000 is 100 minutes, and the third digit must not be cut off.
    EXPECT_EQ(Timestamp(6000000u).format(), "(0006000000)-[100:00:000]");
    EXPECT_EQ(Timestamp(0u).format(), "(0000000000)-[00:00:000]");
}

} // namespace
