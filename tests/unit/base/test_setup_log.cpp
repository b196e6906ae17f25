// The set-up lines: written unless a Mute lives, nested mutes hold until the outermost ends, and a
// reset (a new run) unmutes.
#include <gtest/gtest.h>

#include <optional>

#include "base/SetupLog.h"
#include "support/StdoutCapture.h"

TEST(SetupLog, MutedWhileAMuteLives) {
    SetupLog::reset();
    CoutCapture log;
    SetupLog::out() << "Creating instance of FadeEffect" << std::endl;
    {
        SetupLog::Mute outer;
        {
            SetupLog::Mute inner;
            SetupLog::out() << "Buffer size = 1200" << std::endl;
        }
        EXPECT_TRUE(SetupLog::muted());
        SetupLog::out() << "[Timeline init]" << std::endl;
    }
    SetupLog::out() << "[Parsing timeline]" << std::endl;
    EXPECT_EQ(log.text(), "Creating instance of FadeEffect\n[Parsing timeline]\n");

    std::optional<SetupLog::Mute> left;
    left.emplace();
    SetupLog::reset();
    EXPECT_FALSE(SetupLog::muted());
    left.reset(); // a mute ended after the reset leaves the log unmuted
    EXPECT_FALSE(SetupLog::muted());
}
