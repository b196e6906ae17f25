// Feeds arbitrary bytes to the music decoder. Whatever it accepts must be a sound the engine can
// use: sane channels and rate, at least one frame, finite samples, and a spectrum of finite values.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <vector>

#include "audio/Sound.h"
#include "audio/Spectrum.h"

// libsndfile's Ogg Vorbis reader loses the decoder state it set up when a damaged stream fails to
// open. That leak is the library's own (a few kilobytes per failed file), not ours.
extern "C" const char* __lsan_default_suppressions() {
    return "leak:libvorbis\n";
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::unique_ptr<audio::Sound> sound;
    const audio::Result result = audio::decodeSound(data, size, sound);
    if (result != audio::Result::Ok) {
        if (sound)
            std::abort();
        return 0;
    }
    if (!sound || sound->channels() < 1 || sound->channels() > 16 || sound->sampleRate() < 1000 ||
        sound->frames() == 0)
        std::abort();
    const size_t samples = static_cast<size_t>(sound->frames()) * static_cast<size_t>(sound->channels());
    for (size_t i = 0; i < samples; ++i)
        if (!std::isfinite(sound->data()[i]))
            std::abort();

    audio::SpectrumAnalyser analyser;
    std::vector<float> values(64);
    const int64_t positions[] = {0, static_cast<int64_t>(sound->frames() / 2),
                                 static_cast<int64_t>(sound->frames())};
    for (int64_t position : positions)
        for (int channel = 0; channel < sound->channels() && channel < 2; ++channel) {
            if (analyser.analyse(*sound, channel, position, audio::Window::Hamming, 64, values.data()) !=
                audio::Result::Ok)
                std::abort();
            for (float v : values)
                if (!std::isfinite(v) || v < 0.0f)
                    std::abort();
        }
    return 0;
}
