// A ShaderEffect through the real binary: the same demo time gives the same picture whether the
// show is played from its start, started there or captured at another rate; --timeline draws its
// row and calls, and --profile times it.
#include <gtest/gtest.h>

#include <array>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "ShowcoreRun.h"
#include "assets/PngLoader.h"

namespace fs = std::filesystem;

namespace {

// Red: the seconds' fraction; green: the script's value "level", tweened from 0.2 to 0.8 over the
// first two seconds; blue: the beat at 120 bpm. The shipped music plays, so a start position
// applies.
std::string timeScript() {
    return std::string(R"({VRLDS1}
paths {
    definition = @DEFS@;
    shaders = shaders/;
    sound = )") +
           SHOWCORE_SOURCE_DIR + R"(/resources/sound/;
}
system {
    stop = 00:02:000;
}
sound {
    file = showcore.ogg;
    play = 1;
    bpm = 120.0;
}
shaders {
    clock = clock;
}
waves*ShaderEffect {
    shader = shaders[clock];
    uniforms = level 0.2;
}
timeline {
    Checkpoint 00:01:000;
    waves.start(00:00:000, 10);
    waves.tween(00:00:000, 00:02:000, level, 0.2, 0.8);
}
)";
}

void writeClockShader(const DemoFolder& folder) {
    folder.write("shaders/clock.vert", "varying vec2 uv;\nvoid main() { uv = gl_Vertex.xy * 0.5 + 0.5; "
                                       "gl_Position = vec4(gl_Vertex.xy, 0.0, 1.0); }\n");
    folder.write("shaders/clock.frag",
                 "uniform float time;\nuniform float beat;\nuniform float level;\n"
                 "void main() { gl_FragColor = vec4(fract(time), level, beat, 1.0); }\n");
}

std::array<int, 3> middlePixel(const fs::path& frame) {
    PngImage image;
    EXPECT_TRUE(loadPng(frame.string(), image) && image.decoded) << frame;
    if (!image.decoded)
        return {-1, -1, -1};
    const size_t at =
        (static_cast<size_t>(image.height / 2) * image.width + image.width / 2) * image.bytesPerPixel;
    return {image.pixels[at], image.pixels[at + 1], image.pixels[at + 2]};
}

std::string fileText(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

TEST(ShaderEffectRun, TheSameTimeGivesTheSamePictureHoweverItIsReached) {
    DemoFolder folder;
    folder.writeScript("clock.txt", timeScript());
    writeClockShader(folder);
    // 1.2 s: frame 12 at 10 frames/s from the start, frame 36 at 30, frame 0 of a start there.
    RunResult tenFps = folder.run({"clock.txt", "--window=64x36", "--capture=ten", "--fps=10"});
    ASSERT_EQ(tenFps.exitCode, 0) << tenFps.out;
    RunResult thirtyFps = folder.run({"clock.txt", "--window=64x36", "--capture=thirty", "--fps=30"});
    ASSERT_EQ(thirtyFps.exitCode, 0) << thirtyFps.out;
    RunResult started =
        folder.run({"clock.txt", "--window=64x36", "--capture=started", "--fps=60", "--start=00:01:200"});
    ASSERT_EQ(started.exitCode, 0) << started.out;

    const std::array<int, 3> played = middlePixel(folder.root() / "ten" / "frame-000012.png");
    // 0.2 of a second, the value 0.6 of the way (0.56), 2.4 beats.
    EXPECT_NEAR(played[0], 51, 2);
    EXPECT_NEAR(played[1], 143, 2);
    EXPECT_NEAR(played[2], 102, 2);
    EXPECT_EQ(middlePixel(folder.root() / "thirty" / "frame-000036.png"), played);
    EXPECT_EQ(middlePixel(folder.root() / "started" / "frame-000000.png"), played);
}

TEST(ShaderEffectRun, TheTimelinePictureShowsItsRowAndProfileTimesIt) {
    DemoFolder folder;
    folder.writeScript("clock.txt", timeScript());
    writeClockShader(folder);
    RunResult picture = folder.run({"clock.txt", "--timeline=clock.svg"});
    ASSERT_EQ(picture.exitCode, 0) << picture.out;
    EXPECT_NE(picture.out.find("Timeline picture written to clock.svg (1 effect instances, 2 events, "
                               "1 checkpoints)"),
              std::string::npos)
        << picture.out;
    const std::string svg = fileText(folder.root() / "clock.svg");
    EXPECT_NE(svg.find("ShaderEffect"), std::string::npos);
    EXPECT_NE(svg.find("waves.tween(00:00:000, 00:02:000, level, 0.2, 0.8)"), std::string::npos);

    RunResult profile =
        folder.run({"clock.txt", "--window=64x36", "--capture=frames", "--fps=10", "--profile"});
    ASSERT_EQ(profile.exitCode, 0) << profile.out;
    EXPECT_TRUE(
        appearsInOrder(profile.out, {"Profile 00:00:000 - 00:01:000, 10 frames", "    waves (ShaderEffect)",
                                     "Profile 00:01:000 - 00:01:900, 10 frames", "    waves (ShaderEffect)"}))
        << profile.out;
}

} // namespace
