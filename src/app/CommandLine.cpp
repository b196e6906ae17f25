/*
 * Turns the program's arguments into a CommandLine, or into one error message, and builds the help
 * text. Arguments are read from left to right, each split at its first '=' and its value checked
 * on the spot. Rules between options are tested after the last argument, so the order of options
 * does not matter to them, and the defaults that follow from other options are applied at the very
 * end. The first error ends the work with false and leaves the result partly filled, so callers
 * should use it only after true.
 */
#include "app/CommandLine.h"

#include "base/TextUtils.h"
#include "base/Timestamp.h"
#include "rehearsal/RehearsalKeys.h"
#include "stage/Screen.h"

namespace {

// The longest numbers the options take, in digits: a window side up to 99999, a frame rate up to 9999.
constexpr size_t sizeDigits = 5;
constexpr size_t fpsDigits = 4;

// "WxH" with two positive integers.
bool parseSize(const std::string& text, int& width, int& height) {
    // Splits at the first lower-case x, so "1280X720" is refused, and in "1x2x3" the second part
    // is "2x3", which is not an integer.
    size_t x = text.find('x');
    if (x == std::string::npos)
        return false;
    std::string w = text.substr(0, x), h = text.substr(x + 1);
    // The emptiness tests come first because w[0] and h[0] are read later in the condition. The
    // length test precedes toInt, as five digits fit an int with room to spare.
    if (w.empty() || h.empty() || w.size() > sizeDigits || h.size() > sizeDigits || w[0] == '-' ||
        h[0] == '-' || !isInteger(w) || !isInteger(h))
        return false;
    // Both outputs are written before the last test: "0x720" returns false but leaves 0 and 720
    // behind.
    width = toInt(w);
    height = toInt(h);
    return width > 0 && height > 0;
}

// A valid "mm:ss:mmm" that is not negative.
bool parseTime(const std::string& text, std::string& out) {
    // Each part is tested as well as the total, so a negative part is refused even where the other
    // parts outweigh it.
    Timestamp stamp(text);
    if (!stamp.valid || stamp.minutes < 0 || stamp.seconds < 0 || stamp.milliseconds < 0 ||
        stamp.totalMilliseconds < 0)
        return false;
    // Keeps the text rather than the number; parseCommandLine builds a Timestamp from it again to
    // compare start and stop. On failure `out` is left alone.
    out = text;
    return true;
}

} // namespace

// The name alone decides: "show.mkv" is a video, while "frames" is taken as a folder. The test for
// even sides depends on this.
bool CommandLine::captureToVideo() const {
    return endsWith(capture, ".mp4") || endsWith(capture, ".mkv") || endsWith(capture, ".webm");
}

