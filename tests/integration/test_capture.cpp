// Offline captures: a fade shows the expected colours at the frames' demo times, and a
// capture is the same from run to run.
#include <gtest/gtest.h>

#include <array>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "ShowcoreRun.h"
#include "assets/PngLoader.h"

namespace fs = std::filesystem;

namespace {

const char* kFadeScript = R"({VRLDS1}
paths {
    definition = @DEFS@;
}
system {
    stop = 00:01:200;
}
red*FadeEffect {
    label = red;
}
timeline {
    red.start(00:00:000, 10);
    red.fade(00:00:000, 00:01:000, 0.0, 0.0, 0.0, 0.0, 1.0, 0.0, 0.0, 1.0);
}
)";

// Red, green, blue of the pixel in the middle of a captured frame.
std::array<int, 3> middlePixel(const fs::path& frame) {
    PngImage image;
    EXPECT_TRUE(loadPng(frame.string(), image)) << frame;
    EXPECT_TRUE(image.decoded) << frame;
    if (!image.decoded)
        return {-1, -1, -1};
    const size_t at =
        (static_cast<size_t>(image.height / 2) * image.width + image.width / 2) * image.bytesPerPixel;
    return {image.pixels[at], image.pixels[at + 1], image.pixels[at + 2]};
}

std::string bytesOf(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

TEST(Capture, FadeShowsTheColourOfEachFramesTime) {
    DemoFolder folder;
    folder.writeScript("fade.txt", kFadeScript);
    RunResult run = folder.run({"fade.txt", "--window=160x90", "--capture=frames", "--fps=10"});
    ASSERT_EQ(run.exitCode, 0) << run.out;
    // Frames at 0, 100, ... 1100 ms: 1.2 s of show up to the stop time of 1200 ms.
    const fs::path frames = folder.root() / "frames";
    EXPECT_TRUE(fs::exists(frames / "frame-000011.png"));
    EXPECT_FALSE(fs::exists(frames / "frame-000012.png"));
    EXPECT_NE(run.out.find("Duration : (0000001100)-[00:01:100]"), std::string::npos) << run.out;

    struct Expect {
        const char* frame;
        int red; // blended over the black clear colour: red * alpha
    };
    const Expect cases[] = {{"frame-000000.png", 0},
                            {"frame-000005.png", 64},
                            {"frame-000010.png", 255},
                            {"frame-000011.png", 255}};
    for (const Expect& c : cases) {
        std::array<int, 3> rgb = middlePixel(frames / c.frame);
        EXPECT_NEAR(rgb[0], c.red, 2) << c.frame;
        EXPECT_EQ(rgb[1], 0) << c.frame;
        EXPECT_EQ(rgb[2], 0) << c.frame;
    }
}

// The picture is the largest 16:9 rectangle centred in the window: every pixel of a 16:9 window
// (its last column too), with black bands above and below in a taller window and left and right
// in a wider one, never cut off.
TEST(Capture, FramesFillTheLargestSixteenByNineRectangleOfTheWindow) {
    struct Case {
        const char* window;
        int width, height;
        int x, y, w, h; // the red picture, rows counted from the top
    };
    const Case cases[] = {
        {"160x90", 160, 90, 0, 0, 160, 90},
        {"160x120", 160, 120, 0, 15, 160, 90},
        {"320x90", 320, 90, 80, 0, 160, 90},
        {"161x90", 161, 90, 0, 0, 160, 90},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.window);
        DemoFolder folder;
        folder.writeScript("fade.txt", kFadeScript);
        RunResult run = folder.run({"fade.txt", std::string("--window=") + c.window, "--capture=frames",
                                    "--fps=10", "--stop=00:01:050"});
        ASSERT_EQ(run.exitCode, 0) << run.out;
        PngImage image;
        ASSERT_TRUE(loadPng((folder.root() / "frames" / "frame-000010.png").string(), image) &&
                    image.decoded);
        ASSERT_EQ(image.width, c.width);
        ASSERT_EQ(image.height, c.height);
        int redInside = 0, redOutside = 0, blackOutside = 0;
        for (int y = 0; y < image.height; ++y)
            for (int x = 0; x < image.width; ++x) {
                const uint8_t* p =
                    &image.pixels[(static_cast<size_t>(y) * image.width + x) * image.bytesPerPixel];
                const bool red = p[0] >= 250 && p[1] == 0 && p[2] == 0;
                const bool inside = x >= c.x && x < c.x + c.w && y >= c.y && y < c.y + c.h;
                redInside += inside && red;
                redOutside += !inside && red;
                blackOutside += !inside && p[0] == 0 && p[1] == 0 && p[2] == 0;
            }
        EXPECT_EQ(redInside, c.w * c.h);
        EXPECT_EQ(redOutside, 0);
        EXPECT_EQ(blackOutside, c.width * c.height - c.w * c.h);
    }
}

