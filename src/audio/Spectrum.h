#pragma once
// Magnitude spectrum of a stretch of samples through a real FFT.
#include <cstdint>
#include <map>
#include <memory>
#include <vector>

#include "audio/AudioTypes.h"

namespace audio {

class Sound;

class SpectrumAnalyser {
public:
    SpectrumAnalyser();
    ~SpectrumAnalyser();
    SpectrumAnalyser(const SpectrumAnalyser&) = delete;
    SpectrumAnalyser& operator=(const SpectrumAnalyser&) = delete;

    // Fills values[0..count) with the magnitudes of the 2 * count frames of one channel that end
    // just before endFrame (frames before the start or after the end of the sound count as
    // silence). Value k is the frequency k * rate / (2 * count), so the values run from 0 Hz up to
    // half the sample rate. A full-scale sine at a value's frequency gives about 1.0 there with
    // every window. count must lie in 1..MaxSpectrumValues and channel inside the sound.
    Result analyse(const Sound& sound, int channel, int64_t endFrame, Window window, int count,
                   float* values);

private:
    struct Plan;
    Plan& plan(int size);
    const std::vector<float>& windowTable(Plan& plan, Window window);

    // Kept per transform size so that a frame's queries allocate nothing after the first.
    std::map<int, std::unique_ptr<Plan>> plans;
};

} // namespace audio
