/*
 * Tests the spectrum analyser first on sounds built in memory, then through the playing channels
 * of an audio::System. The sines are placed exactly on a spectrum value, so both the index of the
 * peak and its height can be predicted. The direct tests pass a frame position to analyse. The
 * channel tests write a file, start it, move the manual clock forward and ask getSpectrum for the
 * samples just played, with an offset that selects the side.
 */
#include <gtest/gtest.h>

#include "support/ParamNames.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

#include "audio/AudioSystem.h"
#include "audio/Sound.h"
#include "audio/Spectrum.h"
#include "support/AudioTestSupport.h"

namespace {

constexpr int Rate = 44100;

// A decoded sound made straight from samples, without a file.
std::unique_ptr<audio::Sound> makeSound(int channels, int64_t frames,
                                        const std::function<double(int64_t, int)>& f) {
    // Samples are interleaved: channel c of frame i sits at i * channels + c.
    std::vector<float> samples(static_cast<size_t>(frames * channels));
    for (int64_t i = 0; i < frames; ++i)
        for (int c = 0; c < channels; ++c)
            samples[static_cast<size_t>(i * channels + c)] = static_cast<float>(f(i, c));
    return std::make_unique<audio::Sound>(channels, Rate, std::move(samples));
}

// Frequency of value k when count values are asked for.
double binHz(int count, double bin) {
    // count values come from 2 * count frames, so value 40 of 512 stands for 40 * 44100 / 1024,
    // about 1722.7 Hz. A whole bin number also puts whole periods into the window, which keeps
    // leakage low.
    return bin * Rate / (2.0 * count);
}

int peakOf(const std::vector<float>& values) {
    return static_cast<int>(std::max_element(values.begin(), values.end()) - values.begin());
}

struct PeakCase {
    audio::Window window;
    int count;
    int bin;
    double amplitude;
};

class SpectrumPeak : public ::testing::TestWithParam<PeakCase> {};

TEST_P(SpectrumPeak, SineLandsInItsBinWithItsAmplitude) {
    const PeakCase c = GetParam();
    auto sound =
        makeSound(1, Rate, [&](int64_t i, int) { return sine(binHz(c.count, c.bin), Rate, i, c.amplitude); });
    audio::SpectrumAnalyser analyser;
    std::vector<float> values(static_cast<size_t>(c.count), -1.0f);
    // Half a second in, the window (1024 frames for 512 values) lies wholly inside the one-second
    // sound, so no silence lowers the amplitude.
    ASSERT_EQ(analyser.analyse(*sound, 0, Rate / 2, c.window, c.count, values.data()), audio::Result::Ok);

    EXPECT_EQ(peakOf(values), c.bin);
    // The same 2 percent holds for every window shape, so the analyser has to make up for how much
    // each window weakens the signal.
    EXPECT_NEAR(values[static_cast<size_t>(c.bin)], c.amplitude, 0.02 * c.amplitude);
    // Away from the main lobe only leakage remains.
    for (int k = 0; k < c.count; ++k) {
        // A window spreads a sine over neighbouring values, and the main lobe of Blackman reaches
        // 3 to either side. For bin 40 the check covers values up to 36 and from 44 on.
        if (std::abs(k - c.bin) >= 4) {
            EXPECT_LT(values[static_cast<size_t>(k)], 0.05 * c.amplitude) << "value " << k;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Windows, SpectrumPeak,
                         ::testing::Values(PeakCase{audio::Window::Rectangle, 512, 40, 1.0},
                                           PeakCase{audio::Window::Triangle, 512, 40, 1.0},
                                           PeakCase{audio::Window::Hamming, 512, 40, 1.0},
                                           PeakCase{audio::Window::Hanning, 512, 100, 0.5},
                                           PeakCase{audio::Window::Blackman, 512, 200, 1.0},
                                           PeakCase{audio::Window::Triangle, 64, 5, 1.0},
                                           PeakCase{audio::Window::Hamming, 64, 10, 0.25},
                                           PeakCase{audio::Window::Hamming, 512, 511, 1.0}),
                         [](const auto& info) {
                             // Window and count alone are not unique, as Hamming with 512 occurs
                             // twice (bins 40 and 511), and googletest needs a different name for
                             // each case. The index is passed along as well.
                             return caseName(info.index,
                                             "window" + std::to_string(static_cast<int>(info.param.window)) +
                                                 "_" + std::to_string(info.param.count) + "_bins");
                         });

TEST(Spectrum, ReadsTheSamplesJustBeforeThePosition) {
    // One second of silence, then one second of a sine.
    auto sound =
        makeSound(1, 2 * Rate, [](int64_t i, int) { return i < Rate ? 0.0 : sine(binHz(512, 30), Rate, i); });
    audio::SpectrumAnalyser analyser;
    std::vector<float> values(512);

    // The window ends just before the position. At Rate it covers frames Rate - 1024 to Rate - 1,
    // all silent; at Rate + 1024 it covers exactly the first 1024 frames of the sine.
    ASSERT_EQ(analyser.analyse(*sound, 0, Rate, audio::Window::Hamming, 512, values.data()),
              audio::Result::Ok);
    EXPECT_EQ(*std::max_element(values.begin(), values.end()), 0.0f);

    ASSERT_EQ(analyser.analyse(*sound, 0, Rate + 1024, audio::Window::Hamming, 512, values.data()),
              audio::Result::Ok);
    EXPECT_EQ(peakOf(values), 30);
    EXPECT_NEAR(values[30], 1.0f, 0.02f);

    // Before the start and after the end of the sound there is only silence.
    ASSERT_EQ(analyser.analyse(*sound, 0, 0, audio::Window::Hamming, 512, values.data()), audio::Result::Ok);
    EXPECT_EQ(*std::max_element(values.begin(), values.end()), 0.0f);
    ASSERT_EQ(analyser.analyse(*sound, 0, 3 * Rate + 1024, audio::Window::Hamming, 512, values.data()),
              audio::Result::Ok);
    EXPECT_EQ(*std::max_element(values.begin(), values.end()), 0.0f);
}

TEST(Spectrum, RefusesCountsOutOfRange) {
    auto sound = makeSound(1, 1024, [](int64_t, int) { return 0.0; });
    audio::SpectrumAnalyser analyser;
    // One element above the maximum keeps the buffer large enough even for the count that is too
    // big. The 7.0 shows that a refused call leaves the buffer untouched.
    std::vector<float> values(audio::MaxSpectrumValues + 1, 7.0f);
    EXPECT_EQ(analyser.analyse(*sound, 0, 0, audio::Window::Hamming, 0, values.data()),
              audio::Result::InvalidParameter);
    EXPECT_EQ(
        analyser.analyse(*sound, 0, 0, audio::Window::Hamming, audio::MaxSpectrumValues + 1, values.data()),
        audio::Result::InvalidParameter);
    EXPECT_EQ(values[0], 7.0f);
    // The smallest transform still works.
    EXPECT_EQ(analyser.analyse(*sound, 0, 0, audio::Window::Triangle, 1, values.data()), audio::Result::Ok);
    EXPECT_EQ(values[0], 0.0f);
}

// Channel offsets through the system, as the effects ask: left 0, right 1.
class ChannelSpectrum : public ::testing::Test {
protected:
    void SetUp() override {
        audio::InitOptions options;
        options.manualClock = true;
        ASSERT_EQ(system.init(4, options), audio::Result::Ok);
    }

    // Each call moves the clock on by 500 ms, so the new channel has played enough for a full
    // window (1024 frames, about 23 ms). Channels started earlier move on too: a one-second sound
    // reaches its end with the next call.
    audio::ChannelHandle play(const std::string& path) {
        audio::Sound* sound = nullptr;
        EXPECT_EQ(system.createSound(path, &sound), audio::Result::Ok);
        audio::ChannelHandle channel;
        EXPECT_EQ(system.playSound(audio::ChannelFree, sound, false, channel), audio::Result::Ok);
        clock += 500;
        EXPECT_EQ(system.setClock(clock), audio::Result::Ok);
        return channel;
    }

    std::vector<float> spectrum(audio::ChannelHandle channel, int offset,
                                audio::Result expected = audio::Result::Ok) {
        // Filled with -1 so that zeros found later must have been written by getSpectrum, even
        // when it returned an error.
        std::vector<float> values(512, -1.0f);
        EXPECT_EQ(system.getSpectrum(channel, values.data(), 512, offset, audio::Window::Hamming), expected);
        return values;
    }

    TempDir temp{"audio"};
    audio::System system;
    uint64_t clock = 0;
};

TEST_F(ChannelSpectrum, StereoAnswersLeftAndRightApart) {
    const std::string path = temp.file("stereo.wav");
    ASSERT_TRUE(writeFloatWav(path, Rate, 2, Rate, [](int64_t i, int c) {
        return c == 0 ? sine(binHz(512, 20), Rate, i) : sine(binHz(512, 60), Rate, i, 0.5);
    }));
    audio::ChannelHandle channel = play(path);
    std::vector<float> left = spectrum(channel, 0);
    std::vector<float> right = spectrum(channel, 1);
    EXPECT_EQ(peakOf(left), 20);
    EXPECT_NEAR(left[20], 1.0f, 0.02f);
    EXPECT_EQ(peakOf(right), 60);
    EXPECT_NEAR(right[60], 0.5f, 0.01f);
    // The offset is refused, yet the buffer is zeroed, unlike in a refused analyse call. Maximum
    // and minimum together show that each value is 0.
    std::vector<float> beyond = spectrum(channel, 2, audio::Result::InvalidParameter);
    EXPECT_EQ(*std::max_element(beyond.begin(), beyond.end()), 0.0f);
    EXPECT_EQ(*std::min_element(beyond.begin(), beyond.end()), 0.0f);
}

TEST_F(ChannelSpectrum, MonoAnswersBothOffsets) {
    const std::string path = temp.file("mono.wav");
    ASSERT_TRUE(
        writeFloatWav(path, Rate, 1, Rate, [](int64_t i, int) { return sine(binHz(512, 33), Rate, i); }));
    audio::ChannelHandle channel = play(path);
    std::vector<float> left = spectrum(channel, 0);
    EXPECT_EQ(peakOf(left), 33);
    // The one channel answers for both sides, and the two results must match exactly, not just
    // nearly.
    EXPECT_EQ(spectrum(channel, 1), left);
    std::vector<float> beyond = spectrum(channel, 2, audio::Result::InvalidParameter);
    EXPECT_EQ(*std::max_element(beyond.begin(), beyond.end()), 0.0f);
}

TEST_F(ChannelSpectrum, SilenceAndStoppedChannelsGiveZeros) {
    const std::string path = temp.file("silence.wav");
    ASSERT_TRUE(writeFloatWav(path, Rate, 2, Rate, [](int64_t, int) { return 0.0; }));
    audio::ChannelHandle channel = play(path);
    std::vector<float> silent = spectrum(channel, 0);
    EXPECT_EQ(*std::max_element(silent.begin(), silent.end()), 0.0f);

    const std::string tone = temp.file("tone.wav");
    ASSERT_TRUE(writeFloatWav(tone, Rate, 2, Rate, [](int64_t i, int) { return sine(1000.0, Rate, i); }));
    audio::ChannelHandle playing = play(tone);
    std::vector<float> loud = spectrum(playing, 0);
    ASSERT_GT(*std::max_element(loud.begin(), loud.end()), 0.5f);
    ASSERT_EQ(system.stop(playing), audio::Result::Ok);
    // Asking a stopped channel is no error while its handle is still valid: the call returns Ok
    // and gives zeros, not the last sound heard.
    std::vector<float> stopped = spectrum(playing, 0);
    EXPECT_EQ(*std::max_element(stopped.begin(), stopped.end()), 0.0f);

    // A handle that never named a channel gets zeros too, and says so.
    std::vector<float> none = spectrum(audio::ChannelHandle(), 0, audio::Result::InvalidHandle);
    EXPECT_EQ(*std::max_element(none.begin(), none.end()), 0.0f);
}

} // namespace
