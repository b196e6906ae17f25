#pragma once
// The progress of an offline capture: frame n of N, percent, frames per second and the time left.
// On a terminal one line is rewritten in place a few times a second; into a file or a pipe a new
// line is written every few seconds, so that a log stays readable.
#include <ostream>
#include <string>

class CaptureProgress {
public:
    // `totalFrames` 0 or less leaves the count and the time left out.
    CaptureProgress(std::ostream& out, bool terminal, int totalFrames);

    // Frame `written` (counted from 1) is finished `seconds` after the capture began.
    void frameDone(int written, double seconds);
    // Ends the in-place line with a newline, showing the last figures.
    void finish(double seconds);

    // The text of one report, without line ending.
    std::string text(int written, double seconds) const;

private:
    std::ostream& out;
    bool terminal;
    int total;
    int lastWritten = 0;
    double lastReport = 0.0;
    bool shown = false;
};
