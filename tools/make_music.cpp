// Synthesises the demo's track: 120 BPM synthwave in A minor, 88 bars, written as Ogg Vorbis.
// Everything is computed from fixed numbers (no clock, no system random source), so the same
// build writes the same samples every time.
//
// usage: make_music [output.ogg]   (default resources/sound/showcore.ogg)
//        make_music --report FILE  (the beat latch's view of a written track, nothing written)
#include <sndfile.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "audio/Sound.h"
#include "audio/Spectrum.h"

namespace {

constexpr int Rate = 44100;
constexpr double Bpm = 120.0;
constexpr double Beat = 60.0 / Bpm; // seconds
constexpr double Bar = 4.0 * Beat;
constexpr int Bars = 88;
constexpr double Tail = 3.0; // seconds of release after the last bar
constexpr double Pi = 3.14159265358979323846;

struct Section {
    const char* name;
    int firstBar;
};
// Each section's first bar; the next section's first bar ends it.
const Section sections[] = {{"Intro", 0},      {"Drive", 16},  {"Lead", 32},
                            {"Breakdown", 48}, {"Finale", 64}, {"Outro", 80}};

int sectionOf(int bar) {
    int s = 0;
    for (int i = 0; i < 6; ++i)
        if (bar >= sections[i].firstBar)
            s = i;
    return s;
}
enum { Intro, Drive, Lead, Breakdown, Finale, Outro };

// Deterministic noise (xorshift32).
struct Noise {
    uint32_t state = 0x9e3779b9u;
    float next() {
        state ^= state << 13;
        state ^= state >> 17;
        state ^= state << 5;
        return static_cast<float>(state) / 2147483648.0f - 1.0f;
    }
};

double midiToHz(double note) {
    return 440.0 * std::pow(2.0, (note - 69.0) / 12.0);
}

// Band-limited step correction for the sawtooth and pulse oscillators.
double polyBlep(double t, double dt) {
    if (t < dt) {
        t /= dt;
        return t + t - t * t - 1.0;
    }
    if (t > 1.0 - dt) {
        t = (t - 1.0) / dt;
        return t * t + t + t + 1.0;
    }
    return 0.0;
}

struct Mix {
    std::vector<float> left, right;
    explicit Mix(size_t frames) : left(frames, 0.0f), right(frames, 0.0f) {}
    size_t frames() const { return left.size(); }
    void add(size_t i, double l, double r) {
        if (i < left.size()) {
            left[i] += static_cast<float>(l);
            right[i] += static_cast<float>(r);
        }
    }
};

size_t frameAt(double seconds) {
    return static_cast<size_t>(std::llround(seconds * Rate));
}

// --- instruments -------------------------------------------------------------------------

void kick(Mix& mix, double start, double gain) {
    Noise noise;
    double phase = 0.0;
    const size_t first = frameAt(start);
    const int length = static_cast<int>(0.45 * Rate);
    for (int i = 0; i < length; ++i) {
        const double t = static_cast<double>(i) / Rate;
        const double f = 45.0 + 115.0 * std::exp(-t / 0.035);
        phase += f / Rate;
        double v = std::sin(2.0 * Pi * phase) * std::exp(-t / 0.12);
        v += noise.next() * std::exp(-t / 0.003) * 0.25;
        // Driven hard: the square-ish body gives the kick its punch and its harmonics.
        v = std::tanh(4.0 * v) * gain;
        mix.add(first + static_cast<size_t>(i), v, v);
    }
}

void snare(Mix& mix, double start, double gain, uint32_t seed) {
    Noise noise;
    noise.state ^= seed;
    double low = 0.0, phase = 0.0;
    const size_t first = frameAt(start);
    const int length = static_cast<int>(0.3 * Rate);
    for (int i = 0; i < length; ++i) {
        const double t = static_cast<double>(i) / Rate;
        const double n = noise.next();
        low += 0.25 * (n - low);
        phase += 185.0 / Rate;
        const double v = ((n - low) * std::exp(-t / 0.11) * 0.55 +
                          std::sin(2.0 * Pi * phase) * std::exp(-t / 0.06) * 0.4) *
                         gain;
        mix.add(first + static_cast<size_t>(i), v * 0.95, v);
    }
}

void hat(Mix& mix, double start, double gain, double pan, uint32_t seed) {
    Noise noise;
    noise.state ^= seed * 2654435761u;
    double low = 0.0;
    const size_t first = frameAt(start);
    const int length = static_cast<int>(0.08 * Rate);
    for (int i = 0; i < length; ++i) {
        const double t = static_cast<double>(i) / Rate;
        const double n = noise.next();
        low += 0.6 * (n - low);
        const double v = (n - low) * std::exp(-t / 0.018) * gain;
        mix.add(first + static_cast<size_t>(i), v * (1.0 - pan), v * (1.0 + pan));
    }
}

// Sidechain: everything but the drums ducks under each kick.
double duck(double t, bool kickOn) {
    if (!kickOn)
        return 1.0;
    const double sinceBeat = std::fmod(t, Beat);
    return 1.0 - 0.55 * std::exp(-sinceBeat / 0.09);
}

bool kickPlays(int bar) {
    const int s = sectionOf(bar);
    return s != Outro || bar < sections[Outro].firstBar + 4;
}

// A note of a detuned sawtooth voice stack through a two-pole low pass.
struct SawNote {
    double start, length, note, gain, cutoff, attack, release, detuneCents, spread;
    int voices;
};

void sawNote(Mix& mix, const SawNote& n) {
    const size_t first = frameAt(n.start);
    const int length = static_cast<int>((n.length + n.release) * Rate);
    std::vector<double> phase(static_cast<size_t>(n.voices));
    for (int v = 0; v < n.voices; ++v)
        phase[static_cast<size_t>(v)] = 0.37 * v; // fixed offsets keep the stack from starting in phase
    double lp1 = 0.0, lp2 = 0.0;
    const double a = 1.0 - std::exp(-2.0 * Pi * n.cutoff / Rate);
    for (int i = 0; i < length; ++i) {
        const double t = static_cast<double>(i) / Rate;
        double env = std::min(1.0, t / n.attack);
        if (t > n.length)
            env *= std::exp(-(t - n.length) / (n.release / 4.0));
        double l = 0.0, r = 0.0;
        for (int v = 0; v < n.voices; ++v) {
            const double offset = n.voices > 1 ? (2.0 * v / (n.voices - 1) - 1.0) : 0.0;
            const double f = midiToHz(n.note + offset * n.detuneCents / 100.0);
            const double dt = f / Rate;
            double& p = phase[static_cast<size_t>(v)];
            const double s = 2.0 * p - 1.0 - polyBlep(p, dt);
            p += dt;
            if (p >= 1.0)
                p -= 1.0;
            const double pan = offset * n.spread;
            l += s * (1.0 - pan);
            r += s * (1.0 + pan);
        }
        const double mono = (l + r) * 0.5;
        lp1 += a * (mono - lp1);
        lp2 += a * (lp1 - lp2);
        // Keep the stereo width from the voices, the tone from the filter.
        const double width = (l - r) * 0.5 * a;
        const double g =
            env * n.gain / n.voices * duck(n.start + t, kickPlays(static_cast<int>((n.start + t) / Bar)));
        mix.add(first + static_cast<size_t>(i), (lp2 + width) * g, (lp2 - width) * g);
    }
}

// A pulse-wave pluck, for the arpeggio.
void pluck(Mix& mix, double start, double note, double gain, double cutoff, double pan) {
    const size_t first = frameAt(start);
    const int length = static_cast<int>(0.35 * Rate);
    const double f = midiToHz(note);
    const double dt = f / Rate;
    double p = 0.0, lp = 0.0;
    for (int i = 0; i < length; ++i) {
        const double t = static_cast<double>(i) / Rate;
        const double c = cutoff * (0.3 + 0.7 * std::exp(-t / 0.05));
        const double a = 1.0 - std::exp(-2.0 * Pi * c / Rate);
        double s = (p < 0.5 ? 1.0 : -1.0) + polyBlep(p, dt) - polyBlep(std::fmod(p + 0.5, 1.0), dt);
        p += dt;
        if (p >= 1.0)
            p -= 1.0;
        lp += a * (s - lp);
        const double v = lp * std::exp(-t / 0.09) * gain * duck(start + t, true);
        mix.add(first + static_cast<size_t>(i), v * (1.0 - pan), v * (1.0 + pan));
    }
}

// --- the score ---------------------------------------------------------------------------

// A minor: Am F C G, one chord per bar.
const int chordRoot[4] = {45, 41, 48, 43}; // bass octave
const int chordTones[4][3] = {{57, 60, 64}, {57, 60, 65}, {55, 60, 64}, {55, 59, 62}};

struct MelodyNote {
    double beat, length;
    int note;
};
// Eight bars, 32 beats.
const MelodyNote melody[] = {
    {0, 1.5, 76}, {1.5, 0.5, 74}, {2, 1, 72},    {3, 1, 76},      {4, 2, 81},    {6, 1, 79},      {7, 1, 76},
    {8, 1.5, 79}, {9.5, 0.5, 76}, {10, 1, 72},   {11, 1, 74},     {12, 2, 74},   {14, 1, 71},     {15, 1, 74},
    {16, 1, 76},  {17, 1, 81},    {18, 1, 79},   {19, 1, 76},     {20, 1.5, 77}, {21.5, 0.5, 76}, {22, 2, 72},
    {24, 1, 76},  {25, 1, 79},    {26, 1.5, 84}, {27.5, 0.5, 83}, {28, 2, 83},   {30, 1, 79},     {31, 1, 74},
};

void drums(Mix& mix) {
    for (int bar = 0; bar < Bars; ++bar) {
        const int s = sectionOf(bar);
        const double barStart = bar * Bar;
        for (int beat = 0; beat < 4; ++beat) {
            const double t = barStart + beat * Beat;
            if (kickPlays(bar))
                kick(mix, t, s == Intro ? 0.75 : (s == Breakdown ? 0.7 : 0.85));
            if ((s == Lead || s == Finale) && (beat == 1 || beat == 3))
                snare(mix, t, 0.7, static_cast<uint32_t>(bar * 4 + beat));
        }
        const bool hats = (s == Intro && bar >= 8) || s == Drive || s == Lead || s == Finale;
        if (hats) {
            const int steps = s == Finale ? 16 : 8;
            for (int k = 0; k < steps; ++k) {
                const bool offbeat = steps == 8 ? (k % 2 == 1) : (k % 4 != 0);
                if (!offbeat)
                    continue;
                const double pan = (k % 2 == 0) ? -0.3 : 0.3;
                hat(mix, barStart + k * (Bar / steps), steps == 16 && k % 4 != 2 ? 0.09 : 0.14, pan,
                    static_cast<uint32_t>(bar * 16 + k));
            }
        }
    }
}

void bass(Mix& mix) {
    for (int bar = 0; bar < Bars; ++bar) {
        const int s = sectionOf(bar);
        if (s == Intro || s == Outro)
            continue;
        const double barStart = bar * Bar;
        const int root = chordRoot[bar % 4];
        if (s == Breakdown) {
            // Long notes under the breakdown: the pulse comes back with the finale.
            sawNote(mix,
                    {barStart, Bar * 0.95, static_cast<double>(root), 0.32, 260.0, 0.01, 0.2, 6.0, 0.0, 2});
            continue;
        }
        for (int k = 0; k < 8; ++k) {
            const double note = root + ((k == 3 || k == 7) ? 12 : 0);
            sawNote(mix, {barStart + k * Beat / 2, Beat / 2 * 0.8, note, 0.4, s == Drive ? 420.0 : 600.0,
                          0.004, 0.06, 5.0, 0.0, 2});
        }
    }
}

void pads(Mix& mix) {
    for (int bar = 0; bar < Bars; ++bar) {
        const int s = sectionOf(bar);
        const double barStart = bar * Bar;
        double cutoff = 1800.0;
        if (s == Intro)
            cutoff = 350.0 + 1450.0 * bar / 16.0; // the filter opens through the intro
        double gain = s == Breakdown ? 0.2 : 0.15;
        if (s == Outro)
            gain *= std::max(0.0, 1.0 - (bar - sections[Outro].firstBar) / 8.0);
        for (int tone : chordTones[bar % 4])
            sawNote(mix, {barStart, Bar, static_cast<double>(tone), gain, cutoff, 0.35, 1.2, 14.0, 0.6, 3});
    }
}

void arps(Mix& mix) {
    const int pattern[8] = {0, 1, 2, 3, 2, 1, 3, 2};
    for (int bar = 0; bar < Bars; ++bar) {
        const int s = sectionOf(bar);
        if ((s == Intro && bar < 8) || (s == Outro && bar >= sections[Outro].firstBar + 6))
            continue;
        const double barStart = bar * Bar;
        const int* tones = chordTones[bar % 4];
        const double cutoff = s == Intro ? 900.0 : (s == Breakdown ? 2600.0 : 2000.0);
        const double gain = s == Breakdown ? 0.2 : 0.13;
        for (int k = 0; k < 16; ++k) {
            // The breakdown is the rest: the arpeggio on eighths only.
            if (s == Breakdown && k % 2 == 1)
                continue;
            const int step = pattern[k % 8];
            const double note = (step == 3 ? tones[0] + 12 : tones[step]) + 12;
            pluck(mix, barStart + k * Bar / 16, note, gain, cutoff, (k % 2 == 0) ? -0.35 : 0.35);
        }
    }
}

void lead(Mix& mix) {
    for (int bar = 0; bar < Bars; bar += 8) {
        const int s = sectionOf(bar);
        if (s != Lead && s != Finale)
            continue;
        const double barStart = bar * Bar;
        const double octave = (s == Finale && (bar / 8) % 2 == 1) ? 12.0 : 0.0;
        for (const MelodyNote& m : melody)
            sawNote(mix, {barStart + m.beat * Beat, m.length * Beat * 0.9, m.note + octave, 0.16, 3200.0,
                          0.01, 0.25, 9.0, 0.3, 2});
    }
}

// Ping-pong echo of a dotted eighth, a touch of space on the whole mix.
void echo(Mix& mix) {
    const size_t delay = frameAt(0.75 * Beat);
    for (size_t i = delay; i < mix.frames(); ++i) {
        mix.left[i] += 0.22f * mix.right[i - delay];
        mix.right[i] += 0.22f * mix.left[i - delay];
    }
}

// The track's arc, in dB on the whole mix: the intro builds, the breakdown rests, the finale is
// the top. Points at bar starts, straight lines in dB between them; a step is a 40 ms ramp (0.02 bar) so
// that it does not click.
struct ArcPoint {
    double bar, db;
};
const ArcPoint arcPoints[] = {
    {0, -10.0},    {8, -6.0},                // intro: kick and closed pads, building
    {8.02, -4.5},  {16, -3.5},               // a lift where the hats and the arpeggio join
    {16.02, -3.0}, {32, -2.5},               // drive
    {32.02, -1.5}, {48, -1.0},               // lead
    {48.02, -5.0}, {62, -4.5},   {64, -3.0}, // breakdown, rising over its last two bars
    {64.02, 0.0},  {80, 0.0},                // finale
    {80.02, -1.5}, {Bars, -1.5},             // outro (its pads and the master fade do the rest)
};

double arcDb(double seconds) {
    const double bar = seconds / Bar;
    const size_t n = sizeof arcPoints / sizeof arcPoints[0];
    if (bar <= arcPoints[0].bar)
        return arcPoints[0].db;
    for (size_t i = 1; i < n; ++i)
        if (bar <= arcPoints[i].bar) {
            const ArcPoint& a = arcPoints[i - 1];
            const ArcPoint& b = arcPoints[i];
            return a.db + (b.db - a.db) * (bar - a.bar) / (b.bar - a.bar);
        }
    return arcPoints[n - 1].db;
}

void arc(Mix& mix) {
    for (size_t i = 0; i < mix.frames(); ++i) {
        const float g = static_cast<float>(std::pow(10.0, arcDb(static_cast<double>(i) / Rate) / 20.0));
        mix.left[i] *= g;
        mix.right[i] *= g;
    }
}

void master(Mix& mix) {
    float peak = 0.0f;
    for (size_t i = 0; i < mix.frames(); ++i)
        peak = std::max({peak, std::fabs(mix.left[i]), std::fabs(mix.right[i])});
    const float gain = peak > 0.0f ? 1.1f / peak : 1.0f;
    // The finale's peaks set the level; this ceiling puts the whole track near -14 LUFS with its
    // true peak (after the Vorbis encoder) under -1 dBFS, as streaming and sharing sites expect.
    const float ceiling = 0.97f;
    const size_t fadeStart = frameAt((Bars - 2) * Bar);
    for (size_t i = 0; i < mix.frames(); ++i) {
        float fade = 1.0f;
        if (i > fadeStart)
            fade = std::max(0.0f, 1.0f - static_cast<float>(i - fadeStart) /
                                             static_cast<float>(mix.frames() - fadeStart));
        // Gentle saturation instead of hard clipping; tanh(1.1) stays below full scale.
        mix.left[i] = std::tanh(mix.left[i] * gain) * ceiling * fade;
        mix.right[i] = std::tanh(mix.right[i] * gain) * ceiling * fade;
    }
}

std::string timeText(double seconds) {
    const long ms = std::lround(seconds * 1000.0);
    char text[32];
    std::snprintf(text, sizeof text, "%02ld:%02ld:%03ld", ms / 60000, (ms / 1000) % 60, ms % 1000);
    return text;
}

bool writeOgg(const Mix& mix, const std::string& path) {
    SF_INFO info{};
    info.samplerate = Rate;
    info.channels = 2;
    info.format = SF_FORMAT_OGG | SF_FORMAT_VORBIS;
    SNDFILE* file = sf_open(path.c_str(), SFM_WRITE, &info);
    if (!file) {
        std::fprintf(stderr, "make_music: cannot write %s: %s\n", path.c_str(), sf_strerror(nullptr));
        return false;
    }
    double quality = 0.4;
    sf_command(file, SFC_SET_VBR_ENCODING_QUALITY, &quality, sizeof quality);
    std::vector<float> interleaved(mix.frames() * 2);
    for (size_t i = 0; i < mix.frames(); ++i) {
        interleaved[2 * i] = mix.left[i];
        interleaved[2 * i + 1] = mix.right[i];
    }
    // Small writes: the Vorbis encoder takes stack space in proportion to each write.
    bool ok = true;
    for (size_t i = 0; i < mix.frames() && ok;) {
        const size_t n = std::min<size_t>(4096, mix.frames() - i);
        ok = sf_writef_float(file, interleaved.data() + 2 * i, static_cast<sf_count_t>(n)) ==
             static_cast<sf_count_t>(n);
        i += n;
    }
    ok = sf_close(file) == 0 && ok;
    if (!ok)
        std::fprintf(stderr, "make_music: writing %s failed\n", path.c_str());
    return ok;
}

// libsndfile gives every Ogg stream a serial number from the clock. A fixed one (and the page
// checksums recomputed for it) makes two runs write the same bytes.
uint32_t oggCrc(const std::vector<uint8_t>& page) {
    uint32_t crc = 0;
    for (uint8_t byte : page) {
        crc ^= static_cast<uint32_t>(byte) << 24;
        for (int bit = 0; bit < 8; ++bit)
            crc = (crc & 0x80000000u) ? (crc << 1) ^ 0x04c11db7u : crc << 1;
    }
    return crc;
}

bool fixOggSerial(const std::string& path, uint32_t serial) {
    std::vector<uint8_t> bytes;
    if (FILE* in = std::fopen(path.c_str(), "rb")) {
        uint8_t buffer[65536];
        size_t n;
        while ((n = std::fread(buffer, 1, sizeof buffer, in)) > 0)
            bytes.insert(bytes.end(), buffer, buffer + n);
        std::fclose(in);
    }
    size_t at = 0;
    while (at + 27 <= bytes.size()) {
        if (std::memcmp(&bytes[at], "OggS", 4) != 0)
            return false;
        const size_t segments = bytes[at + 26];
        if (at + 27 + segments > bytes.size())
            return false;
        size_t length = 27 + segments;
        for (size_t i = 0; i < segments; ++i)
            length += bytes[at + 27 + i];
        if (at + length > bytes.size())
            return false;
        for (int i = 0; i < 4; ++i) {
            bytes[at + 14 + static_cast<size_t>(i)] = static_cast<uint8_t>(serial >> (8 * i));
            bytes[at + 22 + static_cast<size_t>(i)] = 0;
        }
        const uint32_t crc =
            oggCrc(std::vector<uint8_t>(bytes.begin() + static_cast<std::ptrdiff_t>(at),
                                        bytes.begin() + static_cast<std::ptrdiff_t>(at + length)));
        for (int i = 0; i < 4; ++i)
            bytes[at + 22 + static_cast<size_t>(i)] = static_cast<uint8_t>(crc >> (8 * i));
        at += length;
    }
    if (at != bytes.size())
        return false;
    FILE* out = std::fopen(path.c_str(), "wb");
    if (!out)
        return false;
    const bool ok = std::fwrite(bytes.data(), 1, bytes.size(), out) == bytes.size();
    return std::fclose(out) == 0 && ok;
}

// How a beat latch on the left channel (512 values, Hamming) sees the written file: for two
// bands, the highest band level in the 150 ms after each kick, and the level just before the
// next beat. A threshold between the two closes the latch once per beat.
void reportKickBand(const std::string& path) {
    std::unique_ptr<audio::Sound> sound;
    if (audio::decodeSoundFile(path, sound) != audio::Result::Ok) {
        std::fprintf(stderr, "make_music: cannot read back %s\n", path.c_str());
        return;
    }
    audio::SpectrumAnalyser analyser;
    std::vector<float> values(512);
    auto level = [&](double seconds, int from, int to) {
        analyser.analyse(*sound, 0, static_cast<int64_t>(seconds * sound->sampleRate()),
                         audio::Window::Hamming, 512, values.data());
        double sum = 0.0;
        for (int i = from; i < to; ++i)
            sum += values[static_cast<size_t>(i)];
        return sum / (to - from);
    };
    const int bands[2][2] = {{0, 16}, {1, 4}};
    std::printf("\nBeat latch view (left channel, 512 values, Hamming), mean over each section's beats:\n");
    std::printf("  %-10s %14s %14s %14s %14s\n", "section", "0..16 kick", "0..16 before", "1..4 kick",
                "1..4 before");
    for (int s = 0; s < 6; ++s) {
        const int first = sections[s].firstBar;
        const int last = s + 1 < 6 ? sections[s + 1].firstBar : Bars;
        double sums[2][2] = {{0, 0}, {0, 0}};
        int n = 0;
        for (int bar = first; bar < last; ++bar)
            for (int beat = 0; beat < 4; ++beat, ++n) {
                const double t = bar * Bar + beat * Beat;
                for (int b = 0; b < 2; ++b) {
                    double peak = 0.0;
                    for (int ms = 0; ms <= 150; ms += 10)
                        peak = std::max(peak, level(t + ms / 1000.0, bands[b][0], bands[b][1]));
                    sums[b][0] += peak;
                    sums[b][1] += level(t + Beat - 0.01, bands[b][0], bands[b][1]);
                }
            }
        std::printf("  %-10s %14.3f %14.3f %14.3f %14.3f\n", sections[s].name, sums[0][0] / n, sums[0][1] / n,
                    sums[1][0] / n, sums[1][1] / n);
    }
}

// The beat latch played through at 60 frames/s (frame k at k * 1000 / 60 ms, whole ms, as a
// capture runs it) on band 1..4 with the 250 ms cooldown: for each section, the thresholds
// that close the latch exactly once per kick, on the first frame after it, and never between kicks. A
// threshold for a stretch of the show must lie in the range of every section it spans.
void reportLatchThresholds(const std::string& path) {
    std::unique_ptr<audio::Sound> sound;
    if (audio::decodeSoundFile(path, sound) != audio::Result::Ok)
        return;
    audio::SpectrumAnalyser analyser;
    std::vector<float> values(512);
    const int fps = 60;
    const int frames = static_cast<int>(sound->lengthMs() * fps / 1000);
    std::vector<float> level(static_cast<size_t>(frames));
    auto frameMs = [&](int k) { return static_cast<uint32_t>(static_cast<uint64_t>(k) * 1000 / fps); };
    for (int k = 0; k < frames; ++k) {
        analyser.analyse(*sound, 0, static_cast<int64_t>(sound->msToFrame(frameMs(k))),
                         audio::Window::Hamming, 512, values.data());
        level[static_cast<size_t>(k)] = (values[1] + values[2] + values[3]) / 3.0f;
    }
    const int beatMs = static_cast<int>(Beat * 1000.0);
    // Plays frames [from, to) of the span; true when each kick in it closes the latch once, on
    // the first frame after the kick, and nothing else does.
    auto onePerKick = [&](uint32_t fromMs, uint32_t toMs, float threshold, uint32_t cooldown) {
        bool triggered = false;
        uint32_t next = 0;
        std::vector<int> closings((toMs - fromMs) / static_cast<uint32_t>(beatMs) + 1, 0);
        for (int k = 0; k < frames; ++k) {
            const uint32_t t = frameMs(k);
            if (t < fromMs || t >= toMs)
                continue;
            const float v = level[static_cast<size_t>(k)];
            if (!triggered && v > threshold && t > next) {
                triggered = true;
                next = t + cooldown;
                const uint32_t since = (t - fromMs) % static_cast<uint32_t>(beatMs);
                if (since > 1000 / fps + 1)
                    return false;
                ++closings[(t - fromMs) / static_cast<uint32_t>(beatMs)];
            } else if (triggered && v < threshold) {
                triggered = false;
            }
        }
        for (size_t b = 0; b + 1 < closings.size(); ++b)
            if (closings[b] != 1)
                return false;
        return true;
    };
    struct Span {
        const char* name;
        int fromBar, toBar;
    };
    const Span spans[] = {{"Intro", 0, 16},         {"Intro 9-16", 8, 16},  {"Drive", 16, 32},
                          {"Lead", 32, 48},         {"Breakdown", 48, 64},  {"Finale", 64, 80},
                          {"Finale 73-80", 72, 80}, {"Outro 81-84", 80, 84}};
    const uint32_t cooldown = 250; // the effect's default, which the show keeps
    std::printf("\nBeat latch at 60 frames/s, band 1..4, cooldown %u ms: thresholds that close it once "
                "per kick,\n"
                "on the first frame after it, and never between kicks:\n",
                cooldown);
    for (const Span& span : spans) {
        const uint32_t from = static_cast<uint32_t>(span.fromBar * Bar * 1000.0);
        const uint32_t to = static_cast<uint32_t>(span.toBar * Bar * 1000.0);
        std::string ranges;
        double lo = -1.0;
        for (int step = 1; step <= 201; ++step) {
            const double threshold = step * 0.005;
            const bool good = step <= 200 && onePerKick(from, to, static_cast<float>(threshold), cooldown);
            if (good && lo < 0.0)
                lo = threshold;
            if (!good && lo >= 0.0) {
                char text[48];
                std::snprintf(text, sizeof text, "%s%.3f to %.3f", ranges.empty() ? "" : ", ", lo,
                              threshold - 0.005);
                ranges += text;
                lo = -1.0;
            }
        }
        std::printf("  %-13s %s\n", span.name, ranges.empty() ? "none" : ranges.c_str());
    }
}

} // namespace