// Options that are not given keep the values `result` came in with. A repeated option overwrites
// the earlier one, whereas a second script is an error.
bool parseCommandLine(int argc, const char* const* argv, CommandLine& result, std::string& error) {
    bool haveScript = false;
    for (int i = 1; i < argc; ++i) {
        // A null entry is read as an empty string, which does not start with "--" and so counts as
        // the script name.
        std::string arg = argv[i] ? argv[i] : "";
        std::string value;
        // Only the first '=' splits, so "--capture=a=b" has the value "a=b".
        size_t eq = arg.find('=');
        std::string name = eq == std::string::npos ? arg : arg.substr(0, eq);
        // Kept apart from an empty value: "--window" is accepted without a size, while "--window="
        // has a value that parseSize refuses.
        bool hasValue = eq != std::string::npos;
        if (hasValue)
            value = arg.substr(eq + 1);

        // Tests the whole argument rather than `name`, so a script whose file name contains '=' is
        // kept in one piece. An argument with a single dash also lands here as a script name.
        if (!startsWith(arg, "--")) {
            // A flag of its own, since an empty script name could not be told from no script at
            // all.
            if (haveScript) {
                error = "more than one script given: '" + result.script + "' and '" + arg + "'";
                return false;
            }
            result.script = arg;
            haveScript = true;
        } else if (name == "--window" || name == "--fullscreen") {
            // Both options share one width and height. Giving both is refused after the loop,
            // whatever their order.
            bool& flag = name == "--window" ? result.window : result.fullscreen;
            flag = true;
            if (hasValue && !parseSize(value, result.width, result.height)) {
                error = "cannot read the screen size '" + value + "' of " + name +
                        " (expected WxH, e.g. 1280x720, each side a whole number from 1 to 99999)";
                return false;
            }
        } else if (name == "--check" && !hasValue) {
            result.check = true;
        } else if (name == "--start" || name == "--stop") {
            std::string& out = name == "--start" ? result.start : result.stop;
            if (!hasValue || !parseTime(value, out)) {
                error =
                    "cannot read the time '" + value + "' of " + name + " (expected mm:ss:mmm, not negative)";
                return false;
            }
        } else if (name == "--capture") {
            if (!hasValue || value.empty()) {
                error = "--capture needs a folder or a video file name (--capture=DIR or --capture=FILE.mp4)";
                return false;
            }
            result.capture = value;
        } else if (name == "--fps") {
            // The length is limited before toInt runs, which also sets the upper bound of 9999;
            // the last test turns away 0.
            if (!hasValue || value.empty() || value.size() > fpsDigits || value[0] == '-' ||
                !isInteger(value) || toInt(value) < 1) {
                error = "cannot read the frame rate '" + value +
                        "' of --fps (expected a whole number from 1 to 9999)";
                return false;
            }
            result.fps = toInt(value);
        } else if (name == "--timeline") {
            // Only an .svg name, so that a slip cannot overwrite a script or a picture.
            if (!hasValue || value.size() <= 4 || !endsWith(value, ".svg")) {
                // A bare ".svg" ends up here too: its four characters are all ending and no name.
                error = "--timeline needs a file name ending in .svg (--timeline=FILE.svg)";
                return false;
            }
            result.timeline = value;
        } else if (name == "--scale") {
            // The number is read only to validate the text and is then dropped; the result carries
            // the setting as a string.
            float scale = 1.0f;
            bool automatic = false;
            if (!hasValue || value.size() > 16 || !Screen::readScaleSetting(value, scale, automatic)) {
                error = "cannot read the scale '" + value +
                        "' of --scale (expected auto or a number above 0 and at most 1, e.g. 0.5)";
                return false;
            }
            // Stores one fixed spelling for the automatic mode, which the capture rule below
            // compares against.
            result.scale = automatic ? "auto" : value;
        } else if (name == "--rehearse" && !hasValue) {
            result.rehearse = true;
        } else if (name == "--profile" && !hasValue) {
            result.profile = true;
        } else if (name == "--help" && !hasValue) {
            result.help = true;
        } else if (name == "--version" && !hasValue) {
            result.version = true;
        } else {
            // Switches that take no value also arrive here when given one, as in "--check=1".
            error = "unknown option '" + arg + "'";
            return false;
        }
    }
    if (result.window && result.fullscreen) {
        error = "--window and --fullscreen exclude each other";
        return false;
    }
    // Compared only when both are given, since the script's own times are not known here. Equal
    // times are refused as well: 01:00:000 against 00:59:500 is 60000 >= 59500, an error.
    if (!result.start.empty() && !result.stop.empty() &&
        Timestamp(result.start).totalMilliseconds >= Timestamp(result.stop).totalMilliseconds) {
        error = "the start " + result.start + " is not before the stop " + result.stop;
        return false;
    }
    // When both --check and --timeline are present, the message names --check. Those two may be
    // combined with each other.
    if (result.profile && (result.check || !result.timeline.empty())) {
        error = std::string("--profile and ") + (result.check ? "--check" : "--timeline") +
                " exclude each other (nothing is drawn)";
        return false;
    }
    if (result.check && !result.capture.empty()) {
        error = "--check and --capture exclude each other";
        return false;
    }
    if (!result.timeline.empty() && (result.rehearse || !result.capture.empty())) {
        error = std::string("--timeline and ") + (result.rehearse ? "--rehearse" : "--capture") +
                " exclude each other";
        return false;
    }
    if (result.rehearse && (result.check || !result.capture.empty())) {
        error =
            std::string("--rehearse and ") + (result.check ? "--check" : "--capture") + " exclude each other";
        return false;
    }
    // Known before anything loads: the video's pixel format needs even sides.
    if (result.captureToVideo() && (result.width % 2 != 0 || result.height % 2 != 0)) {
        // The suggested size rounds odd sides up and keeps even ones: 1279x720 gives 1279 + 1 and
        // 720 + 0, so 1280x720. A size from the script's screen block is not looked at here.
        error = "a video capture needs a window of even sides, not " + intToString(result.width) + "x" +
                intToString(result.height) + " (e.g. " + intToString(result.width + result.width % 2) + "x" +
                intToString(result.height + result.height % 2) + ")";
        return false;
    }
    if (result.scale == "auto" && !result.capture.empty()) {
        error = "--scale=auto adapts live play to the machine; a capture draws every frame at one scale "
                "(give a number, or no --scale for full size)";
        return false;
    }
    // Runs after the test that --window and --fullscreen exclude each other, so this implied
    // window cannot trigger that error. An explicit --fullscreen is kept.
    if (result.rehearse && !result.fullscreen)
        result.window = true;
    // Rendering offline needs no launcher: a capture plays in a window unless told otherwise.
    if (!result.capture.empty() && !result.fullscreen)
        result.window = true;
    return true;
}

