#pragma once
// How far the show's cuts and flashes land from the beat: the kicks of the track (its known grid,
// each kick confirmed in the decoded audio), the cuts and flashes of captured frames (jumps of
// their luminance), and the storyboard's planned moments measured against the nearest kick or bar.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "FrameScan.h"
#include "audio/Sound.h"

namespace beatsync {

// --- the music -----------------------------------------------------------------------------

struct Kick {
    long ms = 0;           // its time on the grid (demo time)
    double onsetMs = -1.0; // where the audio's onset was found; -1 when it was not
    int bar = 1;           // 1-based bar of the track it falls in
    bool barStart = false; // the first beat of its bar
    bool found() const { return onsetMs >= 0.0; }
};

// The energy of the low band (a one-pole low pass near 150 Hz of the mono mix) in 1 ms steps.
inline std::vector<double> lowBandEnergy(const audio::Sound& sound) {
    const int rate = sound.sampleRate();
    const int channels = sound.channels();
    const double a = 1.0 - std::exp(-2.0 * 3.14159265358979 * 150.0 / rate);
    std::vector<double> energy(static_cast<size_t>(sound.frames() * 1000 / static_cast<uint64_t>(rate)) + 1,
                               0.0);
    double low = 0.0;
    const float* samples = sound.data();
    for (uint64_t i = 0; i < sound.frames(); ++i) {
        double mono = 0.0;
        for (int c = 0; c < channels; ++c)
            mono += samples[i * static_cast<uint64_t>(channels) + static_cast<uint64_t>(c)];
        low += a * (mono / channels - low);
        energy[static_cast<size_t>(i * 1000 / static_cast<uint64_t>(rate))] += low * low;
    }
    return energy;
}

// The kicks of a grid (every beatMs from firstMs to lastMs, bars of beatsPerBar beats from 0), in
// a sound whose first sample plays at audioStartMs; each looked for in the audio within
// toleranceMs of its time: the 1 ms step after which the low band's energy over the next 5 ms
// stands at least 6 dB over the 5 ms before, the strongest such rise near the grid time.
inline std::vector<Kick> confirmKicks(const audio::Sound& sound, long audioStartMs, long firstMs, long lastMs,
                                      long beatMs, int beatsPerBar = 4, long toleranceMs = 10) {
    const std::vector<double> energy = lowBandEnergy(sound);
    const long count = static_cast<long>(energy.size());
    auto sum = [&](long from, long to) {
        double s = 1e-12;
        for (long i = std::max(0L, from); i < std::min(count, to); ++i)
            s += energy[static_cast<size_t>(i)];
        return s;
    };
    // Silence before a faint sound is a large rise too: an onset must also reach the loudest
    // 5 ms of the track within 24 dB.
    double loudest = 0.0;
    for (long at = 0; at < count; ++at)
        loudest = std::max(loudest, sum(at, at + 5));
    const double quietest = loudest * std::pow(10.0, -2.4);
    std::vector<Kick> kicks;
    for (long ms = firstMs; beatMs > 0 && ms <= lastMs; ms += beatMs) {
        Kick kick;
        kick.ms = ms;
        kick.bar = static_cast<int>(ms / (beatMs * beatsPerBar)) + 1;
        kick.barStart = ms % (beatMs * beatsPerBar) == 0;
        double best = 6.0;
        for (long at = ms - audioStartMs - toleranceMs; at <= ms - audioStartMs + toleranceMs; ++at) {
            if (at < 0 || at >= count || sum(at, at + 5) < quietest)
                continue;
            const double rise = 10.0 * std::log10(sum(at, at + 5) / sum(at - 5, at));
            if (rise > best) {
                best = rise;
                kick.onsetMs = static_cast<double>(at + audioStartMs);
            }
        }
        kicks.push_back(kick);
    }
    return kicks;
}

// --- the frames ----------------------------------------------------------------------------

// A frame's luminance: its mean and the mean of each cell of a coarse grid (0..255).
struct Look {
    double mean = 0.0;
    std::vector<float> cells;
};

inline Look lookAt(const std::vector<uint8_t>& pixels, int width, int height, int channels, int cols = 16,
                   int rows = 9) {
    Look look;
    look.cells.assign(static_cast<size_t>(cols * rows), 0.0f);
    if (width <= 0 || height <= 0 || channels < 3 ||
        pixels.size() <
            static_cast<size_t>(width) * static_cast<size_t>(height) * static_cast<size_t>(channels))
        return look;
    std::vector<double> sums(look.cells.size(), 0.0);
    std::vector<int> counts(look.cells.size(), 0);
    double total = 0.0;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            const uint8_t* p =
                &pixels[(static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x)) *
                        static_cast<size_t>(channels)];
            const double luma = 0.2126 * p[0] + 0.7152 * p[1] + 0.0722 * p[2];
            const size_t cell = static_cast<size_t>(y * rows / height * cols + x * cols / width);
            sums[cell] += luma;
            ++counts[cell];
            total += luma;
        }
    for (size_t i = 0; i < sums.size(); ++i)
        look.cells[i] = counts[i] > 0 ? static_cast<float>(sums[i] / counts[i]) : 0.0f;
    look.mean = total / (static_cast<double>(width) * height);
    return look;
}

