/*
 * Turns a function of frame and channel into a sound file on disk, and moves whole files between
 * disk and memory as raw bytes. A signal such as sine() is passed to writeFloatWav(), which fixes
 * the format and leaves the writing to writeSoundFile(). The helpers keep no state between calls.
 */
#pragma once
// Sound fixtures for the audio tests, written by the tests themselves into a private temp folder.
#include <sndfile.h>

#include <gtest/gtest.h>

#include "support/TempDir.h"

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

constexpr double TestPi = 3.14159265358979323846;

// Writes a sound file; sample(frame, channel) gives each sample at full scale +-1.
inline bool writeSoundFile(const std::string& path, int format, int rate, int channels, int64_t frames,
                           const std::function<double(int64_t, int)>& sample) {
    SF_INFO info{};
    info.samplerate = rate;
    info.channels = channels;
    info.format = format;
    SNDFILE* file = sf_open(path.c_str(), SFM_WRITE, &info);
    if (!file)
        return false;
    std::vector<float> chunk;
    bool ok = true;
    for (int64_t start = 0; start < frames && ok; start += 4096) {
        // The last block may be short: 10000 frames go out as 4096, 4096 and 1808.
        const int64_t n = std::min<int64_t>(4096, frames - start);
        chunk.assign(static_cast<size_t>(n * channels), 0.0f);
        for (int64_t i = 0; i < n; ++i)
            for (int c = 0; c < channels; ++c)
                chunk[static_cast<size_t>(i * channels + c)] = static_cast<float>(sample(start + i, c));
        // Counts frames, not single samples, so n is compared without the channel count; a short
        // write ends the loop.
        ok = sf_writef_float(file, chunk.data(), n) == n;
    }
    // Closing comes first in the condition so that the file is released even after a failed write.
    return sf_close(file) == 0 && ok;
}

inline bool writeFloatWav(const std::string& path, int rate, int channels, int64_t frames,
                          const std::function<double(int64_t, int)>& sample) {
    // 32-bit float WAV keeps the test signals exact.
    return writeSoundFile(path, SF_FORMAT_WAV | SF_FORMAT_FLOAT, rate, channels, frames, sample);
}

// The phase comes from the absolute frame, so blocks join without a jump. 1000 Hz at rate 8000
// peaks at frame 2.
inline double sine(double hz, int rate, int64_t frame, double amplitude = 1.0) {
    return amplitude * std::sin(2.0 * TestPi * hz * static_cast<double>(frame) / rate);
}

// A file that cannot be opened gives an empty vector, just as an empty file does.
inline std::vector<char> readBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::vector<char>((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

inline void writeBytes(const std::string& path, const std::vector<char>& bytes) {
    std::ofstream out(path, std::ios::binary);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}
