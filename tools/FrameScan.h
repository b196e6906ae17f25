#pragma once
// Finds captured frames that show one flat colour (a blank or broken picture), and reads the list
// of scenes and planned fades that the show's tools share.
#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <istream>
#include <sstream>
#include <string>
#include <vector>

namespace framescan {

struct Flatness {
    bool flat = false;
    // The dominant colour (mean of the pixels near it) and the share of pixels near it.
    std::array<int, 3> colour{0, 0, 0};
    double share = 0.0;
};

// Pixels are `channels` bytes each (3 or 4; alpha is ignored). A frame counts as flat when at
// least `minShare` of its pixels lie within `tolerance` of one colour in every channel: a spectrum
// graph or a few stray pixels on an empty screen do not make it a picture.
inline Flatness measure(const std::vector<uint8_t>& pixels, int width, int height, int channels,
                        double minShare = 0.995, int tolerance = 12) {
    Flatness result;
    const size_t count = static_cast<size_t>(width) * static_cast<size_t>(height);
    if (count == 0 || channels < 3 || pixels.size() < count * static_cast<size_t>(channels))
        return result;
    // The fullest cell of a coarse colour histogram (8 levels per cell) names the candidate.
    std::vector<uint32_t> cells(32 * 32 * 32, 0);
    auto cellOf = [&](size_t i) {
        const uint8_t* p = &pixels[i * static_cast<size_t>(channels)];
        return (static_cast<size_t>(p[0] >> 3) << 10) | (static_cast<size_t>(p[1] >> 3) << 5) |
               static_cast<size_t>(p[2] >> 3);
    };
    for (size_t i = 0; i < count; ++i)
        ++cells[cellOf(i)];
    const size_t best = static_cast<size_t>(std::max_element(cells.begin(), cells.end()) - cells.begin());
    const std::array<int, 3> centre{static_cast<int>((best >> 10) & 31) * 8 + 4,
                                    static_cast<int>((best >> 5) & 31) * 8 + 4,
                                    static_cast<int>(best & 31) * 8 + 4};
    size_t near = 0;
    std::array<uint64_t, 3> sum{0, 0, 0};
    for (size_t i = 0; i < count; ++i) {
        const uint8_t* p = &pixels[i * static_cast<size_t>(channels)];
        bool inside = true;
        for (int c = 0; c < 3; ++c)
            inside = inside && std::abs(static_cast<int>(p[c]) - centre[static_cast<size_t>(c)]) <= tolerance;
        if (!inside)
            continue;
        ++near;
        for (size_t c = 0; c < 3; ++c)
            sum[c] += p[c];
    }
    result.share = static_cast<double>(near) / static_cast<double>(count);
    if (near > 0)
        for (size_t c = 0; c < 3; ++c)
            result.colour[c] = static_cast<int>(sum[c] / near);
    result.flat = result.share >= minShare;
    return result;
}

inline bool isBlack(const Flatness& f) {
    return f.colour[0] < 8 && f.colour[1] < 8 && f.colour[2] < 8;
}

// "mm:ss:mmm" to milliseconds; -1 when the text is not a time.
inline long parseTime(const std::string& text) {
    int m = 0, s = 0, ms = 0;
    char a = 0, b = 0;
    std::istringstream in(text);
    if (!(in >> m >> a >> s >> b >> ms) || a != ':' || b != ':')
        return -1;
    return (static_cast<long>(m) * 60 + s) * 1000 + ms;
}

inline std::string timeText(long ms) {
    char text[32];
    std::snprintf(text, sizeof text, "%02ld:%02ld:%03ld", ms / 60000, (ms / 1000) % 60, ms % 1000);
    return text;
}

struct Scene {
    long start = 0, stop = 0, still = 0;
    std::string name, classes, music;
};

struct Span {
    long start = 0, stop = 0;
    std::string what;
};

// A moment the show puts on the beat: in [start, stop] the brightest frame ("peak", a white cut),
// the largest change of the picture ("cut") or every flash ("flashes") lands on a kick, or on
// the first kick of a bar ("bar").
struct Sync {
    long start = 0, stop = 0;
    bool onBar = false;
    std::string look, what;
};

struct Storyboard {
    std::vector<Scene> scenes;
    std::vector<Span> fades;
    std::vector<Sync> syncs;
    std::string error; // the first line that could not be read
};

inline std::string trimmed(const std::string& text) {
    const size_t first = text.find_first_not_of(" \t");
    if (first == std::string::npos)
        return std::string();
    return text.substr(first, text.find_last_not_of(" \t\r") - first + 1);
}

// Lines:  scene START STOP STILL NAME | CLASSES | MUSIC
//         fade START STOP WHAT        (a span where a flat picture is planned)
//         sync START STOP bar|kick peak|cut|flashes WHAT
// '#' starts a comment line.
inline Storyboard readStoryboard(std::istream& in) {
    Storyboard board;
    std::string line;
    int number = 0;
    while (std::getline(in, line)) {
        ++number;
        line = trimmed(line);
        if (line.empty() || line[0] == '#')
            continue;
        std::istringstream words(line);
        std::string kind, start, stop;
        words >> kind >> start >> stop;
        const long from = parseTime(start), to = parseTime(stop);
        bool ok = from >= 0 && to >= from;
        if (ok && kind == "scene") {
            std::string still, rest;
            words >> still;
            std::getline(words, rest);
            Scene scene;
            scene.start = from;
            scene.stop = to;
            scene.still = parseTime(still);
            std::vector<std::string> parts;
            std::istringstream fields(rest);
            for (std::string part; std::getline(fields, part, '|');)
                parts.push_back(trimmed(part));
            ok = scene.still >= from && scene.still < to && parts.size() == 3 && !parts[0].empty();
            if (ok) {
                scene.name = parts[0];
                scene.classes = parts[1];
                scene.music = parts[2];
                board.scenes.push_back(scene);
            }
        } else if (ok && kind == "fade") {
            std::string what;
            std::getline(words, what);
            board.fades.push_back(Span{from, to, trimmed(what)});
        } else if (ok && kind == "sync") {
            Sync sync;
            std::string on, what;
            words >> on >> sync.look;
            std::getline(words, what);
            sync.start = from;
            sync.stop = to;
            sync.onBar = on == "bar";
            sync.what = trimmed(what);
            ok = (on == "bar" || on == "kick") &&
                 (sync.look == "peak" || sync.look == "cut" || sync.look == "flashes");
            if (ok)
                board.syncs.push_back(sync);
        } else {
            ok = false;
        }
        if (!ok && board.error.empty())
            board.error = "line " + std::to_string(number) + ": " + line;
    }
    return board;
}

// Reads a storyboard file. False, with the file and the reason in `error`, when it cannot be
// opened or a line cannot be read.
inline bool readStoryboardFile(const std::string& path, Storyboard& board, std::string& error) {
    std::ifstream file(path);
    if (!file) {
        error = "cannot read " + path;
        return false;
    }
    board = readStoryboard(file);
    if (!board.error.empty()) {
        error = path + " " + board.error;
        return false;
    }
    return true;
}

// The file of frame `index` in a capture folder (--capture=DIR).
inline std::string framePath(const std::string& dir, int index) {
    char name[32];
    std::snprintf(name, sizeof name, "/frame-%06d.png", index);
    return dir + name;
}

inline bool inPlannedFade(const Storyboard& board, long time) {
    for (const Span& fade : board.fades)
        if (time >= fade.start && time <= fade.stop)
            return true;
    return false;
}

} // namespace framescan
