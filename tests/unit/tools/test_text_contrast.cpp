#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "TextContrast.h"

namespace {

TEST(TextContrast, LuminanceRatioFollowsTheUsualScale) {
    const uint8_t white[3] = {255, 255, 255}, black[3] = {0, 0, 0}, grey[3] = {119, 119, 119};
    EXPECT_DOUBLE_EQ(textcontrast::luminance(white), 1.0);
    EXPECT_DOUBLE_EQ(textcontrast::luminance(black), 0.0);
    EXPECT_NEAR(textcontrast::contrastRatio(1.0, 0.0), 21.0, 1e-9);
    // Mid grey on white is about 4.5 : 1, whichever is given first.
    EXPECT_NEAR(textcontrast::contrastRatio(textcontrast::luminance(grey), 1.0), 4.48, 0.01);
    EXPECT_NEAR(textcontrast::contrastRatio(1.0, textcontrast::luminance(grey)), 4.48, 0.01);
}

// A 40 x 40 text picture shown pixel for pixel on a 40 x 40 frame (bottom rows first): two lines
// of opaque dots, rows 8-11 and 28-31 from the bottom. White letters; behind the lower line the
// frame is black, behind the upper one grey; a bright stripe that only the glow's ring covers
// must not count for either.
TEST(TextContrast, MeasuresEachLineAgainstWhatIsAroundIt) {
    constexpr int size = 40;
    std::vector<uint8_t> text(size * size * 4, 0), frame(size * size * 3, 0);
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x) {
            const bool dot = (y >= 8 && y <= 11) || (y >= 28 && y <= 31);
            const bool letterColumn = x >= 12 && x <= 27 && x % 2 == 0;
            uint8_t* t = &text[(y * size + x) * 4];
            uint8_t* f = &frame[(y * size + x) * 3];
            if (dot && letterColumn) {
                t[3] = 255;
                f[0] = f[1] = f[2] = 255;
            } else {
                const uint8_t behind = y >= 20 ? 119 : 0;
                f[0] = f[1] = f[2] = behind;
                // Right beside the dots: glow, as bright as a letter, which is neither.
                if (letterColumn && (y == 12 || y == 27))
                    f[0] = f[1] = f[2] = 255;
            }
        }
    textcontrast::Placement at;
    at.z = -1.0f;
    at.halfWidth = at.halfHeight = 1.0f;
    const auto lines = textcontrast::measure({size, size, 3, frame.data()}, {size, size, 4, text.data()}, at);
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0].firstRow, 8);
    EXPECT_EQ(lines[0].lastRow, 11);
    EXPECT_EQ(lines[1].firstRow, 28);
    EXPECT_EQ(lines[1].lastRow, 31);
    EXPECT_EQ(lines[0].letterPixels, 8 * 4);
    EXPECT_GT(lines[0].behindPixels, 0);
    EXPECT_DOUBLE_EQ(lines[0].letters, 1.0);
    EXPECT_DOUBLE_EQ(lines[0].behind, 0.0);
    EXPECT_NEAR(lines[0].ratio, 21.0, 1e-9);
    EXPECT_NEAR(lines[1].ratio, 4.48, 0.01);
    // Out of the frame (behind the eye) nothing is measured.
    at.z = 1.0f;
    EXPECT_TRUE(
        textcontrast::measure({size, size, 3, frame.data()}, {size, size, 4, text.data()}, at).empty());
}

} // namespace