namespace {

// The keys of --rehearse, one a line under the option.
std::string rehearsalKeyLines() {
    std::string lines;
    // Pads each key to 11 columns so the actions line up: a key of 5 characters is followed by 6
    // spaces. Longer keys get one space; without the size test, the unsigned subtraction would
    // wrap to a huge count.
    for (const auto& [key, action] : rehearsalKeyHelp())
        lines += "                         " + key + std::string(key.size() < 11 ? 11 - key.size() : 1, ' ') +
                 action + "\n";
    return lines;
}

} // namespace

// The limits 99999 and 9999 are typed out here and in the error messages, so they must change
// together with sizeDigits and fpsDigits. The rehearsal keys come from rehearsalKeyHelp() and
// follow it by themselves.
std::string usageText() {
    return "Usage: showcore [SCRIPT] [OPTIONS]\n"
           "\n"
           "Plays the demo script SCRIPT: a name with a folder, such as resources/scripts/mini.txt, as\n"
           "given when that file exists, any other name from resources/scripts/ (default\n"
           "demoscript.txt).\n"
           "\n"
           "Options:\n"
           "  --window[=WxH]       skip the launcher and play in a window (WxH, or the script's screen "
           "block);\n"
           "                       each side from 1 to 99999\n"
           "  --fullscreen[=WxH]   skip the launcher and play full screen\n"
           "  --check              parse the script, definitions and timeline and check that every named\n"
           "                       file opens; no window. Exit 0 when clean, 1 otherwise\n"
           "  --start=mm:ss:mmm    start at this time (replaces the system block's start); with --stop,\n"
           "                       the start must lie before the stop\n"
           "  --stop=mm:ss:mmm     stop at this time (replaces the system block's stop)\n"
           "  --capture=DIR        render offline into DIR/frame-000000.png ... and DIR/music.wav\n"
           "  --capture=FILE.mp4   render offline into a video file (also .mkv, .webm) through ffmpeg\n"
           "  --fps=N              frames per second of a capture (default 60, 1 to 9999)\n"
           "                       (a capture reports its progress on standard error)\n"
           "  --scale=F|auto       draw the show at F (above 0, at most 1) of the window's size and scale\n"
           "                       it up, or adapt the scale live to hold the frame rate (auto);\n"
           "                       replaces the screen block's scale. Captures draw at 1 without it\n"
           "  --rehearse           play in a window with these keys:\n" +
           rehearsalKeyLines() +
           "  --profile            time every effect's draw and the engine's own steps (each finished\n"
           "                       before the next, so the show runs slower) and print a table per\n"
           "                       checkpoint span at the end: median, 99th percentile, share\n"
           "  --timeline=FILE.svg  check as --check does, then draw the timeline beside the music's\n"
           "                       waveform into FILE.svg; no window\n"
           "  --help               show this text\n"
           "  --version            show the version\n"
           "\n"
           "Exit status: 0 when the show ran, 1 when start-up failed, 2 for a bad command line,\n"
           "130 when ended by SIGINT (Ctrl-C), 143 when ended by SIGTERM (after the normal shutdown;\n"
           "a capture keeps the frames and music rendered so far).\n";
}
