// The rehearsal's watch on the files: the script and the files of the definition and shader folders
// that the script names, looked at no more than every 300 ms, each change reported once; the
// sources of the script's shader pairs looked at on every call of their own, each save reported
// there once, for every program of the pair, and no longer as a change.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

#include "app/ProgramState.h"
#include "rehearsal/FileWatch.h"
#include "runtime/DemoState.h"
#include "script/ParameterGroup.h"
#include "support/TempDir.h"

namespace fs = std::filesystem;

namespace {

class FileWatchTest : public ::testing::Test {
protected:
    void SetUp() override {
        resetProgramState();
        temp.write("script.txt", "{VRLDS1}\n");
        temp.write("defs/fade.def", "fade");
        temp.write("shaders/glow.vert", "void main() {}");
        temp.write("shaders/glow.frag", "void main() {}");
        auto paths = std::make_unique<ParameterGroup>();
        paths->set("definition", temp.prefix() + "defs/");
        paths->set("shaders", temp.prefix() + "shaders/");
        parameters.insert("paths", std::move(paths));
        DemoState::shared.parameters = &parameters;
    }
    void TearDown() override { resetProgramState(); }

    // A later write time, as a save gives it.
    void touch(const std::string& name) {
        const fs::path file = temp.path / name;
        fs::last_write_time(file, fs::last_write_time(file) + std::chrono::seconds(1));
    }

    TempDir temp{"watch"};
    ParameterGroupSet parameters;
};

TEST_F(FileWatchTest, ReportsEachSavedFileOnceWhenALookIsDue) {
    FileWatch watch(temp.file("script.txt"));
    touch("defs/fade.def");
    EXPECT_EQ(watch.changes(299), ""); // the first look is due 300 ms after the start
    EXPECT_EQ(watch.changes(300), temp.prefix() + "defs/fade.def");
    EXPECT_EQ(watch.changes(700), "");

    touch("shaders/glow.frag");
    touch("script.txt");
    EXPECT_EQ(watch.changes(800), ""); // 100 ms after the last look
    EXPECT_EQ(watch.changes(1000), temp.file("script.txt") + ", " + temp.prefix() + "shaders/glow.frag");
}

TEST_F(FileWatchTest, AFileAddedAfterTheStartIsTakenAsItIs) {
    FileWatch watch(temp.file("script.txt"));
    temp.write("shaders/new.vert", "void main() {}");
    EXPECT_EQ(watch.changes(300), "");
    touch("shaders/new.vert");
    EXPECT_EQ(watch.changes(600), temp.prefix() + "shaders/new.vert");
}

TEST_F(FileWatchTest, ASavedShaderSourceIsAnEditOfEveryProgramOfItsPairAndNoChange) {
    auto shaders = std::make_unique<ParameterGroup>();
    shaders->set("glow", "glow");
    shaders->set("halo", "glow");
    parameters.insert("shaders", std::move(shaders));
    temp.write("shaders/other.frag", "void main() {}");
    FileWatch watch(temp.file("script.txt"));
    EXPECT_TRUE(watch.editedShaders().empty());

    touch("shaders/glow.frag");
    const std::vector<FileWatch::ShaderEdit> edits = watch.editedShaders();
    ASSERT_EQ(edits.size(), 2u);
    for (const FileWatch::ShaderEdit& edit : edits) {
        EXPECT_EQ(edit.pair, "glow");
        EXPECT_EQ(edit.files, temp.prefix() + "shaders/glow.frag");
    }
    EXPECT_EQ(edits[0].name, "glow");
    EXPECT_EQ(edits[1].name, "halo");
    EXPECT_TRUE(watch.editedShaders().empty()); // once
    EXPECT_EQ(watch.changes(300), "");          // and not again as a change

    // A file of the folder that no pair of the script is made of stays a change.
    touch("shaders/other.frag");
    touch("shaders/glow.vert");
    EXPECT_EQ(watch.editedShaders().size(), 2u);
    EXPECT_EQ(watch.changes(600), temp.prefix() + "shaders/other.frag");
}

} // namespace
