// Lists every frame of a capture that is entirely black or one flat colour outside the fades the
// storyboard plans. Exit status 0 when there is none, 1 when there are, 2 on a usage error.
//   scan_frames STORYBOARD CAPTURE_DIR [--fps=N] [--start=mm:ss:mmm]
#include <cstdio>
#include <fstream>
#include <iostream>
#include <string>

#include "FrameScan.h"
#include "assets/PngLoader.h"

// Loads frames by rising index from 0 until one fails to load, so a gap in the numbering ends the
// scan. A flat frame is sorted by its time into planned fade or broken, and the broken count
// decides the exit status.
int main(int argc, char** argv) {
    if (argc < 3) {
        std::cerr << "usage: scan_frames STORYBOARD CAPTURE_DIR [--fps=N] [--start=mm:ss:mmm]\n";
        return 2;
    }
    int fps = 4;
    long start = 0;
    for (int i = 3; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg.rfind("--fps=", 0) == 0)
            fps = std::atoi(arg.c_str() + 6);
        else if (arg.rfind("--start=", 0) == 0)
            start = framescan::parseTime(arg.substr(8));
        else
            fps = 0;
    }
    // atoi gives 0 for text that is not a number, so such a rate stops here too, before fps serves
    // as a divisor.
    if (fps <= 0 || start < 0) {
        std::cerr << "scan_frames: bad option\n";
        return 2;
    }
    framescan::Storyboard board;
    std::string error;
    if (!framescan::readStoryboardFile(argv[1], board, error)) {
        std::cerr << "scan_frames: " << error << "\n";
        return 2;
    }

    const std::string dir = argv[2];
    int frames = 0, flatInFades = 0, broken = 0;
    for (int index = 0;; ++index) {
        PngImage image;
        if (!loadPng(framescan::framePath(dir, index), image))
            break;
        ++frames;
        // Multiplying before dividing keeps rounding from piling up: at 3 fps frame 30 lands on
        // 10000 ms, where 30 steps of 333 would give 9990.
        const long time = start + static_cast<long>(index) * 1000 / fps;
        // A file that loads but does not decode counts as broken and the scan goes on, whereas a
        // failed load ends it.
        if (!image.decoded) {
            std::cout << framescan::timeText(time) << "  frame " << index << "  cannot be decoded\n";
            ++broken;
            continue;
        }
        const framescan::Flatness f =
            framescan::measure(image.pixels, image.width, image.height, image.bytesPerPixel);
        if (!f.flat)
            continue;
        if (framescan::inPlannedFade(board, time)) {
            ++flatInFades;
            continue;
        }
        ++broken;
        // The share is cut to one decimal, not rounded, so 0.9996 prints as 99.9 and not as 100.
        std::cout << framescan::timeText(time) << "  frame " << index << "  "
                  << (framescan::isBlack(f) ? "black" : "flat colour") << " (" << f.colour[0] << ", "
                  << f.colour[1] << ", " << f.colour[2] << ") over "
                  << static_cast<int>(f.share * 1000) / 10.0 << " %\n";
    }
    // Without this check an empty folder would end with status 0, as if every frame had passed.
    if (frames == 0) {
        std::cerr << "scan_frames: no frame-000000.png in " << dir << "\n";
        return 2;
    }
    std::cout << "scan_frames: " << frames << " frames, " << flatInFades << " flat inside planned fades, "
              << broken << " flat or broken outside them\n";
    return broken == 0 ? 0 : 1;
}
