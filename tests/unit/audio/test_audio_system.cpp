/*
 * Tests decoding, playback and offline WAV writing with real sound files in a temporary directory.
 * The decoding tests write a file, or damage a good one, and compare the decoded Sound or the
 * error code with what is expected. Most playback tests run on the manual clock, where setClock
 * sets the time in milliseconds, so positions are exact numbers and nothing has to sleep. The
 * device tests choose an SDL audio driver through the environment before init and then follow real
 * time. A Sound from decodeSoundFile belongs to the caller, while one from createSound stays with
 * the system until releaseSound.
 */
#include <gtest/gtest.h>

#include <sndfile.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "audio/AudioSystem.h"
#include "audio/Sound.h"
#include "support/AudioTestSupport.h"

namespace {

constexpr int Rate = 44100;

// --- decoding --------------------------------------------------------------------------------

struct FormatCase {
    const char* name;
    int format;
    int rate;
};

class DecodeFormat : public ::testing::TestWithParam<FormatCase> {};

TEST_P(DecodeFormat, DecodesWhatItWasGiven) {
    const FormatCase c = GetParam();
    TempDir temp{"audio"};
    const std::string path = temp.file(c.name);
    // Two seconds, left and right at different pitches.
    ASSERT_TRUE(writeSoundFile(path, c.format, c.rate, 2, 2 * c.rate, [&](int64_t i, int ch) {
        return sine(ch == 0 ? 440.0 : 1760.0, c.rate, i, 0.5);
    }));
    std::unique_ptr<audio::Sound> sound;
    ASSERT_EQ(audio::decodeSoundFile(path, sound), audio::Result::Ok);
    ASSERT_NE(sound, nullptr);
    EXPECT_EQ(sound->channels(), 2);
    EXPECT_EQ(sound->sampleRate(), c.rate);
    // Lossy coders may pad a little; the length stays within a twentieth of a second.
    EXPECT_NEAR(static_cast<double>(sound->lengthMs()), 2000.0, 50.0);
    // The left channel still carries its sine: the loudest value sits at 440 Hz.
    audio::SpectrumAnalyser analyser;
    std::vector<float> values(512);
    ASSERT_EQ(analyser.analyse(*sound, 0, c.rate, audio::Window::Hamming, 512, values.data()),
              audio::Result::Ok);
    // 512 values come from a transform of 1024 frames, so index times rate / 1024 gives hertz. At
    // 44100 Hz a step is about 43.07 Hz, and index 10 reads as 430.7 Hz.
    const double peakHz = (std::max_element(values.begin(), values.end()) - values.begin()) * c.rate / 1024.0;
    // The tolerance is one step, because 440 Hz falls between two values at each of the rates
    // used. At 48000 Hz it lies at 9.39, and a peak at index 9 reads as 421.9 Hz.
    EXPECT_NEAR(peakHz, 440.0, c.rate / 1024.0);
}

INSTANTIATE_TEST_SUITE_P(Formats, DecodeFormat,
                         ::testing::Values(FormatCase{"pcm16.wav", SF_FORMAT_WAV | SF_FORMAT_PCM_16, 44100},
                                           FormatCase{"float.wav", SF_FORMAT_WAV | SF_FORMAT_FLOAT, 22050},
                                           FormatCase{"music.flac", SF_FORMAT_FLAC | SF_FORMAT_PCM_16, 48000},
                                           FormatCase{"music.ogg", SF_FORMAT_OGG | SF_FORMAT_VORBIS, 44100},
                                           FormatCase{"music.opus", SF_FORMAT_OGG | SF_FORMAT_OPUS, 48000},
                                           FormatCase{"music.mp3", SF_FORMAT_MPEG | SF_FORMAT_MPEG_LAYER_III,
                                                      44100}),
                         [](const auto& info) {
                             std::string name = info.param.name;
                             // googletest does not accept dots in test names, so pcm16.wav becomes
                             // pcm16_wav. Each name needs a dot: without one, find returns npos
                             // and the write lands outside the string.
                             name[name.find('.')] = '_';
                             return name;
                         });

struct BadFileCase {
    const char* label;
    // Turns the bytes of a good file into the bad one (an empty result writes an empty file).
    std::vector<char> (*damage)(const std::vector<char>&);
    audio::Result expected;
};

std::vector<char> empty(const std::vector<char>&) {
    return {};
}
std::vector<char> headerOnly(const std::vector<char>& good) {
    // 44 bytes is the length of a plain PCM WAV header. It still announces 176400 bytes of samples
    // (44100 frames, 2 channels, 2 bytes each), but none follow.
    return {good.begin(), good.begin() + 44};
}
// The header survives and still promises the full length. A decoder that settled for the samples
// it finds would return a shorter sound; here that has to be BadFormat.
std::vector<char> firstHalf(const std::vector<char>& good) {
    return {good.begin(), good.begin() + static_cast<std::ptrdiff_t>(good.size() / 2)};
}
// The smallest possible truncation: the last 16-bit sample loses one of its two bytes. The input
// must not be empty, or end() - 1 is out of range.
std::vector<char> lastByteMissing(const std::vector<char>& good) {
    return {good.begin(), good.end() - 1};
}
std::vector<char> text(const std::vector<char>&) {
    std::string words = "{VRLDS1}\npaths {\n sound = resources/sound/;\n}\n";
    return {words.begin(), words.end()};
}
// The fixed seed and unsigned arithmetic, which wraps modulo 2^32, give the same 4096 bytes on
// every run, so a failure can be repeated.
std::vector<char> noise(const std::vector<char>&) {
    std::vector<char> bytes(4096);
    uint32_t x = 12345;
    for (char& b : bytes) {
        x = x * 1664525u + 1013904223u;
        b = static_cast<char>(x >> 24);
    }
    return bytes;
}
// Keeps the 12 bytes that mark a WAV file (RIFF, a size, WAVE) and puts noise where the chunks
// should be. Looking at the signature alone would not catch it; the chunks have to be read.
std::vector<char> riffWithGarbage(const std::vector<char>& good) {
    std::vector<char> bytes(good.begin(), good.begin() + 12);
    std::vector<char> rest = noise(good);
    bytes.insert(bytes.end(), rest.begin(), rest.end());
    return bytes;
}

class DecodeDamaged : public ::testing::TestWithParam<BadFileCase> {};

TEST_P(DecodeDamaged, FailsCleanly) {
    const BadFileCase c = GetParam();
    TempDir temp{"audio"};
    const std::string good = temp.file("good.wav");
    ASSERT_TRUE(writeSoundFile(good, SF_FORMAT_WAV | SF_FORMAT_PCM_16, Rate, 2, Rate,
                               [](int64_t i, int) { return sine(440.0, Rate, i, 0.5); }));
    const std::string bad = temp.file("bad.wav");
    writeBytes(bad, c.damage(readBytes(good)));

    std::unique_ptr<audio::Sound> sound;
    EXPECT_EQ(audio::decodeSoundFile(bad, sound), c.expected);
    EXPECT_EQ(sound, nullptr);

    audio::System system;
    audio::InitOptions options;
    options.manualClock = true;
    ASSERT_EQ(system.init(2, options), audio::Result::Ok);
    audio::Sound* handle = nullptr;
    // Loading the good file first leaves handle non-null, which gives the null check below
    // something to prove.
    ASSERT_EQ(system.createSound(good, &handle), audio::Result::Ok);
    EXPECT_EQ(system.createSound(bad, &handle), c.expected);
    EXPECT_EQ(handle, nullptr); // a failure leaves no stale handle behind
}

INSTANTIATE_TEST_SUITE_P(
    Files, DecodeDamaged,
    ::testing::Values(BadFileCase{"Empty", empty, audio::Result::BadFormat},
                      BadFileCase{"HeaderOnly", headerOnly, audio::Result::BadFormat},
                      BadFileCase{"Truncated", firstHalf, audio::Result::BadFormat},
                      BadFileCase{"LastByteMissing", lastByteMissing, audio::Result::BadFormat},
                      BadFileCase{"Text", text, audio::Result::BadFormat},
                      BadFileCase{"Noise", noise, audio::Result::BadFormat},
                      BadFileCase{"RiffWithGarbage", riffWithGarbage, audio::Result::BadFormat}),
    [](const auto& info) { return std::string(info.param.label); });

TEST(Decode, MissingFileIsNotFound) {
    std::unique_ptr<audio::Sound> sound;
    EXPECT_EQ(audio::decodeSoundFile("/nonexistent/showcore/music.ogg", sound), audio::Result::FileNotFound);
    EXPECT_EQ(sound, nullptr);
    EXPECT_EQ(audio::decodeSound(nullptr, 0, sound), audio::Result::BadFormat);
}

TEST(Decode, WildFloatSamplesAreTamed) {
    TempDir temp{"audio"};
    const std::string path = temp.file("wild.wav");
    // Finite values are clamped to plus or minus 4, so 3.0 passes unchanged although it is above
    // full scale. NaN and infinity become 0 instead: 1e30 gives 4, but HUGE_VAL, which is
    // infinity, gives 0.
    const double values[] = {1e30, -1e30, 0.5, 3.0, std::nan(""), HUGE_VAL};
    ASSERT_TRUE(writeFloatWav(path, 8000, 1, 6, [&](int64_t i, int) { return values[i]; }));
    std::unique_ptr<audio::Sound> sound;
    ASSERT_EQ(audio::decodeSoundFile(path, sound), audio::Result::Ok);
    const float expected[] = {4.0f, -4.0f, 0.5f, 3.0f, 0.0f, 0.0f};
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(sound->sample(i, 0), expected[i]) << "sample " << i;
    // So the spectrum of such a file stays finite.
    audio::SpectrumAnalyser analyser;
    std::vector<float> values512(512);
    // At position 6 the window holds all six samples, with silence before the start of the sound
    // filling the rest. A single NaN let through would spread over the whole spectrum.
    ASSERT_EQ(analyser.analyse(*sound, 0, 6, audio::Window::Rectangle, 512, values512.data()),
              audio::Result::Ok);
    for (float v : values512)
        ASSERT_TRUE(std::isfinite(v));
}

// --- playback on the manual clock ---------------------------------------------------------

class ManualPlayback : public ::testing::Test {
protected:
    void SetUp() override {
        audio::InitOptions options;
        options.manualClock = true;
        ASSERT_EQ(system.init(2, options), audio::Result::Ok);
        ASSERT_EQ(system.clockMode(), audio::ClockMode::Manual);
        const std::string path = temp.file("three-seconds.wav");
        ASSERT_TRUE(
            writeFloatWav(path, Rate, 2, 3 * Rate, [](int64_t i, int) { return sine(440.0, Rate, i, 0.5); }));
        ASSERT_EQ(system.createSound(path, &sound), audio::Result::Ok);
    }

