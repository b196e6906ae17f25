#include <gtest/gtest.h>

#include "support/ParamNames.h"

#include <cmath>
#include <cstdint>
#include <limits>

#include "assets/NoiseGenerator.h"

namespace {

// The lattice formula worked out in 64-bit arithmetic, reduced to 32 bits by hand.
float referenceLattice(int32_t n) {
    const uint64_t mask = 0xffffffffull;
    const uint64_t u = static_cast<uint32_t>(n);
    const uint64_t h = ((u << 13) & mask) ^ u;
    const uint64_t inner = ((h * h) % (mask + 1) * 15731 + 789221) % (mask + 1);
    const uint64_t product = (h * inner) % (mask + 1);
    const uint64_t v = ((product + (mask + 1) - 771171059ull) % (mask + 1)) & 0x7fffffff;
    return static_cast<float>(1.0 - static_cast<double>(v) / 1073741824.0);
}

float referenceWeight(float f) {
    return (1.0f - std::cos(f * 3.1415927f)) * 0.5f;
}

float mix(float a, float b, float w) {
    return a * (1.0f - w) + b * w;
}

TEST(NoiseLattice, ZeroIsTheDocumentedValue) {
    // v = 2^32 - 771171059 with the top bit cleared = 1376312589.
    const float expected = static_cast<float>(1.0 - 1376312589.0 / 1073741824.0);
    EXPECT_EQ(NoiseGenerator::latticeValue(0), expected);
    EXPECT_NEAR(NoiseGenerator::latticeValue(0), -0.2818f, 0.0001f);
}

class NoiseLatticeTable : public ::testing::TestWithParam<int32_t> {};

TEST_P(NoiseLatticeTable, MatchesWideArithmeticAndSmoothNoiseAtLatticePoints) {
    const int32_t n = GetParam();
    const float value = NoiseGenerator::latticeValue(n);
    EXPECT_EQ(value, referenceLattice(n));
    EXPECT_GT(value, -1.0f);
    EXPECT_LE(value, 1.0f);
    // At an integer coordinate the interpolation weight is 0: exactly the lattice value.
    if (n > -16777216 && n < 16777216) {
        EXPECT_EQ(NoiseGenerator::smooth1(static_cast<float>(n)), value);
        EXPECT_EQ(NoiseGenerator::smooth2(static_cast<float>(n), 0.0f), value);
    }
}

INSTANTIATE_TEST_SUITE_P(Points, NoiseLatticeTable,
                         ::testing::Values(0, 1, 2, 57, 58, -1, -57, 12345, 1 << 19, 16777215,
                                           std::numeric_limits<int32_t>::max(),
                                           std::numeric_limits<int32_t>::min()),
                         [](const auto& info) { return caseName(info.index, std::to_string(info.param)); });

TEST(NoiseSmooth, InterpolatesWithTheCosineWeight) {
    const float w = referenceWeight(0.25f);
    EXPECT_EQ(NoiseGenerator::weight(0.25f), w);
    EXPECT_EQ(NoiseGenerator::smooth1(3.25f),
              mix(NoiseGenerator::latticeValue(3), NoiseGenerator::latticeValue(4), w));
}

TEST(NoiseSmooth, NegativeCoordinatesTruncateTowardZero) {
    // -0.5 has integer part 0 and fraction -0.5: it uses the cells 0 and 1, not -1 and 0.
    const float expected =
        mix(NoiseGenerator::latticeValue(0), NoiseGenerator::latticeValue(1), referenceWeight(-0.5f));
    EXPECT_EQ(NoiseGenerator::smooth1(-0.5f), expected);
}

TEST(NoiseSmooth, TwoAndThreeDimensionsUseTheirCornerNumbers) {
    // (2, 3) is lattice number 2 + 3 * 57; (2, 3, 4) adds 4 * 13.
    EXPECT_EQ(NoiseGenerator::smooth2(2.0f, 3.0f), NoiseGenerator::latticeValue(2 + 3 * 57));
    EXPECT_EQ(NoiseGenerator::smooth3(2.0f, 3.0f, 4.0f), NoiseGenerator::latticeValue(2 + 3 * 57 + 4 * 13));

    // Half way along y between the rows n and n + 57, at an integer x.
    const float w = referenceWeight(0.5f);
    EXPECT_EQ(NoiseGenerator::smooth2(2.0f, 3.5f),
              mix(NoiseGenerator::latticeValue(2 + 3 * 57), NoiseGenerator::latticeValue(2 + 4 * 57), w));
    // Half way along z between the layers n and n + 13.
    EXPECT_EQ(NoiseGenerator::smooth3(2.0f, 3.0f, 4.5f),
              mix(NoiseGenerator::latticeValue(2 + 3 * 57 + 4 * 13),
                  NoiseGenerator::latticeValue(2 + 3 * 57 + 5 * 13), w));
}

TEST(NoiseOctaves, NoOctavesGiveOneHalf) {
    NoiseGenerator generator(1.0f, 1.0f, 0.5f, 0);
    EXPECT_EQ(generator.noise1(7), 0.5f);
    EXPECT_EQ(generator.noise3(1, 2, 3), 0.5f);
    EXPECT_EQ(generator.value, 0.5f);
}

TEST(NoiseOctaves, SumsOctavesWithDoublingFrequencyAndPersistence) {
    NoiseGenerator generator(0.75f, 1.0f, 0.25f, 3);
    // x = 3: octaves sample 3, 6 and 12 with weights 0.75, 0.1875, 0.046875.
    const float total = NoiseGenerator::latticeValue(3) * 0.75f + NoiseGenerator::latticeValue(6) * 0.1875f +
                        NoiseGenerator::latticeValue(12) * 0.046875f;
    const float expected = std::fmin(1.0f, std::fmax(0.0f, (total + 1.0f) * 0.5f));
    EXPECT_FLOAT_EQ(generator.noise1(3), expected);
    EXPECT_EQ(generator.value, generator.noise1(3));
}

TEST(NoiseOctaves, RibbonSettingsStayInRangeAndScaleCoordinates) {
    NoiseGenerator ribbon(1.0f, 0.001953125f, 0.5f, 4);
    // 512 * 1/512 lands on lattice point 1 in the first octave, 2, 4, 8 in the others.
    const float total = NoiseGenerator::latticeValue(1) + NoiseGenerator::latticeValue(2) * 0.5f +
                        NoiseGenerator::latticeValue(4) * 0.25f + NoiseGenerator::latticeValue(8) * 0.125f;
    EXPECT_FLOAT_EQ(ribbon.noise1(512), std::fmin(1.0f, std::fmax(0.0f, (total + 1.0f) * 0.5f)));
    for (int k = 0; k < 2000; k += 37) {
        for (float result : {ribbon.noise1(k), ribbon.noise2(k, k), ribbon.noise3(k, k, k)}) {
            EXPECT_GE(result, 0.0f);
            EXPECT_LE(result, 1.0f);
        }
    }
}

TEST(NoiseOctaves, ClampsToTheUnitRange) {
    // Lattice value 0 is negative, 1 - 1376312589 / 2^30; with a large amplitude the sum falls below -1.
    NoiseGenerator loud(10.0f, 1.0f, 0.5f, 1);
    ASSERT_LT(NoiseGenerator::latticeValue(0), 0.0f);
    EXPECT_EQ(loud.noise1(0), 0.0f);
    NoiseGenerator inverted(-10.0f, 1.0f, 0.5f, 1);
    EXPECT_EQ(inverted.noise1(0), 1.0f);
}

} // namespace
