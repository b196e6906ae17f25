// Measures how far the show's planned cuts and flashes land from the beat, on a capture made with
// --capture=DIR (frames and music.wav). Prints, per planned moment of the storyboard's "sync"
// lines and per flash, the offset in frames to the nearest kick (or bar). Exit status 0 when none
// is more than one frame off, 1 when one is or a kick of the grid is not in the audio, 2 on a
// usage error.
//   beat_sync STORYBOARD CAPTURE_DIR [--fps=N] [--start=mm:ss:mmm] [--beat=MS] [--last-kick=mm:ss:mmm]
//             [--min-rise=L] [--table=FILE]
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <string>

#include "BeatSync.h"
#include "assets/PngLoader.h"

namespace {

// Times are in milliseconds on the show's clock, not counted from the capture's first frame. These
// defaults hold unless an option replaces them, and they pass the range check in readOption.
struct Options {
    int fps = 60;
    long start = 0;
    long beat = 500;
    long lastKick = 167500;
    // A flash lifts the picture's mean luminance by at least this much (of 255) from one frame to
    // the next; more where the span's flashes are brighter (flashRise).
    double minRise = 6.0;
    std::string table;
};

// Matches by prefix, since rfind with position 0 can only find the name at the start of the
// argument, and stores the text after it. False means an unknown option or a value out of range.
bool readOption(const std::string& arg, Options& o) {
    auto value = [&](const char* name) { return arg.substr(std::string(name).size()); };
    if (arg.rfind("--fps=", 0) == 0)
        o.fps = std::atoi(value("--fps=").c_str());
    else if (arg.rfind("--start=", 0) == 0)
        o.start = framescan::parseTime(value("--start="));
    else if (arg.rfind("--beat=", 0) == 0)
        o.beat = std::atol(value("--beat=").c_str());
    else if (arg.rfind("--last-kick=", 0) == 0)
        o.lastKick = framescan::parseTime(value("--last-kick="));
    else if (arg.rfind("--min-rise=", 0) == 0)
        o.minRise = std::atof(value("--min-rise=").c_str());
    else if (arg.rfind("--table=", 0) == 0)
        o.table = value("--table=");
    else
        return false;
    // The checks also catch unreadable text: parseTime gives -1 for a bad time, and atoi, atol and
    // atof give 0 for a word. As the defaults pass, a failure here comes from the option just
    // read.
    return o.fps > 0 && o.start >= 0 && o.beat > 0 && o.lastKick >= 0 && o.minRise > 0.0;
}

// The division drops the fraction: with start 0 and 60 fps, frame 100 gives 1666 ms, so "00:01:666
// frame 100". The table in main cuts out the first 9 characters as the time, so the time must stay
// in front.
std::string frameText(int frame, const Options& o) {
    return framescan::timeText(o.start + static_cast<long>(frame) * 1000 / o.fps) + " frame " +
           std::to_string(frame);
}

// Gives "+2", "0" or "-1"; to_string supplies the minus sign itself.
std::string signedText(int n) {
    return (n > 0 ? "+" : "") + std::to_string(n);
}

} // namespace

