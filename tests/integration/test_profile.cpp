// --profile through the real binary: a table per checkpoint span with a row per effect and per
// engine step, in the order they run (an effect started later still sits at its layer), whose
// shares make up the frame.
#include <gtest/gtest.h>

#include <regex>
#include <sstream>

#include "ShowcoreRun.h"

namespace {

const char* kTwoEffects = R"({VRLDS1}
paths {
    definition = @DEFS@;
}
system {
    stop = 00:00:400;
}
back*FadeEffect {
    label = back;
}
front*FadeEffect {
    label = front;
}
timeline {
    Checkpoint 00:00:200;
    front.start(00:00:000, 20);
    back.start(00:00:100, 10);
    back.fade(00:00:000, 00:00:400, 0.0, 0.0, 1.0, 1.0, 0.0, 0.0, 1.0, 1.0);
    front.fade(00:00:000, 00:00:400, 1.0, 0.0, 0.0, 0.5, 1.0, 0.0, 0.0, 0.5);
}
)";

struct ProfileRow {
    std::string name;
    std::string layer;
    double median = 0, p99 = 0, share = 0;
};

// The tables of the log: each title line with the rows below it.
std::vector<std::pair<std::string, std::vector<ProfileRow>>> tables(const std::string& log) {
    std::vector<std::pair<std::string, std::vector<ProfileRow>>> result;
    const std::regex row(R"(^    (.+?) +(-|[0-9]+) +([0-9.]+) +([0-9.]+) +([0-9.]+)%$)");
    std::istringstream lines(log);
    std::string line;
    while (std::getline(lines, line)) {
        std::smatch m;
        if (line.rfind("Profile ", 0) == 0)
            result.push_back({line, {}});
        else if (!result.empty() && std::regex_match(line, m, row))
            result.back().second.push_back({m[1].str(), m[2].str(), std::stod(m[3].str()),
                                            std::stod(m[4].str()), std::stod(m[5].str())});
    }
    return result;
}

TEST(Profile, ATablePerCheckpointSpanWithEveryEffectAndEngineStep) {
    DemoFolder folder;
    folder.writeScript("demo.txt", kTwoEffects);
    RunResult run = folder.run({"demo.txt", "--window=320x180", "--capture=frames", "--fps=10", "--profile"});
    ASSERT_EQ(run.exitCode, 0) << run.out;

    const auto found = tables(run.out);
    ASSERT_EQ(found.size(), 2u) << run.out;
    EXPECT_EQ(found[0].first, "Profile 00:00:000 - 00:00:200, 2 frames");
    // The last span ends where the run stopped: the last frame showed 00:00:300.
    EXPECT_EQ(found[1].first, "Profile 00:00:200 - 00:00:300, 2 frames");
    const std::vector<std::pair<std::string, std::string>> expected = {
        {"engine: clock, music, events, clear", "-"},
        {"back (FadeEffect)", "10"},
        {"front (FadeEffect)", "20"},
        {"engine: stage into the window", "-"},
        {"engine: capture (read-back, the encoder's queue)", "-"},
        {"engine: swap", "-"},
        {"frame", "-"},
    };
    for (const auto& [title, rows] : found) {
        ASSERT_EQ(rows.size(), expected.size()) << title << "\n" << run.out;
        double steps = 0;
        for (size_t i = 0; i < rows.size(); ++i) {
            EXPECT_EQ(rows[i].name, expected[i].first) << title;
            EXPECT_EQ(rows[i].layer, expected[i].second) << title;
            EXPECT_LE(rows[i].median, rows[i].p99) << title << " " << rows[i].name;
            if (i + 1 < rows.size())
                steps += rows[i].share;
        }
        // The steps follow one another from the frame's start to its end.
        EXPECT_EQ(rows.back().share, 100.0) << title;
        EXPECT_GT(steps, 95.0) << title << "\n" << run.out;
        EXPECT_LT(steps, 100.5) << title << "\n" << run.out;
    }

    // Without the option nothing of it is printed.
    RunResult plain = folder.run({"demo.txt", "--window=320x180", "--capture=plain", "--fps=10"});
    ASSERT_EQ(plain.exitCode, 0) << plain.out;
    EXPECT_EQ(plain.out.find("Profile "), std::string::npos) << plain.out;
}

// A run stopped before the next checkpoint heads its table with where it stopped, not with the
// checkpoint it never reached.
TEST(Profile, ARunStoppedEarlyEndsItsTableWhereItStopped) {
    DemoFolder folder;
    folder.writeScript("demo.txt", kTwoEffects);
    RunResult run = folder.run(
        {"demo.txt", "--window=320x180", "--capture=frames", "--fps=10", "--stop=00:00:150", "--profile"});
    ASSERT_EQ(run.exitCode, 0) << run.out;
    const auto found = tables(run.out);
    ASSERT_EQ(found.size(), 1u) << run.out;
    EXPECT_EQ(found[0].first, "Profile 00:00:000 - 00:00:100, 2 frames") << run.out;
    EXPECT_NE(run.out.find("Duration : (0000000100)-[00:00:100]"), std::string::npos) << run.out;
}

} // namespace
