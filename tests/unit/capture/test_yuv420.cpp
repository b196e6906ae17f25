#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <vector>

#include "capture/Yuv420.h"

namespace {

using Rgb = std::array<int, 3>;

// BT.709 in video range, from its definition.
std::array<double, 3> reference(double r, double g, double b) {
    const double kr = 0.2126, kb = 0.0722, kg = 1.0 - kr - kb;
    const double y = (kr * r + kg * g + kb * b) / 255.0;
    return {16.0 + 219.0 * y, 128.0 + 224.0 * ((b / 255.0 - y) / (2.0 * (1.0 - kb))),
            128.0 + 224.0 * ((r / 255.0 - y) / (2.0 * (1.0 - kr)))};
}

// Pure colours land on the values the standard gives them.
TEST(Yuv420, PureColoursTakeTheirBt709VideoRangeValues) {
    struct Case {
        Rgb rgb;
        std::array<int, 3> yuv;
    };
    const Case cases[] = {{{0, 0, 0}, {16, 128, 128}},        {{255, 255, 255}, {235, 128, 128}},
                          {{128, 128, 128}, {126, 128, 128}}, {{255, 0, 0}, {63, 102, 240}},
                          {{0, 255, 0}, {173, 42, 26}},       {{0, 0, 255}, {32, 240, 118}}};
    for (const Case& c : cases) {
        std::vector<uint8_t> pixels;
        for (int i = 0; i < 4; ++i)
            pixels.insert(pixels.end(), {static_cast<uint8_t>(c.rgb[0]), static_cast<uint8_t>(c.rgb[1]),
                                         static_cast<uint8_t>(c.rgb[2]), 255});
        std::vector<uint8_t> out(yuv420Size(2, 2));
        ASSERT_EQ(out.size(), 6u);
        toYuv420(pixels.data(), 2, 2, PixelOrder::Rgba, out.data());
        for (int i = 0; i < 4; ++i)
            EXPECT_EQ(out[i], c.yuv[0]) << c.rgb[0] << "," << c.rgb[1] << "," << c.rgb[2];
        EXPECT_EQ(out[4], c.yuv[1]) << c.rgb[0] << "," << c.rgb[1] << "," << c.rgb[2];
        EXPECT_EQ(out[5], c.yuv[2]) << c.rgb[0] << "," << c.rgb[1] << "," << c.rgb[2];
    }
}

// A 5x3 frame of different colours, read back bottom row first, in both byte orders: the planes
// come out top row first, every luma sample within one level of the standard's value, and every
// chroma sample the value of the average of its 2x2 pixels (the edge pixels alone counted twice).
TEST(Yuv420, FramesOfAnySizeAreTurnedOverAndAveragedPerBlock) {
    const int width = 5, height = 3;
    auto colour = [](int x, int y) { // y counts from the top
        return Rgb{(x * 53 + y * 91) % 256, (x * 17 + y * 140 + 30) % 256, (x * 200 + y * 33 + 7) % 256};
    };
    for (PixelOrder order : {PixelOrder::Rgba, PixelOrder::Bgra}) {
        std::vector<uint8_t> pixels;
        for (int row = 0; row < height; ++row) { // as GL reads: the bottom row first
            for (int x = 0; x < width; ++x) {
                const Rgb c = colour(x, height - 1 - row);
                const int r = order == PixelOrder::Rgba ? c[0] : c[2];
                const int b = order == PixelOrder::Rgba ? c[2] : c[0];
                pixels.insert(pixels.end(), {static_cast<uint8_t>(r), static_cast<uint8_t>(c[1]),
                                             static_cast<uint8_t>(b), 255});
            }
        }
        std::vector<uint8_t> out(yuv420Size(width, height));
        ASSERT_EQ(out.size(), 15u + 2u * 3u * 2u);
        toYuv420(pixels.data(), width, height, order, out.data());
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x) {
                const Rgb c = colour(x, y);
                EXPECT_NEAR(out[y * width + x], reference(c[0], c[1], c[2])[0], 1.0) << x << "," << y;
            }
        const uint8_t* u = out.data() + width * height;
        const uint8_t* v = u + 3 * 2;
        for (int cy = 0; cy < 2; ++cy)
            for (int cx = 0; cx < 3; ++cx) {
                double sum[3] = {0, 0, 0};
                for (int dy = 0; dy < 2; ++dy)
                    for (int dx = 0; dx < 2; ++dx) {
                        const Rgb c =
                            colour(std::min(2 * cx + dx, width - 1), std::min(2 * cy + dy, height - 1));
                        for (int k = 0; k < 3; ++k)
                            sum[k] += c[k] / 4.0;
                    }
                const std::array<double, 3> expected = reference(sum[0], sum[1], sum[2]);
                EXPECT_NEAR(u[cy * 3 + cx], expected[1], 1.0) << cx << "," << cy;
                EXPECT_NEAR(v[cy * 3 + cx], expected[2], 1.0) << cx << "," << cy;
            }
    }
}

} // namespace
