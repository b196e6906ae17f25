#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <string>
#include <vector>

#include "app/ProgramState.h"
#include "effects/SpectrumMeter.h"
#include "music/Music.h"

namespace {

using Colour = std::array<float, 3>;

class SpectrumMeterTest : public ::testing::Test {
protected:
    void SetUp() override {
        Music::reset();
        meter.allocate();
    }
    void TearDown() override {
        Music::reset();
        resetProgramState();
    }

    SpectrumMeter meter;
};

TEST_F(SpectrumMeterTest, AllocateMakesOnlyMissingArraysAndClearZeroesThem) {
    SpectrumMeter fresh;
    EXPECT_TRUE(fresh.weightedSpectrum.empty());
    fresh.clear(); // nothing to clear yet
    EXPECT_TRUE(fresh.leftSpectrum.empty());
    fresh.allocate();
    for (const auto* spectrum : {&fresh.leftSpectrum, &fresh.rightSpectrum, &fresh.weightedSpectrum})
        EXPECT_EQ(*spectrum, std::vector<float>(64, 0.0f));
    EXPECT_FLOAT_EQ(fresh.ledGreen, 0.95f);
    EXPECT_FLOAT_EQ(fresh.ledRed, 0.95f);

    // A second allocate keeps what the arrays hold; clear zeroes every one of them.
    fresh.leftSpectrum[3] = 1.0f;
    fresh.weightedSpectrum[5] = 2.0f;
    fresh.allocate();
    EXPECT_EQ(fresh.leftSpectrum[3], 1.0f);
    EXPECT_EQ(fresh.weightedSpectrum[5], 2.0f);
    fresh.clear();
    EXPECT_EQ(fresh.leftSpectrum, std::vector<float>(64, 0.0f));
    EXPECT_EQ(fresh.weightedSpectrum, std::vector<float>(64, 0.0f));
}

TEST_F(SpectrumMeterTest, SilenceGivesZeroWeightsAndLightsNothing) {
    meter.weightedSpectrum.assign(64, 7.0f);
    meter.query();
    EXPECT_EQ(meter.weightedSpectrum, std::vector<float>(64, 0.0f));
    EXPECT_EQ(meter.layout(), 0);
}

// One column sum and the LEDs it lights in that column.
struct MeterCase {
    const char* label;
    std::vector<float> values; // weighted values from the start of the column
    int column;
    int lit;
};

class MeterColumn : public SpectrumMeterTest, public ::testing::WithParamInterface<MeterCase> {};

TEST_P(MeterColumn, LightsFromTheBottomGreenYellowRed) {
    const MeterCase& c = GetParam();
    for (size_t i = 0; i < c.values.size(); ++i)
        meter.weightedSpectrum[static_cast<size_t>(c.column * 8) + i] = c.values[i];
    float sum = 0.0f;
    for (float v : c.values)
        sum += v;
    EXPECT_EQ(SpectrumMeter::litLeds(sum), c.lit);
    ASSERT_EQ(meter.layout(), c.lit);
    ASSERT_EQ(meter.ledCount, c.lit);
    const Colour green{0.0f, 0.95f, 0.0f}, yellow{0.95f, 0.95f, 0.0f}, red{0.95f, 0.0f, 0.0f};
    const Colour expected[10] = {green, green, green, green, green, green, green, yellow, red, red};
    for (int k = 0; k < c.lit; ++k) {
        SCOPED_TRACE("LED " + std::to_string(k));
        const SpectrumMeter::Led& led = meter.leds[static_cast<size_t>(k)];
        EXPECT_FLOAT_EQ(led.x, 2.25f * static_cast<float>(c.column));
        EXPECT_FLOAT_EQ(led.y, 2.25f * static_cast<float>(k));
        EXPECT_EQ(led.colour, expected[k]);
        EXPECT_EQ(meter.ledColour(k), expected[k]);
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, MeterColumn,
                         ::testing::Values(MeterCase{"SilenceLightsNothing", {}, 0, 0},
                                           MeterCase{"ExactlyTheFirstThresholdLightsNothing", {0.01f}, 3, 0},
                                           MeterCase{
                                               "JustAboveTheFirstThresholdLightsOneGreen", {0.011f}, 0, 1},
                                           MeterCase{"ExactlyAQuarterLightsTwo", {0.25f}, 2, 2},
                                           MeterCase{"BetweenTheFourthAndFifthLightsFour", {0.5f}, 1, 4},
                                           MeterCase{"AllEightValuesOfTheColumnCount",
                                                     {0.05f, 0.05f, 0.05f, 0.05f, 0.05f, 0.05f, 0.05f, 0.05f},
                                                     4,
                                                     3},
                                           MeterCase{"AboveOnePointSixFiveTheEighthIsYellow", {1.7f}, 5, 8},
                                           MeterCase{"ExactlyTwoPointSixLightsNine", {2.6f}, 6, 9},
                                           MeterCase{"AboveTwoPointSixAllTenTopTwoRed", {2.61f}, 7, 10},
                                           MeterCase{"LoudLightsNoMoreThanTen", {40.0f}, 7, 10},
                                           MeterCase{"NegativeSumLightsNothing", {-1.0f}, 0, 0}),
                         [](const auto& info) { return std::string(info.param.label); });

TEST_F(SpectrumMeterTest, EachColumnShowsOnlyItsOwnEightValues) {
    // Column c gets a sum just above threshold c, on its last value: c + 1 LEDs.
    for (int c = 0; c < 8; ++c)
        meter.weightedSpectrum[static_cast<size_t>(8 * c + 7)] =
            SpectrumMeter::thresholds[static_cast<size_t>(c)] + 0.001f;
    ASSERT_EQ(meter.layout(), 1 + 2 + 3 + 4 + 5 + 6 + 7 + 8);
    int i = 0;
    for (int c = 0; c < 8; ++c)
        for (int k = 0; k <= c; ++k, ++i) {
            EXPECT_FLOAT_EQ(meter.leds[static_cast<size_t>(i)].x, 2.25f * static_cast<float>(c));
            EXPECT_FLOAT_EQ(meter.leds[static_cast<size_t>(i)].y, 2.25f * static_cast<float>(k));
        }

    // Every column full: all 80 LEDs; the next frame shows only its own spectrum.
    for (float& v : meter.weightedSpectrum)
        v = 1.0f;
    EXPECT_EQ(meter.layout(), 80);
    for (float& v : meter.weightedSpectrum)
        v = 0.0f;
    EXPECT_EQ(meter.layout(), 0);
}

TEST_F(SpectrumMeterTest, FewerValuesThanColumnsShowOnlyTheColumnsThatHaveThem) {
    // 20 values: two full columns and a third of four values; no more.
    meter.valueCount = 20;
    for (float& v : meter.weightedSpectrum)
        v = 1.0f;
    EXPECT_EQ(meter.layout(), 10 + 10 + 10);
    meter.valueCount = 17;
    for (size_t i = 16; i < 64; ++i)
        meter.weightedSpectrum[i] = i == 16 ? 0.3f : 5.0f;
    EXPECT_EQ(meter.layout(), 10 + 10 + 3);
}

// Bands: each column a band of a 512-value spectrum from value 2 to 400, the bands growing in equal
// ratios, the narrowest still one value wide; a column lights by its band's mean (times the gain)
// and by nothing outside its band.
TEST(SpectrumMeterBands, ColumnsSpanTheSpectrumInGrowingBandsAndShowOnlyTheirOwn) {
    SpectrumMeter meter;
    meter.useBands(24);
    meter.allocate();
    EXPECT_EQ(meter.columnCount, 24);
    EXPECT_EQ(meter.valueCount, 512);
    EXPECT_EQ(meter.weightedSpectrum.size(), 512u);
    EXPECT_EQ(meter.leds.size(), 240u);
    ASSERT_EQ(meter.bandEdges.size(), 25u);
    EXPECT_EQ(meter.bandEdges.front(), 2);
    EXPECT_EQ(meter.bandEdges.back(), 400);
    for (size_t c = 1; c < meter.bandEdges.size(); ++c)
        EXPECT_GT(meter.bandEdges[c], meter.bandEdges[c - 1]) << "band " << c - 1;
    // The wide treble bands keep the ratio 200^(1/24), about 1.25.
    const double ratio = static_cast<double>(meter.bandEdges[24]) / meter.bandEdges[23];
    EXPECT_NEAR(ratio, std::pow(200.0, 1.0 / 24.0), 0.02);

    // Column c gets a mean just above threshold (c % 10) over its band: (c % 10) + 1 LEDs. Below
    // value 2 and from value 400 on nothing counts.
    meter.weightedSpectrum[0] = meter.weightedSpectrum[1] = 100.0f;
    meter.weightedSpectrum[400] = meter.weightedSpectrum[511] = 100.0f;
    int expected = 0;
    for (int c = 0; c < 24; ++c) {
        const float level = SpectrumMeter::thresholds[static_cast<size_t>(c % 10)] + 0.01f;
        for (int i = meter.bandEdges[static_cast<size_t>(c)]; i < meter.bandEdges[static_cast<size_t>(c) + 1];
             ++i)
            meter.weightedSpectrum[static_cast<size_t>(i)] = level / SpectrumMeter::bandGain;
        expected += c % 10 + 1;
    }
    ASSERT_EQ(meter.layout(), expected);
    int i = 0;
    for (int c = 0; c < 24; ++c)
        for (int k = 0; k <= c % 10; ++k, ++i) {
            EXPECT_FLOAT_EQ(meter.leds[static_cast<size_t>(i)].x, 2.25f * static_cast<float>(c));
            EXPECT_FLOAT_EQ(meter.leds[static_cast<size_t>(i)].y, 2.25f * static_cast<float>(k));
        }

    // One loud value in a wide band counts for its share of the band only.
    std::fill(meter.weightedSpectrum.begin(), meter.weightedSpectrum.end(), 0.0f);
    const int first = meter.bandEdges[23], width = meter.bandEdges[24] - first;
    meter.weightedSpectrum[static_cast<size_t>(first)] =
        0.3f * static_cast<float>(width) / SpectrumMeter::bandGain;
    EXPECT_FLOAT_EQ(meter.columnLevel(23), 0.3f);
    EXPECT_EQ(meter.layout(), 3);
}

} // namespace
