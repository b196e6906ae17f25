/*
 * Checks loading phases against a script that has no block for them. The fixture publishes a
 * parameter set and a bar that draws nothing through program-wide pointers. The test then finds
 * its phase in resourceBlocks by block name and compares the return value, the printed text, the
 * message and the bar's count.
 */
#include <gtest/gtest.h>

#include <string>

#include "app/ProgramState.h"
#include "loading/LoadPhases.h"
#include "runtime/DemoState.h"
#include "script/ParameterGroup.h"
#include "stage/ProgressBar.h"
#include "support/ParamNames.h"
#include "support/StdoutCapture.h"

namespace {

struct MissingBlockCase {
    const char* block;
    const char* log;
};

class CountingBar : public ProgressBar {
public:
    void draw() override {}
};

// A script without the block: the phase logs its two lines, succeeds and loads nothing.
class MissingBlock : public ::testing::TestWithParam<MissingBlockCase> {
protected:
    void SetUp() override {
        resetProgramState();
        // Only an empty paths group goes in, so the set holds none of the blocks tested below.
        parameters.insert("paths", std::make_unique<ParameterGroup>());
        DemoState::shared.parameters = &parameters;
        ProgressBar::active = &bar;
    }
    // Runs before the fixture's members are destroyed, so the reset happens while parameters and
    // bar still exist.
    void TearDown() override { resetProgramState(); }

    ParameterGroupSet parameters;
    CountingBar bar;
};

TEST_P(MissingBlock, LogsOneLineAndLoadsNothing) {
    const ResourceBlock* entry = nullptr;
    for (const ResourceBlock& candidate : resourceBlocks)
        if (std::string(candidate.block) == GetParam().block)
            entry = &candidate;
    // Stops the test when the table lacks the name, because entry is dereferenced below.
    ASSERT_NE(entry, nullptr);
    // Starts non-empty, so a phase that cleared or wrote the message would show.
    std::string message = "untouched";
    CoutCapture log;
    EXPECT_TRUE(entry->load(message));
    EXPECT_EQ(log.text(), GetParam().log);
    EXPECT_EQ(message, "untouched");
    EXPECT_EQ(bar.count, 0);
}

INSTANTIATE_TEST_SUITE_P(
    Phases, MissingBlock,
    ::testing::Values(MissingBlockCase{"shaders", "[Loading Shaders]\nNo shaders to load\n"},
                      MissingBlockCase{"framebuffers",
                                       "[Creating FramebufferObjects]\nNo framebuffers to create\n"},
                      MissingBlockCase{"graphics", "[Loading Graphics]\nNo image data\n"},
                      MissingBlockCase{"binary", "[Loading Binary Data]\nNo binary data\n"},
                      MissingBlockCase{"objects", "[Loading 3D Objects]\nNo objects\n"},
                      MissingBlockCase{"animation", "[Loading Animation Data]\nNo animation data\n"}),
    [](const auto& info) { return caseName(info.index, info.param.block); });

} // namespace