int main(int argc, char** argv) {
    Options o;
    bool usable = argc >= 3;
    for (int i = 3; i < argc && usable; ++i)
        usable = readOption(argv[i], o);
    if (!usable) {
        std::cerr << "usage: beat_sync STORYBOARD CAPTURE_DIR [--fps=N] [--start=mm:ss:mmm] [--beat=MS]\n"
                     "                 [--last-kick=mm:ss:mmm] [--min-rise=L] [--table=FILE]\n";
        return 2;
    }
    framescan::Storyboard board;
    std::string error;
    if (!framescan::readStoryboardFile(argv[1], board, error)) {
        std::cerr << "beat_sync: " << error << "\n";
        return 2;
    }
    const std::string dir = argv[2];

    // The kicks: the grid from the first beat at or after the capture's start, each confirmed in
    // the music the capture wrote (which starts at the capture's start).
    std::unique_ptr<audio::Sound> music;
    std::string why;
    if (audio::decodeSoundFile(dir + "/music.wav", music, &why) != audio::Result::Ok) {
        std::cerr << "beat_sync: cannot read " << dir << "/music.wav: " << why << "\n";
        return 2;
    }
    // Rounds the start up to a multiple of the beat: 1200 with a beat of 500 gives 1699 / 500 *
    // 500 = 1500, while 1000 stays 1000.
    const long firstKick = (o.start + o.beat - 1) / o.beat * o.beat;
    const std::vector<beatsync::Kick> kicks =
        beatsync::confirmKicks(*music, o.start, firstKick, o.lastKick, o.beat);
    // One count for the whole run, and it decides the exit status. Until the kick summary is
    // printed it holds just the kicks without an onset, which that summary subtracts, so no other
    // check may add to it earlier.
    int failures = 0;
    double worstOnset = 0.0;
    for (const beatsync::Kick& kick : kicks) {
        // A kick without an onset counts as a failure but stays in the list, so it is still a
        // target for the cuts and flashes below.
        if (!kick.found()) {
            std::cout << "kick " << framescan::timeText(kick.ms) << ": no onset in the audio near it\n";
            ++failures;
            continue;
        }
        // Only reported: a found kick that lies away from the grid adds no failure.
        worstOnset = std::max(worstOnset, std::fabs(kick.onsetMs - static_cast<double>(kick.ms)));
    }
    std::cout << "kicks: " << kicks.size() << " on the " << o.beat << " ms grid to "
              << framescan::timeText(o.lastKick) << ", " << kicks.size() - static_cast<size_t>(failures)
              << " found in the audio, at most " << worstOnset << " ms from the grid\n";
    // The steps below need at least one kick: they look for the nearest and read kicks.front().
    if (kicks.empty()) {
        std::cerr << "beat_sync: no kick of the grid lies in the capture\n";
        return 2;
    }

    // A look's index is its frame number, from which its time is worked out. The first number that
    // does not load ends the capture, so frames after a gap in the numbering are not read.
    std::vector<beatsync::Look> looks;
    for (int index = 0;; ++index) {
        PngImage image;
        if (!loadPng(framescan::framePath(dir, index), image))
            break;
        // Skipping such a frame would move each later one to a wrong index and so to a wrong time,
        // hence the stop.
        if (!image.decoded) {
            std::cerr << "beat_sync: " << framescan::framePath(dir, index) << " cannot be decoded\n";
            return 2;
        }
        looks.push_back(beatsync::lookAt(image.pixels, image.width, image.height, image.bytesPerPixel));
    }
    if (looks.empty()) {
        std::cerr << "beat_sync: no frame-000000.png in " << dir << "\n";
        return 2;
    }
    // The first row has 0 for rise and change, as there is no frame before it to compare with.
    if (!o.table.empty()) {
        std::ofstream table(o.table);
        table << "frame\ttime\tmean\trise\tchange\n";
        for (size_t k = 0; k < looks.size(); ++k)
            table << k << "\t" << frameText(static_cast<int>(k), o).substr(0, 9) << "\t" << looks[k].mean
                  << "\t" << (k ? looks[k].mean - looks[k - 1].mean : 0.0) << "\t"
                  << (k ? beatsync::change(looks[k - 1], looks[k]) : 0.0) << "\n";
    }

    int moments = 0, flashCount = 0;
    for (const framescan::Sync& sync : board.syncs) {
        // Spans and kicks go through the same conversion to frames, so they can be compared as
        // frame numbers.
        const int from = beatsync::firstFrameAt(sync.start, o.start, o.fps);
        const int to = beatsync::firstFrameAt(sync.stop, o.start, o.fps);
        const std::string span = framescan::timeText(sync.start) + "-" + framescan::timeText(sync.stop);
        // A short capture can be checked against the full storyboard: moments that begin past its
        // last frame are neither counted nor failed.
        if (from >= static_cast<int>(looks.size()))
            continue; // after the capture
        if (sync.look != "flashes") {
            ++moments;
            // The other look here can only be "cut", because readStoryboard accepts no more than
            // peak, cut and flashes.
            const int frame = sync.look == "peak" ? beatsync::brightestFrame(looks, from, to)
                                                  : beatsync::largestChange(looks, from, to);
            // A negative number means that no frame was picked, so it must not reach nearestKick
            // or frameText.
            if (frame < 0) {
                ++failures;
                std::cout << span << "  " << sync.what << ": no frame to measure  OFF THE BEAT\n";
                continue;
            }
            const beatsync::Offset off = beatsync::nearestKick(kicks, frame, o.start, o.fps, sync.onBar);
            // Offsets of -1, 0 and +1 pass and 2 fails. At 60 fps one frame is about 16.7 ms.
            const bool bad = std::abs(off.frames) > 1;
            failures += bad ? 1 : 0;
            std::cout << span << "  " << sync.what << ": " << (sync.look == "peak" ? "brightest" : "cut")
                      << " at " << frameText(frame, o) << ", "
                      << (sync.onBar ? "bar " + std::to_string(off.bar) : "kick") << " at "
                      << framescan::timeText(off.kickMs) << ", offset " << signedText(off.frames)
                      << (bad ? "  OFF THE BEAT" : "") << "\n";
            continue;
        }
        // Counts the kicks that should flash, or just those that start a bar when the line says
        // so. With a 500 ms beat, a span from 10 s to 12 s expects four: 10.0, 10.5, 11.0 and
        // 11.5. The kick at 12.0 falls on the excluded stop.
        size_t due = 0;
        for (size_t i = 0; i < kicks.size(); ++i) {
            const int kickFrame = beatsync::firstFrameAt(kicks[i].ms, o.start, o.fps);
            due += kickFrame >= from && kickFrame < to && (!sync.onBar || kicks[i].barStart) ? 1 : 0;
        }
        // The threshold is worked out for each span, from the number of flashes due and
        // --min-rise, and the same value then picks the flashes.
        const double rise = beatsync::flashRise(looks, from, to, due, o.minRise);
        const std::vector<int> flashes = beatsync::flashFrames(looks, from, to, rise);
        std::cout << span << "  " << sync.what << ": " << flashes.size() << " flashes for " << due
                  << " kicks (a flash lifts the mean luminance by " << static_cast<int>(rise)
                  << " or more)\n";
        // Every kick of the span (its stop excluded) flashes, within a frame.
        std::vector<int> perKick(kicks.size(), 0);
        // Checks from flash to kick; the loop after it checks from kick to flash. A flash that is
        // too far off can therefore count twice, once for itself and once for the kick left
        // without one.
        for (int frame : flashes) {
            ++flashCount;
            const beatsync::Offset off = beatsync::nearestKick(kicks, frame, o.start, o.fps, sync.onBar);
            const bool bad = std::abs(off.frames) > 1;
            // Turns the kick's time into its index: with a first kick at 1500 and a beat of 500,
            // 3000 gives 3. This relies on the list holding one entry per beat, in order and
            // without gaps.
            if (!bad)
                ++perKick[static_cast<size_t>((off.kickMs - kicks.front().ms) / o.beat)];
            failures += bad ? 1 : 0;
            std::cout << "  " << frameText(frame, o) << "  kick " << framescan::timeText(off.kickMs)
                      << "  offset " << signedText(off.frames) << (bad ? "  OFF THE BEAT" : "") << "\n";
        }
        // The filter must stay the same as the one that counts the kicks due, or the printed
        // number and the failures would disagree.
        for (size_t i = 0; i < kicks.size(); ++i) {
            const int kickFrame = beatsync::firstFrameAt(kicks[i].ms, o.start, o.fps);
            if (kickFrame < from || kickFrame >= to || (sync.onBar && !kicks[i].barStart))
                continue;
            // Both 0 and 2 fail: a kick may neither miss its flash nor get a second one.
            if (perKick[i] != 1) {
                ++failures;
                std::cout << "  kick " << framescan::timeText(kicks[i].ms) << ": " << perKick[i]
                          << " flashes within a frame of it  OFF THE BEAT\n";
            }
        }
    }
    std::cout << "beat_sync: " << looks.size() << " frames, " << moments << " planned cuts, " << flashCount
              << " flashes; " << failures << " off the beat by more than one frame or missing\n";
    return failures == 0 ? 0 : 1;
}
