/*
 * Paints small pictures in memory and checks which of them framescan calls flat or black, then
 * parses storyboard text and checks its scenes, fades, syncs and errors. Each picture starts as
 * one colour or a zeroed buffer, gets grey rectangles where needed, and goes through a PNG file
 * before it is measured. The painting and the writing both assume the one size W x H.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <sstream>
#include <string>
#include <vector>

#include "FrameScan.h"
#include "assets/PngLoader.h"
#include "assets/PngWriter.h"

namespace {

constexpr int W = 160, H = 90;

std::vector<uint8_t> filled(uint8_t r, uint8_t g, uint8_t b) {
    std::vector<uint8_t> rgb(static_cast<size_t>(W) * H * 3);
    for (size_t i = 0; i < rgb.size(); i += 3) {
        rgb[i] = r;
        rgb[i + 1] = g;
        rgb[i + 2] = b;
    }
    return rgb;
}

// x1 and y1 are exclusive, and nothing is clipped: the rectangle must lie within W x H, or the
// index leaves the buffer.
void paint(std::vector<uint8_t>& rgb, int x0, int y0, int x1, int y1, uint8_t grey) {
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x)
            for (int c = 0; c < 3; ++c)
                rgb[(static_cast<size_t>(y) * W + static_cast<size_t>(x)) * 3 + static_cast<size_t>(c)] =
                    grey;
}

// Through a real PNG file, as the scan reads a capture (RGB and RGBA).
framescan::Flatness scanned(const std::vector<uint8_t>& rgb, bool alpha = false) {
    std::vector<uint8_t> pixels = rgb;
    if (alpha) {
        pixels.clear();
        for (size_t i = 0; i < rgb.size(); i += 3)
            pixels.insert(pixels.end(), {rgb[i], rgb[i + 1], rgb[i + 2], 255});
    }
    const std::string path = ::testing::TempDir() + "frame_scan_test.png";
    std::string error;
    EXPECT_TRUE(writePng(path, W, H, alpha ? 4 : 3, pixels, error)) << error;
    PngImage image;
    EXPECT_TRUE(loadPng(path, image));
    EXPECT_TRUE(image.decoded);
    // The file can go before the measuring, which works on the pixels already loaded into image.
    std::remove(path.c_str());
    return framescan::measure(image.pixels, image.width, image.height, image.bytesPerPixel);
}

TEST(FrameScan, FlatBlackAndFlatColourAreFoundWhateverTheChannels) {
    const framescan::Flatness black = scanned(filled(0, 0, 0));
    EXPECT_TRUE(black.flat);
    EXPECT_TRUE(framescan::isBlack(black));
    const framescan::Flatness purple = scanned(filled(90, 10, 140), true);
    EXPECT_TRUE(purple.flat);
    EXPECT_FALSE(framescan::isBlack(purple));
    EXPECT_EQ(purple.colour[0], 90);
    EXPECT_EQ(purple.colour[2], 140);
    // A colour on a histogram cell's edge (7 | 8) and a little noise still count as one colour.
    std::vector<uint8_t> edge = filled(7, 8, 7);
    // The left half becomes 9, 9, 9 beside 7, 8, 7, so red and blue lie on both sides of the cell
    // edge although no channel differs by more than 2.
    paint(edge, 0, 0, W / 2, H, 9);
    EXPECT_TRUE(scanned(edge).flat);
}

TEST(FrameScan, AThinGraphOnAnEmptyScreenIsStillEmptyButASceneIsNot) {
    std::vector<uint8_t> graph = filled(0, 0, 0);
    // 50 of 14400 pixels are about 0.35 % of the picture, the 800 of the logo below about 5.6 %:
    // the limit for flat must stay between the two.
    paint(graph, 100, 80, 150, 81, 200); // 50 pixels: a spectrum line in a corner
    EXPECT_TRUE(scanned(graph).flat);

    std::vector<uint8_t> logo = filled(0, 0, 0);
    paint(logo, 60, 35, 100, 55, 255); // 800 pixels: a small logo is a picture
    EXPECT_FALSE(scanned(logo).flat);

    std::vector<uint8_t> gradient(static_cast<size_t>(W) * H * 3);
    // Each row has its own grey, from 0 to 178, so no single value covers more than 160 pixels,
    // about 1.1 %.
    for (int y = 0; y < H; ++y)
        paint(gradient, 0, y, W, y + 1, static_cast<uint8_t>(y * 2));
    EXPECT_FALSE(scanned(gradient).flat);
}

TEST(FrameScan, StoryboardScenesAndPlannedFades) {
    std::istringstream text("# the show\n"
                            "scene 00:00:000 00:16:000 00:10:000 Title | DisplayTexture, FadeEffect | pads\n"
                            "fade 00:00:000 00:01:500 black in\n"
                            "\n"
                            "fade 02:56:000 02:59:000 to black\n"
                            "sync 00:31:750 00:32:250 bar peak white cut\n"
                            "sync 00:16:000 00:31:500 kick flashes the sky on every kick\n");
    const framescan::Storyboard board = framescan::readStoryboard(text);
    EXPECT_EQ(board.error, "");
    ASSERT_EQ(board.scenes.size(), 1u);
    EXPECT_EQ(board.scenes[0].still, 10000);
    EXPECT_EQ(board.scenes[0].name, "Title");
    EXPECT_EQ(board.scenes[0].classes, "DisplayTexture, FadeEffect");
    ASSERT_EQ(board.fades.size(), 2u);
    // The end of a fade belongs to it: 00:01:500 is 1500 ms, still inside, and 1501 is outside.
    EXPECT_TRUE(framescan::inPlannedFade(board, 1500));
    EXPECT_FALSE(framescan::inPlannedFade(board, 1501));
    // 178000 ms is 02:58:000, within the second fade (176000 to 179000).
    EXPECT_TRUE(framescan::inPlannedFade(board, 178000));
    EXPECT_EQ(framescan::timeText(178250), "02:58:250");
    ASSERT_EQ(board.syncs.size(), 2u);
    EXPECT_EQ(board.syncs[0].start, 31750);
    EXPECT_EQ(board.syncs[0].stop, 32250);
    // The word after the two times, bar or kick, sets onBar; the next is the look, and the rest of
    // the line is kept as free text.
    EXPECT_TRUE(board.syncs[0].onBar);
    EXPECT_EQ(board.syncs[0].look, "peak");
    EXPECT_EQ(board.syncs[0].what, "white cut");
    EXPECT_FALSE(board.syncs[1].onBar);
    EXPECT_EQ(board.syncs[1].look, "flashes");

    // A still outside its scene, a missing field or an unknown line is an error with its line.
    for (const char* bad : {"scene 00:00:000 00:16:000 00:20:000 Title | A | b\n",
                            "scene 00:00:000 00:16:000 00:10:000 Title | A\n", "fade 00:02:000 00:01:000 x\n",
                            "cut 00:00:000 00:01:000 x\n", "sync 00:00:000 00:01:000 beat peak x\n",
                            "sync 00:00:000 00:01:000 bar glow x\n"}) {
        std::istringstream in(std::string("# first\n") + bad);
        // rfind with position 0 matches only at the start, so the wording after the line number
        // stays free.
        EXPECT_EQ(framescan::readStoryboard(in).error.rfind("line 2: ", 0), 0u) << bad;
    }
}

} // namespace
