#pragma once
// A decoded sound: all of its samples as floats in memory, and the decoder that makes one.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "audio/AudioTypes.h"

namespace audio {

class Sound {
public:
    Sound(int channels, int sampleRate, std::vector<float> samples);

    int channels() const { return channelCount; }
    int sampleRate() const { return rate; }
    uint64_t frames() const { return frameCount; }
    uint32_t lengthMs() const;
    // Interleaved samples, channels() per frame, full scale at +-1.
    const float* data() const { return samples.data(); }
    // One sample; 0 outside the sound.
    float sample(int64_t frame, int channel) const;

    uint64_t msToFrame(uint64_t ms) const { return ms * static_cast<uint64_t>(rate) / 1000u; }
    // Rounded, so that a position set in milliseconds reads back as the same number.
    uint64_t frameToMs(uint64_t frame) const {
        return (frame * 1000u + static_cast<uint64_t>(rate) / 2) / static_cast<uint64_t>(rate);
    }

private:
    int channelCount;
    int rate;
    uint64_t frameCount;
    std::vector<float> samples;
};

// Decodes any format libsndfile reads (WAV, FLAC, Ogg Vorbis, Opus, MP3, ...).
// An empty, truncated or unknown input gives BadFormat and no sound.
Result decodeSound(const uint8_t* bytes, size_t size, std::unique_ptr<Sound>& out);
// `why` (when given) receives a short reason for a failure: "truncated", "not an audio file", ...
Result decodeSoundFile(const std::string& path, std::unique_ptr<Sound>& out, std::string* why = nullptr);

// Writes frames [fromFrame, toFrame) of the sound as a 16-bit PCM WAV file with the sound's
// rate and channels. Frames outside the sound are silence, so any span can be written.
Result writeWav(const Sound& sound, uint64_t fromFrame, uint64_t toFrame, const std::string& path);

} // namespace audio
