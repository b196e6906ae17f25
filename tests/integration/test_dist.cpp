// The release bundle: scripts/make-dist packs the built program with the shipped resources; unpacked
// into a temporary folder and started from another folder, it checks the show and captures one
// second of it. A program with no data anywhere says where it looked.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <sys/utsname.h>

#include "ShowcoreRun.h"

namespace fs = std::filesystem;

namespace {

// Runs a shell command; its exit status, and its output in out.
int shell(const std::string& command, std::string& out) {
    out.clear();
    FILE* pipe = ::popen((command + " 2>&1").c_str(), "r");
    if (!pipe)
        return -1;
    char buffer[4096];
    for (size_t n; (n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;)
        out.append(buffer, n);
    const int status = ::pclose(pipe);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

std::string quoted(const fs::path& path) {
    return "'" + path.string() + "'";
}

TEST(Dist, TheUnpackedBundleRunsFromAnotherFolder) {
    TempDir dist("dist"), unpacked("unpacked");
    std::string out;
    ASSERT_EQ(shell("bash " + quoted(fs::path(SHOWCORE_SOURCE_DIR) / "scripts" / "make-dist") + " " +
                        quoted(SHOWCORE_BINARY) + " " + quoted(dist.path),
                    out),
              0)
        << out;
    struct utsname system {};
    ASSERT_EQ(::uname(&system), 0);
    // showcore-0.1.0-linux-x86_64 on this machine.
    const std::string name = std::string("showcore-") + SHOWCORE_VERSION + "-linux-" + system.machine;
    const fs::path archive = dist.path / (name + ".tar.gz");
    ASSERT_TRUE(fs::exists(archive)) << out;
    ASSERT_EQ(shell("tar -xzf " + quoted(archive) + " -C " + quoted(unpacked.path), out), 0) << out;
    const fs::path bundle = unpacked.path / name;
    for (const char* part : {"showcore", "HOW-TO-RUN.txt", "resources/scripts/demoscript.txt",
                             "resources/definitions/system.def", "resources/sound/showcore.ogg"})
        EXPECT_TRUE(fs::exists(bundle / part)) << part;

    // Another folder, with a resources/ of its own that lacks the script.
    DemoFolder elsewhere;
    elsewhere.useProgram((bundle / "showcore").string());
    const std::string foundBeside = "Data : " + bundle.string() +
                                    " (beside the program; the working directory has no "
                                    "resources/scripts/demoscript.txt)";
    RunResult check = elsewhere.run({"--check"});
    EXPECT_EQ(check.exitCode, 0) << check.out;
    EXPECT_TRUE(appearsInOrder(check.out, {foundBeside, "All files found", "[Parsing timeline - DONE]"}))
        << check.out;

    // Frames at 0, 100, ... 900 ms (the span up to its stop) and the music of that span, written to
    // the folder it was started from.
    RunResult capture = elsewhere.run({"--window=320x180", "--capture=clip", "--fps=10", "--stop=00:01:000"});
    ASSERT_EQ(capture.exitCode, 0) << capture.out;
    const fs::path clip = elsewhere.root() / "clip";
    EXPECT_NE(capture.out.find("Captured 10 frames to " + clip.string()), std::string::npos) << capture.out;
    EXPECT_TRUE(fs::exists(clip / "frame-000009.png"));
    EXPECT_FALSE(fs::exists(clip / "frame-000010.png"));
    EXPECT_GT(fs::file_size(clip / "music.wav"), 1000u);
}

TEST(Dist, WithoutDataAnywhereItSaysWhereItLooked) {
    TempDir lonely("lonely");
    fs::copy_file(SHOWCORE_BINARY, lonely.path / "showcore");
    fs::permissions(lonely.path / "showcore", fs::perms::owner_all);
    DemoFolder elsewhere;
    elsewhere.useProgram((lonely.path / "showcore").string());
    RunResult run = elsewhere.run({"--check"});
    EXPECT_EQ(run.exitCode, 1) << run.out;
    EXPECT_NE(run.out.find("the demo script resources/scripts/demoscript.txt is neither in the working "
                           "directory (" +
                           elsewhere.root().string() + ") nor beside the program (" + lonely.path.string() +
                           ")"),
              std::string::npos)
        << run.out;
    // The start-up then fails as it always did.
    EXPECT_NE(run.out.find("DemoScriptParser : 'resources/scripts/demoscript.txt' not found!"),
              std::string::npos)
        << run.out;
}

// A script named with its folder, started from a folder that does not hold it: the program takes
// its data from beside itself, where the name as given finds the script, not a doubled path.
TEST(Dist, AScriptNamedWithItsFolderIsFoundBesideTheProgram) {
    TempDir beside("beside");
    fs::copy_file(SHOWCORE_BINARY, beside.path / "showcore");
    fs::permissions(beside.path / "showcore", fs::perms::owner_all);
    beside.write("resources/scripts/mini.txt", std::string("{VRLDS1}\npaths {\n    definition = ") +
                                                   SHOWCORE_SOURCE_DIR + "/resources/definitions/;\n}\n");
    DemoFolder elsewhere;
    elsewhere.useProgram((beside.path / "showcore").string());
    RunResult run = elsewhere.run({"resources/scripts/mini.txt", "--check"});
    EXPECT_EQ(run.exitCode, 0) << run.out;
    EXPECT_TRUE(appearsInOrder(run.out, {"Data : " + beside.path.string() +
                                             " (beside the program; the working directory has no "
                                             "resources/scripts/mini.txt)",
                                         "All files found"}))
        << run.out;
}

} // namespace
