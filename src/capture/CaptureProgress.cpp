/*
 * Writes capture progress to a stream, limited by the caller's clock. frameDone remembers every
 * frame but prints only once the interval has passed; finish prints the remembered frame again, so
 * figures held back still appear.
 */
#include "capture/CaptureProgress.h"

#include <cstdio>

namespace {
// How often a report is written: in place on a terminal, as a new line elsewhere.
constexpr double terminalInterval = 0.25;
constexpr double lineInterval = 5.0;

std::string minutesAndSeconds(double seconds) {
    // Rounded before the split: 59.6 becomes 60 and prints "1:00", not "0:60".
    const int whole = seconds < 0.0 ? 0 : static_cast<int>(seconds + 0.5);
    char text[32];
    std::snprintf(text, sizeof text, "%d:%02d", whole / 60, whole % 60);
    return text;
}
} // namespace

CaptureProgress::CaptureProgress(std::ostream& stream, bool isTerminal, int totalFrames)
    : out(stream), terminal(isTerminal), total(totalFrames) {}

std::string CaptureProgress::text(int written, double seconds) const {
    const double rate = seconds > 0.0 ? written / seconds : 0.0;
    char line[160];
    if (total > 0) {
        const double percent = 100.0 * written / total;
        // 300 of 900 frames in 10 s is 30 frames/s, so 600 more take "0:20"; without a rate the
        // division is skipped.
        const std::string left = rate > 0.0 ? minutesAndSeconds((total - written) / rate) : std::string("?");
        std::snprintf(line, sizeof line, "Capture: frame %d of %d (%.1f %%), %.1f frames/s, %s left", written,
                      total, percent, rate, left.c_str());
    } else {
        std::snprintf(line, sizeof line, "Capture: frame %d, %.1f frames/s", written, rate);
    }
    return line;
}

void CaptureProgress::frameDone(int written, double seconds) {
    lastWritten = written;
    const double interval = terminal ? terminalInterval : lineInterval;
    // The first frame reports whatever its time, as nothing is shown yet.
    if (shown && seconds - lastReport < interval)
        return;
    lastReport = seconds;
    shown = true;
    // The erase code clears the tail of a longer line before it.
    if (terminal)
        out << '\r' << text(written, seconds) << "\033[K" << std::flush;
    else
        out << text(written, seconds) << std::endl;
}

void CaptureProgress::finish(double seconds) {
    if (!shown)
        return;
    if (terminal)
        out << '\r' << text(lastWritten, seconds) << "\033[K" << std::endl;
    else
        out << text(lastWritten, seconds) << std::endl;
    // A second finish then prints nothing.
    shown = false;
}