int main(int argc, char** argv) {
    // --report FILE: only the beat latch's view of a track already written.
    if (argc > 2 && std::string(argv[1]) == "--report") {
        reportKickBand(argv[2]);
        reportLatchThresholds(argv[2]);
        return 0;
    }
    const std::string path = argc > 1 ? argv[1] : "resources/sound/showcore.ogg";
    Mix mix(frameAt(Bars * Bar + Tail));
    drums(mix);
    bass(mix);
    pads(mix);
    arps(mix);
    lead(mix);
    echo(mix);
    arc(mix);
    master(mix);
    if (!writeOgg(mix, path))
        return 1;
    if (!fixOggSerial(path, 0x53484f57u)) {
        std::fprintf(stderr, "make_music: %s is not the Ogg file just written\n", path.c_str());
        return 1;
    }

    std::printf("Wrote %s: %s long, %.0f BPM, beat %.0f ms, bar %.0f ms\n", path.c_str(),
                timeText(static_cast<double>(mix.frames()) / Rate).c_str(), Bpm, Beat * 1000.0, Bar * 1000.0);
    std::printf("Sections:\n");
    for (int s = 0; s < 6; ++s) {
        const int last = s + 1 < 6 ? sections[s + 1].firstBar : Bars;
        std::printf("  %s  bar %2d  %-10s (%d bars)\n", timeText(sections[s].firstBar * Bar).c_str(),
                    sections[s].firstBar + 1, sections[s].name, last - sections[s].firstBar);
    }
    std::printf("  %s  end of the last bar\n", timeText(Bars * Bar).c_str());
    reportKickBand(path);
    reportLatchThresholds(path);
    return 0;
}
