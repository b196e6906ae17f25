#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>

#include "capture/CaptureProgress.h"

TEST(CaptureProgressTest, ReportTellsFramePercentRateAndTimeLeft) {
    std::ostringstream out;
    CaptureProgress progress(out, false, 10740);
    EXPECT_EQ(progress.text(2685, 100.0), "Capture: frame 2685 of 10740 (25.0 %), 26.9 frames/s, 5:00 left");
    EXPECT_EQ(progress.text(10740, 400.0),
              "Capture: frame 10740 of 10740 (100.0 %), 26.9 frames/s, 0:00 left");
    EXPECT_EQ(progress.text(0, 0.0), "Capture: frame 0 of 10740 (0.0 %), 0.0 frames/s, ? left");
    CaptureProgress unknown(out, false, 0);
    EXPECT_EQ(unknown.text(50, 2.0), "Capture: frame 50, 25.0 frames/s");
}

// Into a log: a new line at the first frame and then every five seconds, one at the end.
// On a terminal: one line rewritten in place, ended once.
TEST(CaptureProgressTest, LogGetsALineEveryFewSecondsATerminalOneLineInPlace) {
    struct Case {
        bool terminal;
        int lines;   // newlines written
        int returns; // carriage returns written
    };
    for (const Case& c : {Case{false, 3, 0}, Case{true, 1, 41}}) {
        SCOPED_TRACE(c.terminal ? "terminal" : "log");
        std::ostringstream out;
        CaptureProgress progress(out, c.terminal, 1000);
        for (int frame = 1; frame <= 640; ++frame)
            progress.frameDone(frame, frame / 64.0); // ten seconds at 64 frames/s
        progress.finish(10.0);
        const std::string text = out.str();
        EXPECT_EQ(static_cast<int>(std::count(text.begin(), text.end(), '\n')), c.lines) << text;
        EXPECT_EQ(static_cast<int>(std::count(text.begin(), text.end(), '\r')), c.returns);
        EXPECT_NE(text.find("frame 640 of 1000 (64.0 %), 64.0 frames/s, 0:06 left"), std::string::npos)
            << text;
    }
}
