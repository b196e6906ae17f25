#pragma once
// The audio system: owns the decoded sounds and a fixed set of channels, mixes the playing
// channels into the SDL audio device, and answers position and spectrum queries.
//
// Three clocks drive the channels:
//  - Device: the SDL audio callback pulls samples, and the position is the count of frames
//    handed to the device (SDL_AUDIODRIVER=dummy pulls them in real time without a sound card);
//  - Wall: no device could be opened; positions follow a steady clock, nothing is heard;
//  - Manual: positions follow the clock set with setClock (offline rendering), so every
//    query at the same clock value gives the same answer.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "audio/AudioTypes.h"
#include "audio/Sound.h"
#include "audio/Spectrum.h"

namespace audio {

enum class ClockMode { Device, Wall, Manual };

struct InitOptions {
    bool manualClock = false; // open no device; positions follow setClock
    int deviceRate = 44100;
    int bufferFrames = 1024;
};

class System {
public:
    System();
    ~System();
    System(const System&) = delete;
    System& operator=(const System&) = delete;

    Result init(int maxChannels, const InitOptions& options = InitOptions());
    // Stops everything, closes the device and frees every sound. The system can be initialised again.
    void release();

    bool initialised() const { return ready; }
    ClockMode clockMode() const { return mode; }
    // Why the device could not be opened (empty when it was, or when none was asked for).
    const std::string& deviceError() const { return deviceErrorText; }
    // Why the last createSound from a file failed; empty after a success.
    const std::string& soundError() const { return soundFailure; }
    int channelCount() const { return static_cast<int>(slots.size()); }

    // The system keeps the sound; the pointer stays valid until releaseSound or release.
    Result createSound(const std::string& path, Sound** sound);
    Result createSound(const uint8_t* bytes, size_t size, Sound** sound);
    Result releaseSound(Sound* sound);

    // channelSelect: a channel index, ChannelFree or ChannelReuse (then channel names the one to reuse).
    // The sound starts at its beginning.
    Result playSound(int channelSelect, Sound* sound, bool paused, ChannelHandle& channel);
    Result setPosition(ChannelHandle channel, uint64_t position, TimeUnit unit);
    Result getPosition(ChannelHandle channel, uint64_t& position, TimeUnit unit);
    Result setPaused(ChannelHandle channel, bool paused);
    // playing may be null: then the call only tells whether the handle is good.
    Result isPlaying(ChannelHandle channel, bool* playing);
    Result stop(ChannelHandle channel);
    // Magnitudes of the samples that the channel played last (see SpectrumAnalyser). A mono sound
    // answers channel offsets 0 and 1; other offsets beyond the sound's channels give zeros, and
    // so does a channel that does not play. The array is always filled when count is in range.
    // msBefore reads the samples it played that many ms earlier (not before its start): a frame
    // that stands for several shorter ones reads what each of them would have read.
    Result getSpectrum(ChannelHandle channel, float* values, int count, int channelOffset, Window window,
                       uint32_t msBefore = 0);

    // Per-frame work: ends channels that ran past their sound.
    Result update();
    // Manual clock only: the time in milliseconds that positions follow.
    Result setClock(uint64_t ms);

private:
    struct Slot {
        uint32_t generation = 0;
        Sound* sound = nullptr;
        bool playing = false;
        bool paused = false;
        uint64_t position = 0;    // Device: frames in 32.32 fixed point
        uint64_t anchorFrame = 0; // Wall and Manual: frame at anchorClock
        uint64_t anchorClock = 0;
    };

    static void deviceCallback(void* user, uint8_t* stream, int length);
    void mix(int16_t* out, int frames);
    uint64_t now() const;
    Slot* find(ChannelHandle channel);
    bool ownsSound(const Sound* sound) const;
    uint64_t currentFrame(Slot& slot);
    void refresh(Slot& slot);
    void openDevice(const InitOptions& options);

    bool ready = false;
    bool deviceOpen = false;
    ClockMode mode = ClockMode::Manual;
    std::string deviceErrorText;
    std::string soundFailure;
    int deviceRate = 44100;
    uint64_t manualClock = 0;
    std::vector<Slot> slots;
    std::vector<std::unique_ptr<Sound>> sounds;
    std::vector<float> mixBuffer;
    SpectrumAnalyser analyser;
};

Result createSystem(std::unique_ptr<System>& system);

} // namespace audio
