// Offline captures: a fade shows the expected colours at the frames' demo times, and a
// capture is the same from run to run.
#include <gtest/gtest.h>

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
    // Frames at 0, 100, ... 1300 ms: the first past the stop time of 1200 ms is the last one.
    const fs::path frames = folder.root() / "frames";
    EXPECT_TRUE(fs::exists(frames / "frame-000013.png"));
    EXPECT_FALSE(fs::exists(frames / "frame-000014.png"));
    EXPECT_NE(run.out.find("Duration : (0000001300)-[00:01:300]"), std::string::npos) << run.out;

    struct Expect {
        const char* frame;
        int red; // blended over the black clear colour: red * alpha
    };
    const Expect cases[] = {{"frame-000000.png", 0},
                            {"frame-000005.png", 64},
                            {"frame-000010.png", 255},
                            {"frame-000013.png", 255}};
    for (const Expect& c : cases) {
        std::array<int, 3> rgb = middlePixel(frames / c.frame);
        EXPECT_NEAR(rgb[0], c.red, 2) << c.frame;
        EXPECT_EQ(rgb[1], 0) << c.frame;
        EXPECT_EQ(rgb[2], 0) << c.frame;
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
    EXPECT_EQ(compared, 16); // 0 .. 750 ms at 50 ms a frame
}

TEST(Capture, VideoFileThroughFfmpeg) {
    DemoFolder folder;
    folder.writeScript("fade.txt", kFadeScript);
    RunResult run = folder.run({"fade.txt", "--window=160x90", "--capture=show.mp4", "--fps=10"});
    ASSERT_EQ(run.exitCode, 0) << run.out;
    ASSERT_TRUE(fs::exists(folder.root() / "show.mp4"));
    EXPECT_GT(fs::file_size(folder.root() / "show.mp4"), 1000u);
    EXPECT_NE(run.out.find("Captured 14 frames to show.mp4"), std::string::npos) << run.out;
}

} // namespace