TEST(Capture, SameCommandGivesTheSameFrames) {
    DemoFolder folder;
    folder.writeScript("fade.txt", kFadeScript);
    ASSERT_EQ(
        folder.run({"fade.txt", "--window=160x90", "--capture=a", "--fps=20", "--stop=00:00:700"}).exitCode,
        0);
    ASSERT_EQ(
        folder.run({"fade.txt", "--window=160x90", "--capture=b", "--fps=20", "--stop=00:00:700"}).exitCode,
        0);
    int compared = 0;
    for (const auto& entry : fs::directory_iterator(folder.root() / "a")) {
        fs::path other = folder.root() / "b" / entry.path().filename();
        ASSERT_TRUE(fs::exists(other)) << other;
        EXPECT_EQ(bytesOf(entry.path()), bytesOf(other)) << entry.path().filename();
        ++compared;
    }
    EXPECT_EQ(compared, 14); // 0 .. 650 ms at 50 ms a frame
}

TEST(Capture, VideoFileThroughFfmpeg) {
    DemoFolder folder;
    folder.writeScript("fade.txt", kFadeScript);
    RunResult run = folder.run({"fade.txt", "--window=160x90", "--capture=show.mp4", "--fps=10"});
    ASSERT_EQ(run.exitCode, 0) << run.out;
    ASSERT_TRUE(fs::exists(folder.root() / "show.mp4"));
    EXPECT_GT(fs::file_size(folder.root() / "show.mp4"), 1000u);
    EXPECT_NE(run.out.find("Captured 12 frames to show.mp4"), std::string::npos) << run.out;
}

// A show drawn into a smaller stage (--scale=0.5; a capture does not take the script's scale) goes
// to the encoder at the stage's size, and the encoder scales it up into the window's letterbox
// with black bands around it, as the window shows it. At 20 frames a second the window previews
// every fifth frame: the video still has them all.
TEST(Capture, VideoOfAScaledShowFillsTheLetterboxOfTheWindow) {
    std::string scaled = kFadeScript;
    scaled.insert(scaled.find("system {"), "screen {\n    scale = 0.5;\n}\n");
    struct Case {
        const char* window;
        int width, height;
        int bandX, bandY; // a pixel in a band beside the letterbox, or -1 without one
    };
    const Case cases[] = {
        {"320x180", 320, 180, -1, -1}, {"320x240", 320, 240, 160, 10}, {"480x180", 480, 180, 40, 90}};
    for (const Case& c : cases) {
        DemoFolder folder;
        folder.writeScript("fade.txt", scaled);
        RunResult run = folder.run({"fade.txt", std::string("--window=") + c.window, "--capture=show.mp4",
                                    "--fps=20", "--scale=0.5"});
        ASSERT_EQ(run.exitCode, 0) << c.window << run.out;
        // Frames 20 and 21 (1.0 and 1.05 s, the fade at full red): at most one of them previewed.
        const std::string decode = "ffmpeg -loglevel error -y -i '" + (folder.root() / "show.mp4").string() +
                                   "' -vf 'select=between(n\\,20\\,21)' -vsync 0 -frames:v 2 '" +
                                   (folder.root() / "frame%d.png").string() + "'";
        ASSERT_EQ(std::system(decode.c_str()), 0) << decode;
        for (const char* name : {"frame1.png", "frame2.png"}) {
            PngImage image;
            ASSERT_TRUE(loadPng((folder.root() / name).string(), image) && image.decoded) << c.window << name;
            EXPECT_EQ(image.width, c.width) << c.window;
            EXPECT_EQ(image.height, c.height) << c.window;
            auto pixel = [&image](int x, int y) {
                const size_t at = (static_cast<size_t>(y) * image.width + x) * image.bytesPerPixel;
                return std::array<int, 3>{image.pixels[at], image.pixels[at + 1], image.pixels[at + 2]};
            };
            const std::array<int, 3> middle = pixel(c.width / 2, c.height / 2);
            EXPECT_NEAR(middle[0], 255, 8) << c.window << name;
            EXPECT_LE(middle[1], 8) << c.window << name;
            EXPECT_LE(middle[2], 8) << c.window << name;
            if (c.bandX >= 0) {
                const std::array<int, 3> band = pixel(c.bandX, c.bandY);
                EXPECT_LE(band[0] + band[1] + band[2], 12) << c.window << name << " band";
            } else {
                // A 16:9 window: the picture reaches its last column.
                EXPECT_NEAR(pixel(c.width - 1, c.height / 2)[0], 255, 8) << c.window << name << " right edge";
            }
        }
    }
}

} // namespace