    // Uses EXPECT because the ASSERT macros need a function that returns void. A failed call is
    // recorded and the test carries on.
    uint64_t positionMs(audio::ChannelHandle channel) {
        uint64_t ms = 0;
        EXPECT_EQ(system.getPosition(channel, ms, audio::TimeUnit::Milliseconds), audio::Result::Ok);
        return ms;
    }

    bool playing(audio::ChannelHandle channel) {
        bool answer = false;
        EXPECT_EQ(system.isPlaying(channel, &answer), audio::Result::Ok);
        return answer;
    }

    TempDir temp{"audio"};
    audio::System system;
    audio::Sound* sound = nullptr;
};

// A position is the place of the last start or seek plus the clock time since then: 1000 ms set at
// clock 250 reads 1350 at clock 600, which is 350 ms later.
TEST_F(ManualPlayback, PositionFollowsTheClockAndSeeksMoveIt) {
    audio::ChannelHandle channel;
    ASSERT_EQ(system.playSound(audio::ChannelFree, sound, false, channel), audio::Result::Ok);
    EXPECT_EQ(positionMs(channel), 0u);
    system.setClock(250);
    EXPECT_EQ(positionMs(channel), 250u);

    ASSERT_EQ(system.setPosition(channel, 1000, audio::TimeUnit::Milliseconds), audio::Result::Ok);
    EXPECT_EQ(positionMs(channel), 1000u);
    system.setClock(600);
    EXPECT_EQ(positionMs(channel), 1350u);

    // Back again, and by frames: sample-accurate.
    ASSERT_EQ(system.setPosition(channel, 22050, audio::TimeUnit::Frames), audio::Result::Ok);
    uint64_t frame = 0;
    ASSERT_EQ(system.getPosition(channel, frame, audio::TimeUnit::Frames), audio::Result::Ok);
    EXPECT_EQ(frame, 22050u);
    system.setClock(700);
    ASSERT_EQ(system.getPosition(channel, frame, audio::TimeUnit::Frames), audio::Result::Ok);
    EXPECT_EQ(frame, 22050u + 4410u);
}

TEST_F(ManualPlayback, StartPositionStartsThere) {
    audio::ChannelHandle channel;
    system.setClock(10000); // any clock value: the start position counts from the moment of the start
    // ChannelReuse also works with a handle that names no channel yet. Starting paused lets the
    // seek happen before any time counts.
    ASSERT_EQ(system.playSound(audio::ChannelReuse, sound, true, channel), audio::Result::Ok);
    ASSERT_EQ(system.setPosition(channel, 1500, audio::TimeUnit::Milliseconds), audio::Result::Ok);
    system.setClock(10400); // paused: nothing moves
    EXPECT_EQ(positionMs(channel), 1500u);
    // Time spent paused does not count: 400 ms have passed on the clock, yet at 10500 the position
    // is only 1500 + 100 ms.
    ASSERT_EQ(system.setPaused(channel, false), audio::Result::Ok);
    system.setClock(10500);
    EXPECT_EQ(positionMs(channel), 1600u);
}

// The sound lasts 3000 ms. Its very end is still a valid target, 3001 is not, and a refused seek
// leaves the position where it was.
TEST_F(ManualPlayback, SeekBeyondTheEndIsRefused) {
    audio::ChannelHandle channel;
    ASSERT_EQ(system.playSound(audio::ChannelFree, sound, false, channel), audio::Result::Ok);
    EXPECT_EQ(system.setPosition(channel, 3001, audio::TimeUnit::Milliseconds),
              audio::Result::InvalidPosition);
    EXPECT_EQ(positionMs(channel), 0u);
    EXPECT_EQ(system.setPosition(channel, 3000, audio::TimeUnit::Milliseconds), audio::Result::Ok);
}

// The end is exclusive: at 2999 ms the channel still plays, at 3000 ms it is finished.
TEST_F(ManualPlayback, TheEndStopsTheChannel) {
    audio::ChannelHandle channel;
    ASSERT_EQ(system.playSound(audio::ChannelFree, sound, false, channel), audio::Result::Ok);
    system.setClock(2999);
    system.update();
    EXPECT_TRUE(playing(channel));
    system.setClock(3000);
    system.update();
    EXPECT_FALSE(playing(channel));
    // The handle stays good: stop and the question without an answer both work.
    EXPECT_EQ(system.isPlaying(channel, nullptr), audio::Result::Ok);
    EXPECT_EQ(system.stop(channel), audio::Result::Ok);
    // Seeking, unlike isPlaying and stop, is refused once the channel has been stopped, even
    // though the handle is still the same.
    EXPECT_EQ(system.setPosition(channel, 0, audio::TimeUnit::Milliseconds), audio::Result::InvalidHandle);
}

TEST_F(ManualPlayback, HandlesOfReusedChannelsGoStale) {
    audio::ChannelHandle first;
    ASSERT_EQ(system.playSound(audio::ChannelFree, sound, false, first), audio::Result::Ok);
    audio::ChannelHandle second;
    ASSERT_EQ(system.playSound(audio::ChannelFree, sound, false, second), audio::Result::Ok);
    EXPECT_NE(first.index, second.index);
    audio::ChannelHandle third;
    EXPECT_EQ(system.playSound(audio::ChannelFree, sound, false, third), audio::Result::NoFreeChannel);

    // Reusing keeps the handle; a stopped slot handed out again invalidates the old handle.
    audio::ChannelHandle reused = first;
    ASSERT_EQ(system.playSound(audio::ChannelReuse, sound, false, reused), audio::Result::Ok);
    EXPECT_EQ(reused.index, first.index);
    EXPECT_EQ(reused.generation, first.generation);
    ASSERT_EQ(system.stop(first), audio::Result::Ok);
    audio::ChannelHandle fresh;
    // second still plays, so the only free slot is the one that first had. The index is therefore
    // the same, and checking the index alone would let the old handle control the new sound.
    ASSERT_EQ(system.playSound(audio::ChannelFree, sound, false, fresh), audio::Result::Ok);
    EXPECT_EQ(fresh.index, first.index);
    EXPECT_EQ(system.isPlaying(first, nullptr), audio::Result::InvalidHandle);
    EXPECT_EQ(system.stop(first), audio::Result::InvalidHandle);
    EXPECT_EQ(system.isPlaying(audio::ChannelHandle(), nullptr), audio::Result::InvalidHandle);
}

// Releasing a sound stops the channel that plays it but keeps the channel handle valid, so
// isPlaying still answers Ok. The released pointer is refused from then on, by releaseSound and
// playSound alike.
TEST_F(ManualPlayback, ReleasedSoundsStopTheirChannels) {
    audio::ChannelHandle channel;
    ASSERT_EQ(system.playSound(audio::ChannelFree, sound, false, channel), audio::Result::Ok);
    ASSERT_EQ(system.releaseSound(sound), audio::Result::Ok);
    EXPECT_FALSE(playing(channel));
    EXPECT_EQ(system.releaseSound(sound), audio::Result::InvalidHandle);
    EXPECT_EQ(system.playSound(audio::ChannelFree, sound, false, channel), audio::Result::InvalidHandle);
}

// NotReady covers both wrong orders: calls before init, and a second init without release in
// between. A refused init(0) leaves the system unstarted, so the next init succeeds.
TEST(AudioSystem, RefusesUseBeforeInitAndDoubleInit) {
    audio::System system;
    audio::Sound* sound = nullptr;
    EXPECT_EQ(system.createSound("whatever.ogg", &sound), audio::Result::NotReady);
    EXPECT_EQ(system.update(), audio::Result::NotReady);
    EXPECT_EQ(system.init(0), audio::Result::InvalidParameter);
    audio::InitOptions options;
    options.manualClock = true;
    ASSERT_EQ(system.init(32, options), audio::Result::Ok);
    EXPECT_EQ(system.init(32, options), audio::Result::NotReady);
    system.release();
    EXPECT_EQ(system.init(32, options), audio::Result::Ok);
}

// --- the real device, headless --------------------------------------------------------------

// Sets an environment variable for the length of a test.
class ScopedEnv {
public:
    // Keeps the name pointer without copying the text, so the name must outlive the object, as a
    // string literal does. The old value is copied, because setenv may invalidate what getenv
    // returned.
    ScopedEnv(const char* name, const char* value) : name(name) {
        if (const char* old = std::getenv(name))
            saved = old, hadValue = true;
        setenv(name, value, 1);
    }
    ~ScopedEnv() {
        if (hadValue)
            setenv(name, saved.c_str(), 1);
        else
            unsetenv(name);
    }

private:
    const char* name;
    std::string saved;
    // Tells a variable that was set to an empty string from one that was not set at all; saved is
    // empty in both cases.
    bool hadValue = false;
};

// Waits (at most a generous while) until the channel's position passes the given one.
bool advancesPast(audio::System& system, audio::ChannelHandle channel, uint64_t ms) {
    // 500 rounds of 10 ms make about 5 seconds before giving up, while a channel that moves ends
    // the wait early.
    for (int i = 0; i < 500; ++i) {
        uint64_t position = 0;
        system.getPosition(channel, position, audio::TimeUnit::Milliseconds);
        if (position > ms)
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return false;
}

struct DeviceCase {
    const char* label;
    const char* driver;
    audio::ClockMode mode;
};

class DevicePlayback : public ::testing::TestWithParam<DeviceCase> {};

TEST_P(DevicePlayback, PlaysAndSeeksInRealTime) {
    const DeviceCase c = GetParam();
    // The driver has to be chosen before init opens the audio device. Being declared before
    // system, this object is also destroyed after it, so the old value returns only once the
    // system is gone.
    ScopedEnv driver("SDL_AUDIODRIVER", c.driver);
    TempDir temp{"audio"};
    const std::string path = temp.file("tone.wav");
    ASSERT_TRUE(
        writeFloatWav(path, Rate, 1, 10 * Rate, [](int64_t i, int) { return sine(440.0, Rate, i, 0.25); }));

    audio::System system;
    ASSERT_EQ(system.init(32), audio::Result::Ok);
    ASSERT_EQ(system.clockMode(), c.mode) << system.deviceError();
    // An error text must exist exactly when the device could not be opened. init still returns Ok
    // then, and the channels run on the wall clock.
    EXPECT_EQ(system.deviceError().empty(), c.mode == audio::ClockMode::Device);
    audio::Sound* sound = nullptr;
    ASSERT_EQ(system.createSound(path, &sound), audio::Result::Ok);
    audio::ChannelHandle channel;
    ASSERT_EQ(system.playSound(audio::ChannelFree, sound, false, channel), audio::Result::Ok);
    EXPECT_TRUE(advancesPast(system, channel, 0));

    ASSERT_EQ(system.setPosition(channel, 5000, audio::TimeUnit::Milliseconds), audio::Result::Ok);
    uint64_t position = 0;
    ASSERT_EQ(system.getPosition(channel, position, audio::TimeUnit::Milliseconds), audio::Result::Ok);
    // Time runs on between the seek and this question, so only a range can be checked: not before
    // the target and not past the end of the ten-second sound.
    EXPECT_GE(position, 5000u);
    EXPECT_LT(position, 10000u);
    EXPECT_TRUE(advancesPast(system, channel, 5000));

    std::vector<float> values(512);
    EXPECT_EQ(system.getSpectrum(channel, values.data(), 512, 0, audio::Window::Hamming), audio::Result::Ok);
    const double peakHz = (std::max_element(values.begin(), values.end()) - values.begin()) * Rate / 1024.0;
    // 43.0 is just under one step of 43.07 Hz. Index 10 (430.7 Hz) and 11 (473.7 Hz) pass, index 9
    // (387.6 Hz) does not.
    EXPECT_NEAR(peakHz, 440.0, 43.0);

    ASSERT_EQ(system.stop(channel), audio::Result::Ok);
    bool playing = true;
    ASSERT_EQ(system.isPlaying(channel, &playing), audio::Result::Ok);
    EXPECT_FALSE(playing);
}

INSTANTIATE_TEST_SUITE_P(Drivers, DevicePlayback,
                         ::testing::Values(DeviceCase{"Dummy", "dummy", audio::ClockMode::Device},
                                           DeviceCase{"NoDevice", "no-such-driver", audio::ClockMode::Wall}),
                         [](const auto& info) { return std::string(info.param.label); });

// --- offline rendering ------------------------------------------------------------------------

TEST(WavWriter, SameSpanGivesTheSameBytesAndTheRightSamples) {
    TempDir temp{"audio"};
    const std::string path = temp.file("source.wav");
    // The channels differ, a sine on the left and a square wave with a period of 100 frames on the
    // right, so swapped or mixed channels show up in the sample check.
    ASSERT_TRUE(writeFloatWav(path, Rate, 2, Rate, [](int64_t i, int c) {
        return c == 0 ? sine(440.0, Rate, i, 0.5) : (i % 100 < 50 ? 0.25 : -0.25);
    }));
    std::unique_ptr<audio::Sound> sound;
    ASSERT_EQ(audio::decodeSoundFile(path, sound), audio::Result::Ok);

    // From 900 ms to 1100 ms: the last 100 ms of the sound and 100 ms of silence after it.
    const uint64_t from = sound->msToFrame(900), to = sound->msToFrame(1100);
    ASSERT_EQ(audio::writeWav(*sound, from, to, temp.file("a.wav")), audio::Result::Ok);
    ASSERT_EQ(audio::writeWav(*sound, from, to, temp.file("b.wav")), audio::Result::Ok);
    std::vector<char> a = readBytes(temp.file("a.wav"));
    // Two empty files would also compare as equal below.
    EXPECT_FALSE(a.empty());
    EXPECT_EQ(a, readBytes(temp.file("b.wav")));

    SF_INFO info{};
    SNDFILE* file = sf_open(temp.file("a.wav").c_str(), SFM_READ, &info);
    ASSERT_NE(file, nullptr);
    EXPECT_EQ(info.format, SF_FORMAT_WAV | SF_FORMAT_PCM_16);
    EXPECT_EQ(info.channels, 2);
    EXPECT_EQ(info.samplerate, Rate);
    ASSERT_EQ(static_cast<uint64_t>(info.frames), to - from);
    std::vector<short> samples(static_cast<size_t>(info.frames) * 2);
    sf_readf_short(file, samples.data(), info.frames);
    sf_close(file);
    for (uint64_t i = 0; i < to - from; ++i) {
        const int64_t frame = static_cast<int64_t>(from + i);
        for (int c = 0; c < 2; ++c) {
            // Values are rounded to the nearest step, not cut off: 0.25 on the right channel gives
            // 8191.75 and so 8192. Frames past the end are asked of the sound too, so sample has
            // to accept them.
            const int expected = static_cast<int>(std::lround(sound->sample(frame, c) * 32767.0f));
            ASSERT_EQ(samples[2 * i + static_cast<size_t>(c)], expected)
                << "frame " << frame << " channel " << c;
        }
    }
    // A span that ends before it starts is refused, and a missing folder is reported, not created.
    EXPECT_EQ(audio::writeWav(*sound, to, from, temp.file("c.wav")), audio::Result::InvalidParameter);
    EXPECT_EQ(audio::writeWav(*sound, from, to, temp.file("no/such/folder.wav")), audio::Result::WriteFailed);
}

} // namespace
