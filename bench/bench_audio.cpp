// The music's hot paths: the spectrum query that FrequencyEffect makes every frame (512 values,
// Hamming, left then right) and the 64-value triangle query of the meter effects, in microseconds;
// and decoding the demo's track, against the track's own length.
#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "audio/AudioSystem.h"
#include "audio/Sound.h"

namespace {

const std::string trackPath = std::string(SHOWCORE_SOURCE_DIR) + "/resources/sound/showcore.ogg";

// The demo's track on the offline clock, playing.
struct Player {
    audio::System system;
    audio::Sound* sound = nullptr;
    audio::ChannelHandle channel;
    bool ready = false;

    Player() {
        audio::InitOptions options;
        options.manualClock = true;
        ready = system.init(32, options) == audio::Result::Ok &&
                system.createSound(trackPath, &sound) == audio::Result::Ok &&
                system.playSound(audio::ChannelFree, sound, false, channel) == audio::Result::Ok;
    }
};

Player& player() {
    static Player instance;
    return instance;
}

void spectrumBothChannels(benchmark::State& state, int count, audio::Window window) {
    Player& p = player();
    if (!p.ready) {
        state.SkipWithError("cannot play resources/sound/showcore.ogg");
        return;
    }
    std::vector<float> left(static_cast<size_t>(count)), right(static_cast<size_t>(count));
    uint64_t clock = 30000;
    for (auto _ : state) {
        // A new frame each time, 60 frames a second, through the middle of the track.
        clock = clock >= 150000 ? 30000 : clock + 16;
        p.system.setClock(clock);
        p.system.getSpectrum(p.channel, left.data(), count, 0, window);
        p.system.getSpectrum(p.channel, right.data(), count, 1, window);
        benchmark::DoNotOptimize(left.data());
        benchmark::DoNotOptimize(right.data());
    }
}

void BM_Spectrum512Hamming(benchmark::State& state) {
    spectrumBothChannels(state, 512, audio::Window::Hamming);
}
BENCHMARK(BM_Spectrum512Hamming)->Unit(benchmark::kMicrosecond);

void BM_Spectrum64Triangle(benchmark::State& state) {
    spectrumBothChannels(state, 64, audio::Window::Triangle);
}
BENCHMARK(BM_Spectrum64Triangle)->Unit(benchmark::kMicrosecond);

void BM_DecodeDemoTrack(benchmark::State& state) {
    double lengthSeconds = 0.0;
    for (auto _ : state) {
        std::unique_ptr<audio::Sound> sound;
        if (audio::decodeSoundFile(trackPath, sound) != audio::Result::Ok) {
            state.SkipWithError("cannot decode resources/sound/showcore.ogg");
            return;
        }
        lengthSeconds = static_cast<double>(sound->frames()) / sound->sampleRate();
        benchmark::DoNotOptimize(sound->data());
    }
    state.counters["track_s"] = lengthSeconds;
    // Seconds of music decoded per second of work.
    state.counters["x_realtime"] = benchmark::Counter(lengthSeconds * static_cast<double>(state.iterations()),
                                                      benchmark::Counter::kIsRate);
}
BENCHMARK(BM_DecodeDemoTrack)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

} // namespace

BENCHMARK_MAIN();
