/*
 * Plays decoded sounds on a fixed table of slots and answers position, state and spectrum queries
 * through handles. init has to come before loading or playing: it sizes the table and settles on
 * one of three clocks. With an open device, SDL calls mix from its own thread, so the slots are
 * shared and the channel methods take DeviceLock before touching them. In that mode mix advances
 * the position and ends finished slots; in the other two, currentFrame computes the frame from an
 * anchor and refresh ends them. Slots hold plain pointers to sounds that the system's list owns.
 */
#include "audio/AudioSystem.h"

#include <SDL/SDL.h>

#include <algorithm>
#include <chrono>
#include <cmath>

namespace audio {

namespace {

constexpr int MaxChannels = 4096;

// Holds the device's callback off while the main thread changes channel state.
class DeviceLock {
public:
    // With active false the lock does nothing, so the same channel code runs in the Wall and
    // Manual modes, where no SDL device is open.
    explicit DeviceLock(bool active) : active(active) {
        if (active)
            SDL_LockAudio();
    }
    ~DeviceLock() {
        if (active)
            SDL_UnlockAudio();
    }
    DeviceLock(const DeviceLock&) = delete;
    DeviceLock& operator=(const DeviceLock&) = delete;

private:
    bool active;
};

} // namespace

const char* resultText(Result result) {
    switch (result) {
    case Result::Ok:
        return "no error";
    case Result::InvalidHandle:
        return "invalid handle";
    case Result::InvalidParameter:
        return "invalid parameter";
    case Result::NotReady:
        return "system not ready";
    case Result::FileNotFound:
        return "file not found";
    case Result::BadFormat:
        return "unsupported or damaged audio data";
    case Result::TooLong:
        return "audio too long";
    case Result::NoFreeChannel:
        return "no free channel";
    case Result::InvalidPosition:
        return "position beyond the end";
    case Result::WriteFailed:
        return "write failed";
    }
    // Every enumerator returns above, so this is reached only by a number cast to Result that has
    // no name.
    return "unknown result";
}

// The new system is not initialised yet: calls such as createSound and playSound return NotReady
// until init succeeds.
Result createSystem(std::unique_ptr<System>& system) {
    system = std::make_unique<System>();
    return Result::Ok;
}

System::System() = default;

// The device callback holds a raw pointer to this object, so the device must be closed before the
// members go.
System::~System() {
    release();
}

// A second call returns NotReady until release has run. A device that cannot be opened is not a
// failure: the result is still Ok, the mode becomes Wall and deviceError holds the reason.
Result System::init(int maxChannels, const InitOptions& options) {
    if (ready)
        return Result::NotReady;
    if (maxChannels < 1 || maxChannels > MaxChannels || options.deviceRate < 8000 ||
        options.deviceRate > 192000 || options.bufferFrames < 64 || options.bufferFrames > 65536)
        return Result::InvalidParameter;
    // Slots and deviceRate are set before openDevice because the callback may run before that call
    // returns, and mix walks the slots and divides by the rate.
    slots.assign(static_cast<size_t>(maxChannels), Slot());
    deviceRate = options.deviceRate;
    manualClock = 0;
    deviceErrorText.clear();
    if (options.manualClock) {
        mode = ClockMode::Manual;
    } else {
        openDevice(options);
        if (!deviceOpen) {
            mode = ClockMode::Wall;
        }
    }
    ready = true;
    return Result::Ok;
}

void System::openDevice(const InitOptions& options) {
    // Two floats per frame, so 1024 frames give 2048 values. It must be sized before the callback
    // starts: mix takes its block length from it and would never advance with a length of zero.
    mixBuffer.assign(static_cast<size_t>(options.bufferFrames) * 2, 0.0f);
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        deviceErrorText = SDL_GetError();
        return;
    }
    SDL_AudioSpec desired{};
    desired.freq = options.deviceRate;
    desired.format = AUDIO_S16SYS;
    desired.channels = 2;
    desired.samples = static_cast<Uint16>(options.bufferFrames);
    desired.callback = deviceCallback;
    desired.userdata = this;
    // No "obtained" spec: SDL converts to whatever the hardware wants, so the mixer always
    // writes 16-bit stereo at the rate asked for.
    if (SDL_OpenAudio(&desired, nullptr) != 0) {
        deviceErrorText = SDL_GetError();
        // Balances the SDL_InitSubSystem above, since release only shuts the subsystem down when
        // deviceOpen is set.
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return;
    }
    deviceOpen = true;
    mode = ClockMode::Device;
    // SDL opens the device paused and this starts the callbacks, so it comes last, once everything
    // mix reads is in place.
    SDL_PauseAudio(0);
}