// How much the picture changed between two frames: the mean difference of their cells.
inline double change(const Look& a, const Look& b) {
    if (a.cells.size() != b.cells.size() || a.cells.empty())
        return 0.0;
    double sum = 0.0;
    for (size_t i = 0; i < a.cells.size(); ++i)
        sum += std::fabs(static_cast<double>(a.cells[i]) - b.cells[i]);
    return sum / static_cast<double>(a.cells.size());
}

// The frames of [from, to] (clamped to the capture) with the brightest picture, and with the
// largest change from the frame before; -1 when the span holds no frame.
inline int brightestFrame(const std::vector<Look>& looks, int from, int to) {
    int best = -1;
    for (int k = std::max(0, from); k <= std::min(to, static_cast<int>(looks.size()) - 1); ++k)
        if (best < 0 || looks[static_cast<size_t>(k)].mean > looks[static_cast<size_t>(best)].mean)
            best = k;
    return best;
}

inline int largestChange(const std::vector<Look>& looks, int from, int to) {
    int best = -1;
    double most = -1.0;
    for (int k = std::max(1, from); k <= std::min(to, static_cast<int>(looks.size()) - 1); ++k) {
        const double c = change(looks[static_cast<size_t>(k - 1)], looks[static_cast<size_t>(k)]);
        if (c > most) {
            most = c;
            best = k;
        }
    }
    return best;
}

// Flashes in [from, to]: frames whose mean luminance rose by at least minRise over the frame
// before, each the first frame of its rise.
inline std::vector<int> flashFrames(const std::vector<Look>& looks, int from, int to, double minRise) {
    std::vector<int> flashes;
    auto rise = [&](int k) {
        return k >= 1 ? looks[static_cast<size_t>(k)].mean - looks[static_cast<size_t>(k - 1)].mean : 0.0;
    };
    for (int k = std::max(1, from); k <= std::min(to, static_cast<int>(looks.size()) - 1); ++k)
        if (rise(k) >= minRise && rise(k - 1) < minRise)
            flashes.push_back(k);
    return flashes;
}

// The rise that counts as a flash in [from, to] when about `expected` flashes are due there (one
// per kick): 0.2 of the median of the `expected` largest rises, and at least minRise. A scene
// whose sky covers little of the picture flashes less than one where it fills it, and the motion
// of a busy scene rises less than either.
inline double flashRise(const std::vector<Look>& looks, int from, int to, size_t expected, double minRise) {
    std::vector<double> rises;
    for (int k = std::max(1, from); k <= std::min(to, static_cast<int>(looks.size()) - 1); ++k)
        rises.push_back(looks[static_cast<size_t>(k)].mean - looks[static_cast<size_t>(k - 1)].mean);
    if (expected == 0 || rises.empty())
        return minRise;
    const size_t n = std::min(expected, rises.size());
    std::sort(rises.begin(), rises.end(), std::greater<double>());
    return std::max(minRise, 0.2 * rises[n / 2]);
}

// --- the plan ------------------------------------------------------------------------------

// The first frame of a capture at `fps` frames/s that shows demo time `ms` (frame k shows
// start + k * 1000 / fps ms, whole milliseconds).
inline int firstFrameAt(long ms, long startMs, int fps) {
    const long since = ms - startMs;
    if (since <= 0)
        return 0;
    long k = since * fps / 1000;
    while (k * 1000 / fps < since)
        ++k;
    return static_cast<int>(k);
}

// The kick nearest to a frame of a capture started at startMs, in frames (positive: the frame
// comes after the kick). With barsOnly, only kicks that start a bar count.
struct Offset {
    int frames = 0;
    long kickMs = -1;
    int bar = 0; // 1-based bar of that kick
};

inline Offset nearestKick(const std::vector<Kick>& kicks, int frame, long startMs, int fps, bool barsOnly) {
    Offset best;
    for (const Kick& kick : kicks) {
        if (barsOnly && !kick.barStart)
            continue;
        const int offset = frame - firstFrameAt(kick.ms, startMs, fps);
        if (best.kickMs < 0 || std::abs(offset) < std::abs(best.frames)) {
            best.frames = offset;
            best.kickMs = kick.ms;
            best.bar = kick.bar;
        }
    }
    return best;
}

} // namespace beatsync
