// `scale = auto` in live play, end to end: a target the renderer holds keeps the show at full size;
// one no software renderer can hold (a thousand frames a second at 1280x720, where the swap alone
// takes longer) steps it down to 0.5, each step a log line, and the frame-time line says how long
// it spent at each scale. The targets sit far from what the machine does, so its speed on the day
// does not decide the outcome.
#include <gtest/gtest.h>

#include <regex>
#include <string>

#include "ShowcoreRun.h"

namespace {

std::string fadeScript(const std::string& targetFps) {
    return R"({VRLDS1}
paths {
    definition = @DEFS@;
}
screen {
    scale = auto;
    target_fps = )" +
           targetFps + R"(;
}
system {
    stop = 00:01:000;
}
red*FadeEffect {
    label = red;
}
timeline {
    red.start(00:00:000, 10);
    red.fade(00:00:000, 00:01:000, 0.0, 0.0, 0.0, 1.0, 1.0, 0.0, 0.0, 1.0);
}
)";
}

std::string frameTimesLine(const std::string& out) {
    const size_t at = out.find("Frame times : ");
    return at == std::string::npos ? std::string() : out.substr(at, out.find('\n', at) - at);
}

TEST(AutoScale, ARendererThatHoldsTheTargetStaysAtFullSize) {
    DemoFolder folder;
    folder.writeScript("fade.txt", fadeScript("5"));
    const RunResult run = folder.run({"fade.txt", "--window=320x180"});
    ASSERT_EQ(run.exitCode, 0) << run.out;
    EXPECT_EQ(run.out.find("Scale "), std::string::npos) << run.out;
    const std::string line = frameTimesLine(run.out);
    EXPECT_TRUE(std::regex_search(line, std::regex(", scale 1 \\(100 % of the time\\)$"))) << line;
}

TEST(AutoScale, ATargetOutOfReachStepsDownToHalfSizeAndSaysSo) {
    DemoFolder folder;
    folder.writeScript("fade.txt", fadeScript("1000"));
    const RunResult run = folder.run({"fade.txt", "--window=1280x720"});
    ASSERT_EQ(run.exitCode, 0) << run.out;
    // Every change in order, each from the scale the one before went to, ending at 0.5.
    const std::regex change(
        "Scale ([0-9.]+) -> ([0-9.]+) at 00:0[01]:[0-9]{3}: [0-9] of the last [0-9] frames "
        "took over 1\\.1 ms \\(median [0-9.]+ ms, drawing [0-9.]+ ms\\) against a target "
        "of 1\\.0 ms; about [0-9.]+ ms of drawing at [0-9.]+\\n");
    std::string last = "1";
    int changes = 0;
    for (auto it = std::sregex_iterator(run.out.begin(), run.out.end(), change); it != std::sregex_iterator();
         ++it, ++changes) {
        EXPECT_EQ((*it)[1].str(), last) << run.out;
        last = (*it)[2].str();
    }
    EXPECT_GE(changes, 1) << run.out;
    EXPECT_EQ(last, "0.5") << run.out;
    EXPECT_EQ(run.out.find("-> 0.6 at", run.out.find("-> 0.5 at")), std::string::npos) << "went up again";
    const std::string line = frameTimesLine(run.out);
    EXPECT_TRUE(
        std::regex_search(line, std::regex(", scales 0\\.5 to 1 \\(1: [<0-9]+ %, .*0\\.5: [0-9]+ % of the "
                                           "time\\)$")))
        << line;
}

} // namespace