// The device is closed first, which ends the callbacks; only then can the slots, sounds and mix
// buffer be freed. Calling it again, or without init, does no harm, and the destructor relies on
// that.
void System::release() {
    if (deviceOpen) {
        SDL_CloseAudio();
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        deviceOpen = false;
    }
    slots.clear();
    sounds.clear();
    mixBuffer.clear();
    ready = false;
    mode = ClockMode::Manual;
}

uint64_t System::now() const {
    if (mode == ClockMode::Manual)
        return manualClock;
    using namespace std::chrono;
    return static_cast<uint64_t>(duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
}

// The clock may be set back: currentFrame then counts no elapsed time for a later anchor. A
// channel that refresh has already ended stays ended, though.
Result System::setClock(uint64_t ms) {
    if (!ready || mode != ClockMode::Manual)
        return Result::NotReady;
    manualClock = ms;
    return Result::Ok;
}

Result System::createSound(const std::string& path, Sound** sound) {
    if (sound == nullptr)
        return Result::InvalidParameter;
    *sound = nullptr;
    if (!ready)
        return Result::NotReady;
    std::unique_ptr<Sound> decoded;
    soundFailure.clear();
    Result result = decodeSoundFile(path, decoded, &soundFailure);
    if (result != Result::Ok)
        return result;
    *sound = decoded.get();
    // The list may reallocate as it grows, but it moves only the owning pointers, so the Sound
    // address handed to the caller stays the same. The callback never reads this list, so no lock
    // is needed.
    sounds.push_back(std::move(decoded));
    return Result::Ok;
}

Result System::createSound(const uint8_t* bytes, size_t size, Sound** sound) {
    if (sound == nullptr)
        return Result::InvalidParameter;
    *sound = nullptr;
    if (!ready)
        return Result::NotReady;
    std::unique_ptr<Sound> decoded;
    Result result = decodeSound(bytes, size, decoded);
    if (result != Result::Ok)
        return result;
    *sound = decoded.get();
    sounds.push_back(std::move(decoded));
    return Result::Ok;
}

bool System::ownsSound(const Sound* sound) const {
    return sound != nullptr &&
           std::any_of(sounds.begin(), sounds.end(), [sound](const auto& s) { return s.get() == sound; });
}

// Slots are detached under the lock before the sound is erased, otherwise mix could read freed
// samples. The handles of those slots still resolve, which is why getPosition checks for a null
// sound; the other methods are covered by playing being false.
Result System::releaseSound(Sound* sound) {
    if (!ready)
        return Result::NotReady;
    auto found =
        std::find_if(sounds.begin(), sounds.end(), [sound](const auto& s) { return s.get() == sound; });
    if (found == sounds.end())
        return Result::InvalidHandle;
    {
        DeviceLock lock(deviceOpen);
        for (Slot& slot : slots)
            if (slot.sound == sound) {
                slot.sound = nullptr;
                slot.playing = false;
            }
    }
    sounds.erase(found);
    return Result::Ok;
}

// Turns a handle into its slot, or null when the index is out of range or the slot has since been
// handed out again. Generation 0 marks a slot that was never played. It takes no lock itself, so
// callers hold one while they use the slot.
System::Slot* System::find(ChannelHandle channel) {
    if (!ready || channel.index < 0 || channel.index >= static_cast<int>(slots.size()))
        return nullptr;
    Slot& slot = slots[static_cast<size_t>(channel.index)];
    if (slot.generation != channel.generation || slot.generation == 0)
        return nullptr;
    return &slot;
}

Result System::playSound(int channelSelect, Sound* sound, bool paused, ChannelHandle& channel) {
    if (!ready)
        return Result::NotReady;
    if (!ownsSound(sound))
        return Result::InvalidHandle;

    DeviceLock lock(deviceOpen);
    int index = -1;
    bool reused = false;
    // Reuse keeps the generation, so all copies of the handle go on working with the new sound. A
    // handle that no longer resolves falls through to the search for an idle slot.
    if (channelSelect == ChannelReuse && find(channel) != nullptr) {
        index = channel.index;
        reused = true;
    } else if (channelSelect == ChannelFree || channelSelect == ChannelReuse) {
        // A paused channel still has playing set, so it is never taken as idle.
        for (size_t i = 0; i < slots.size(); ++i)
            if (!slots[i].playing) {
                index = static_cast<int>(i);
                break;
            }
        if (index < 0)
            return Result::NoFreeChannel;
    } else if (channelSelect >= 0 && channelSelect < static_cast<int>(slots.size())) {
        index = channelSelect;
    } else {
        return Result::InvalidParameter;
    }

    Slot& slot = slots[static_cast<size_t>(index)];
    if (!reused) {
        // A fresh handle: whoever kept the old one of this slot can no longer steer it.
        ++slot.generation;
        // Skips 0 when the counter wraps, because find rejects that value.
        if (slot.generation == 0)
            slot.generation = 1;
    }
    slot.sound = sound;
    slot.playing = true;
    slot.paused = paused;
    // Both ways of keeping time are reset together: position serves the Device mode, the anchor
    // pair serves the other two.
    slot.position = 0;
    slot.anchorFrame = 0;
    slot.anchorClock = now();
    channel.index = index;
    channel.generation = slot.generation;
    return Result::Ok;
}

// Outside the Device mode the frame is the anchor plus the time since then: anchor frame 44100 and
// 500 ms at 44100 Hz give 44100 + 22050 = 66150. The result may lie past the end of the sound;
// refresh and getPosition compare it with the length. The sound must not be null unless the slot
// is paused or the mode is Device.
uint64_t System::currentFrame(Slot& slot) {
    if (mode == ClockMode::Device)
        return slot.position >> 32;
    if (slot.paused)
        return slot.anchorFrame;
    const uint64_t t = now();
    // The subtraction is unsigned, so a clock behind the anchor would otherwise wrap to a huge
    // time and end the channel.
    const uint64_t elapsed = t > slot.anchorClock ? t - slot.anchorClock : 0;
    return slot.anchorFrame + elapsed * static_cast<uint64_t>(slot.sound->sampleRate()) / 1000u;
}

// Does nothing in the Device mode, where mix clears playing itself. Testing playing first also
// keeps a slot with a released sound from being dereferenced.
void System::refresh(Slot& slot) {
    if (slot.playing && mode != ClockMode::Device && currentFrame(slot) >= slot.sound->frames())
        slot.playing = false;
}

Result System::setPosition(ChannelHandle channel, uint64_t position, TimeUnit unit) {
    DeviceLock lock(deviceOpen);
    Slot* slot = find(channel);
    if (slot == nullptr)
        return Result::InvalidHandle;
    refresh(*slot);
    if (!slot->playing)
        return Result::InvalidHandle;
    uint64_t frame = unit == TimeUnit::Milliseconds ? slot->sound->msToFrame(position) : position;
    // A position equal to the length is accepted; the channel then ends at the next refresh or mix
    // that reaches it.
    if (frame > slot->sound->frames())
        return Result::InvalidPosition;
    slot->position = frame << 32;
    slot->anchorFrame = frame;
    slot->anchorClock = now();
    return Result::Ok;
}

// Does not require the channel to be playing: one that ran out still answers, and the clamp makes
// it report the full length.
Result System::getPosition(ChannelHandle channel, uint64_t& position, TimeUnit unit) {
    DeviceLock lock(deviceOpen);
    Slot* slot = find(channel);
    if (slot == nullptr || slot->sound == nullptr)
        return Result::InvalidHandle;
    uint64_t frame = std::min(currentFrame(*slot), slot->sound->frames());
    position = unit == TimeUnit::Milliseconds ? slot->sound->frameToMs(frame) : frame;
    return Result::Ok;
}

Result System::setPaused(ChannelHandle channel, bool paused) {
    DeviceLock lock(deviceOpen);
    Slot* slot = find(channel);
    if (slot == nullptr)
        return Result::InvalidHandle;
    refresh(*slot);
    if (!slot->playing)
        return Result::InvalidHandle;
    if (slot->paused == paused)
        return Result::Ok;
    // Re-anchor so that a clock-driven position neither jumps nor loses the paused time.
    slot->anchorFrame = currentFrame(*slot);
    slot->anchorClock = now();
    slot->paused = paused;
    return Result::Ok;
}

Result System::isPlaying(ChannelHandle channel, bool* playing) {
    DeviceLock lock(deviceOpen);
    Slot* slot = find(channel);
    if (slot == nullptr)
        return Result::InvalidHandle;
    refresh(*slot);
    // A paused channel counts as playing.
    if (playing != nullptr)
        *playing = slot->playing;
    return Result::Ok;
}

Result System::stop(ChannelHandle channel) {
    DeviceLock lock(deviceOpen);
    Slot* slot = find(channel);
    if (slot == nullptr)
        return Result::InvalidHandle;
    // Only the flag changes, so the handle stays valid until the slot is given to another
    // playback.
    slot->playing = false;
    return Result::Ok;
}

Result System::getSpectrum(ChannelHandle channel, float* values, int count, int channelOffset, Window window,
                           uint32_t msBefore) {
    if (values == nullptr || count < 1)
        return Result::InvalidParameter;
    if (count > MaxSpectrumValues) {
        std::fill(values, values + count, 0.0f);
        return Result::InvalidParameter;
    }
    const Sound* sound = nullptr;
    uint64_t frame = 0;
    Result result = Result::Ok;
    {
        // Only the sound and frame are picked up under the lock; the transform runs after it is
        // released so that the callback is not held up. The sound must therefore not be released
        // from another thread during the call.
        DeviceLock lock(deviceOpen);
        Slot* slot = find(channel);
        if (slot == nullptr) {
            result = Result::InvalidHandle;
        } else {
            refresh(*slot);
            if (slot->playing) {
                sound = slot->sound;
                frame = currentFrame(*slot);
                const uint64_t back =
                    static_cast<uint64_t>(msBefore) * static_cast<uint64_t>(sound->sampleRate()) / 1000u;
                // Stops at the start of the sound: 20 ms at 44100 Hz is 882 frames, so frame 500
                // gives 0 instead of wrapping.
                frame = frame > back ? frame - back : 0;
            }
        }
    }
    if (sound != nullptr) {
        int source = channelOffset;
        if (sound->channels() == 1 && channelOffset == 1)
            source = 0;
        if (channelOffset >= 0 && source < sound->channels())
            return analyser.analyse(*sound, source, static_cast<int64_t>(frame), window, count, values);
        result = Result::InvalidParameter;
    }
    // Reached with zeros for a bad handle, a bad offset or a channel that is not playing; the last
    // of these still returns Ok.
    std::fill(values, values + count, 0.0f);
    return result;
}

Result System::update() {
    if (!ready)
        return Result::NotReady;
    if (mode != ClockMode::Device)
        for (Slot& slot : slots)
            refresh(slot);
    return Result::Ok;
}

void System::deviceCallback(void* user, uint8_t* stream, int length) {
    auto* self = static_cast<System*>(user);
    // A frame is two 16-bit samples, 4 bytes, so 4096 bytes ask for 1024 frames. SDL holds its
    // audio lock around the callback, hence no DeviceLock here.
    self->mix(reinterpret_cast<int16_t*>(stream), length / 4);
}

void System::mix(int16_t* out, int frames) {
    const int block = static_cast<int>(mixBuffer.size() / 2);
    while (frames > 0) {
        // A request larger than the buffer is mixed in pieces: 1500 frames with a block of 1024
        // become 1024 and 476.
        const int n = std::min(frames, block);
        std::fill(mixBuffer.begin(), mixBuffer.begin() + 2 * n, 0.0f);
        for (Slot& slot : slots) {
            if (!slot.playing || slot.paused || slot.sound == nullptr)
                continue;
            const Sound& sound = *slot.sound;
            const int channels = sound.channels();
            // A mono sound feeds both sides; of a sound with more than two channels only the first
            // two are heard.
            const int right = channels > 1 ? 1 : 0;
            const uint64_t end = sound.frames();
            // Source frames per device frame, 32.32 fixed point; exactly 1.0 when the rates agree.
            const uint64_t step =
                (static_cast<uint64_t>(sound.sampleRate()) << 32) / static_cast<uint64_t>(deviceRate);
            for (int i = 0; i < n; ++i) {
                const uint64_t frame = slot.position >> 32;
                // A sound may end inside a block; the rest of the block already holds silence or
                // the other channels.
                if (frame >= end) {
                    slot.playing = false;
                    break;
                }
                const float frac = static_cast<float>(slot.position & 0xffffffffu) * (1.0f / 4294967296.0f);
                const int64_t f = static_cast<int64_t>(frame);
                float l = sound.sample(f, 0);
                float r = sound.sample(f, right);
                // Blends linearly towards the next frame: a 22050 Hz sound on a 44100 Hz device
                // steps by 0.5, so every second output frame is halfway between two source frames.
                // At equal rates a whole-frame position has no fraction and samples pass
                // unchanged. Past the last frame, sample returns 0.
                if (frac > 0.0f) {
                    l += (sound.sample(f + 1, 0) - l) * frac;
                    r += (sound.sample(f + 1, right) - r) * frac;
                }
                mixBuffer[2 * static_cast<size_t>(i)] += l;
                mixBuffer[2 * static_cast<size_t>(i) + 1] += r;
                slot.position += step;
            }
        }
        // Clamping waits until all channels are summed, so loud parts may still cancel. Two
        // channels at 0.8 add up to 1.6, which becomes 1.0 and then 32767 rather than overflowing
        // 16 bits.
        for (int i = 0; i < 2 * n; ++i)
            out[i] = static_cast<int16_t>(
                std::lround(std::clamp(mixBuffer[static_cast<size_t>(i)], -1.0f, 1.0f) * 32767.0f));
        out += 2 * n;
        frames -= n;
    }
}

} // namespace audio
