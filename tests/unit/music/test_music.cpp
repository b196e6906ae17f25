/*
 * Runs the music module against a generated two-second WAV and checks loading, playback, spectra,
 * shutdown and WAV export. The fixture resets the module's static state, switches it offline and
 * points the demo state at its own parameter groups. A test then usually fills those groups, calls
 * setup(), and starts, holds or stops the music. Time moves through frameAt() rather than by
 * waiting, so positions and spectra can be compared exactly. Failures show up in two places: the
 * message given to setup() and Screen::lastError().
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "app/ProgramState.h"
#include "music/Music.h"
#include "runtime/DemoState.h"
#include "script/ParameterGroup.h"
#include "show/VRLShowcore.h"
#include "stage/Screen.h"
#include "support/AudioTestSupport.h"
#include "support/RuntimeTestSupport.h"

namespace {

constexpr int Rate = 44100;

// Centre frequency of a bin in a 1024-sample transform, whose lower half gives the 512 values the
// tests ask for. Bin 40 is 40 * 44100 / 1024 = 1722.66 Hz. A sine placed exactly on a bin peaks
// there, so the tests can name the index they expect.
double binHz(double bin) {
    return bin * Rate / 1024.0;
}

class MusicTest : public ::testing::Test {
protected:
    void SetUp() override {
        Music::reset();
        Music::setOffline(true);
        Screen::lastError().clear();
        DemoState::shared.parameters = &parameters;
        // Two seconds: silence up to 1.5 s, then a sine at value 40 of 512 on the left, 80 on the right.
        ASSERT_TRUE(writeFloatWav(temp.file("music.wav"), Rate, 2, 2 * Rate, [](int64_t i, int c) {
            return i < Rate * 3 / 2 ? 0.0 : sine(binHz(c == 0 ? 40 : 80), Rate, i);
        }));
    }

    // The shared demo state points at this fixture's parameters, so it is reset here, while that
    // member still exists.
    void TearDown() override {
        Music::reset();
        resetProgramState();
        Screen::lastError().clear();
    }

    void setGroup(const std::string& name,
                  std::initializer_list<std::pair<const char*, std::string>> entries) {
        auto group = std::make_unique<ParameterGroup>();
        for (const auto& [key, value] : entries)
            group->set(key, value);
        parameters.insert(name, std::move(group));
    }

    // The slash belongs to the configured prefix: the full path the tests expect is the folder,
    // one slash, then the file name.
    void useSound(const std::string& file, const std::string& play) {
        setGroup("paths", {{"sound", temp.path.string() + "/"}});
        setGroup("sound", {{"file", file}, {"play", play}});
    }

    // Needs its parameter groups set beforehand. Console output is captured only for the duration
    // of this call, so log holds what the set-up printed and nothing from later playback. The
    // message goes in with the fixture's initial text, which shows whether the set-up replaced it.
    bool setup() {
        CoutCapture capture;
        bool ok = Music::setupSound(message);
        log = capture.text();
        return ok;
    }

    // The demo clock of the main loop: ticks since the loop began.
    static void frameAt(uint32_t ticks) {
        // The clock has to be set before the update, which moves the music to the time it finds
        // there.
        DemoState::shared.currentTicks = ticks;
        Music::updateMusic();
    }

    // Dereferences the music system, so call it only after a set-up that loaded music. The check
    // is an EXPECT because gtest's ASSERT macros cannot be used in a function that returns a
    // value.
    static uint64_t positionMs() {
        uint64_t ms = 0;
        EXPECT_EQ(Music::musicSystem->getPosition(Music::musicChannel, ms, audio::TimeUnit::Milliseconds),
                  audio::Result::Ok);
        return ms;
    }

    TempDir temp{"audio"};
    ParameterGroupSet parameters;
    std::string message = "ResourceLoader : unknown";
    std::string log;
};

struct BadMusicCase {
    const char* label;
    const char* file; // written empty, as text, or not at all
    // Null and "" are different cases: null writes no file, so the path does not exist, while ""
    // writes a file of zero bytes. The length is taken up to the first NUL, so only text can be
    // given here.
    const char* contents;
    const char* reason; // the third line of the message
};

class MusicLoadFailure : public MusicTest, public ::testing::WithParamInterface<BadMusicCase> {};

TEST_P(MusicLoadFailure, StopsWithTheFileLine) {
    const BadMusicCase c = GetParam();
    if (c.contents)
        writeBytes(temp.file(c.file),
                   std::vector<char>(c.contents, c.contents + std::string(c.contents).size()));
    useSound(c.file, "1");
    const std::string path = temp.path.string() + "/" + c.file;

    EXPECT_FALSE(setup());
    EXPECT_EQ(log, "[Setting up sound]\nPlay : " + path + "\n");
    EXPECT_EQ(message, "Failed to load sound!\nFile : '" + path + "'\nReason : " + c.reason);
    EXPECT_EQ(Screen::lastError(), "Failed to load soundfile!");
    EXPECT_FALSE(Music::musicLoaded);
    EXPECT_EQ(Music::musicSystem, nullptr);
    // Playing after a failed load must fail by itself without a music system, and it replaces the
    // loading error with its own.
    EXPECT_FALSE(Music::playMusic());
    EXPECT_EQ(Screen::lastError(), "Failed to play sound!");
    EXPECT_FALSE(Music::playMusicFrom(1000));
}

// The labels become part of the test names, so they must be unique and contain no blanks or
// punctuation.
INSTANTIATE_TEST_SUITE_P(Files, MusicLoadFailure,
                         ::testing::Values(BadMusicCase{"Missing", "missing.ogg", nullptr, "not found"},
                                           BadMusicCase{"Empty", "empty.ogg", "", "empty file"},
                                           BadMusicCase{"NotAudio", "notes.ogg",
                                                        "{VRLDS1}\nsound { play = 1; }\n",
                                                        "not an audio file"}),
                         [](const auto& info) { return std::string(info.param.label); });

TEST_F(MusicTest, PlayOneLoadsTheMusic) {
    useSound("music.wav", "1");
    EXPECT_TRUE(setup());
    EXPECT_EQ(log, "[Setting up sound]\nPlay : " + temp.path.string() + "/music.wav\n");
    EXPECT_EQ(message, "ResourceLoader : unknown");
    EXPECT_TRUE(Music::musicLoaded);
    ASSERT_NE(Music::musicSound, nullptr);
    EXPECT_EQ(Music::musicSound->lengthMs(), 2000u);
    // Loaded, not yet playing: the loader starts it later.
    EXPECT_TRUE(Music::musicChannel.isNone());
}

struct NoMusicCase {
    const char* label;
    const char* play; // null: no "sound" group at all
};

class NoMusic : public MusicTest, public ::testing::WithParamInterface<NoMusicCase> {};

// Only the exact value "1" turns the music on: "0", "yes" and "1 " with its trailing blank all
// mean no music, as does a missing group. None of these is an error, so the set-up still succeeds.
TEST_P(NoMusic, SetsUpWithoutTouchingTheLibrary) {
    const NoMusicCase c = GetParam();
    if (c.play)
        useSound("music.wav", c.play);
    EXPECT_TRUE(setup());
    EXPECT_EQ(log, "[Setting up sound]\n");
    EXPECT_FALSE(Music::musicLoaded);
    EXPECT_EQ(Music::musicSystem, nullptr);

    // The per-frame call and the effects' queries cope with no music.
    frameAt(100);
    // Filled with a non-zero value so that the zeros checked below prove the buffer is cleared
    // even though the call reports an invalid handle.
    std::vector<float> values(64, 3.0f);
    EXPECT_EQ(Music::getSpectrum(Music::musicChannel, values.data(), 64, 0, audio::Window::Triangle),
              audio::Result::InvalidHandle);
    EXPECT_EQ(*std::max_element(values.begin(), values.end()), 0.0f);
    Music::stopMusic();
    EXPECT_TRUE(Screen::lastError().empty());
}

INSTANTIATE_TEST_SUITE_P(Settings, NoMusic,
                         ::testing::Values(NoMusicCase{"PlayZero", "0"}, NoMusicCase{"PlayWord", "yes"},
                                           NoMusicCase{"PlayWithBlank", "1 "},
                                           NoMusicCase{"NoSoundBlock", nullptr}),
                         [](const auto& info) { return std::string(info.param.label); });

TEST_F(MusicTest, NoPathsBlockLeavesTheFileNameAlone) {
    setGroup("sound", {{"file", temp.file("music.wav")}, {"play", "1"}});
    EXPECT_TRUE(setup());
    EXPECT_EQ(log, "[Setting up sound]\nPlay : " + temp.file("music.wav") + "\n");
    EXPECT_TRUE(Music::musicLoaded);
}

TEST_F(MusicTest, StartPositionStartsTheMusicThereAndFollowsTheDemoClock) {
    useSound("music.wav", "1");
    ASSERT_TRUE(setup());
    ASSERT_TRUE(Music::playMusicFrom(1500));
    EXPECT_EQ(positionMs(), 1500u);

    // The first frame already hears the sine that starts at 1.5 s.
    DemoState::shared.startTicks = 0;
    // 24 ms is 1058 samples, just more than the 1024 behind a 512-value spectrum, so a whole
    // window of sine fits after the silence.
    frameAt(24);
    EXPECT_EQ(positionMs(), 1524u);
    std::vector<float> left(512), right(512);
    Music::getSpectrum(Music::musicChannel, left.data(), 512, 0, audio::Window::Hamming);
    Music::getSpectrum(Music::musicChannel, right.data(), 512, 1, audio::Window::Hamming);
    EXPECT_EQ(std::max_element(left.begin(), left.end()) - left.begin(), 40);
    EXPECT_EQ(std::max_element(right.begin(), right.end()) - right.begin(), 80);
    EXPECT_NEAR(left[40], 1.0f, 0.02f);

    // Past the end the channel is done; its handle still answers, so shutting down is clean.
    frameAt(600);
    Music::stopMusic();
    EXPECT_EQ(Screen::lastError(), "");
    EXPECT_EQ(Music::musicSystem, nullptr);
    EXPECT_FALSE(Music::musicLoaded);
}

// A show rebuilt up to a start position holds the music at each frame's time: the spectrum
// there is the one the played music gives at the same time.
TEST_F(MusicTest, HeldMusicGivesTheSpectrumOfThePlayedMusicAtTheSameTime) {
    useSound("music.wav", "1");
    // Two times in the silence, one just after the sine starts at 1500 ms, and one 17 ms before
    // the end.
    const std::vector<uint32_t> times = {1000, 1490, 1524, 1983};
    // Left and right are joined into 128 values: 0 to 63 are left, 64 to 127 right.
    auto spectrum = [] {
        std::vector<float> left(64), right(64);
        Music::getSpectrum(Music::musicChannel, left.data(), 64, 0, audio::Window::Hamming);
        Music::getSpectrum(Music::musicChannel, right.data(), 64, 1, audio::Window::Hamming);
        left.insert(left.end(), right.begin(), right.end());
        return left;
    };
    ASSERT_TRUE(setup());
    ASSERT_TRUE(Music::playMusic());
    DemoState::shared.startTicks = 0;
    std::vector<std::vector<float>> played;
    for (uint32_t t : times) {
        frameAt(t);
        played.push_back(spectrum());
    }
    Music::reset();
    Music::setOffline(true);
    ASSERT_TRUE(setup());
    for (size_t i = 0; i < times.size(); ++i) {
        // Holding works straight after the set-up, with no playMusic() before it.
        ASSERT_TRUE(Music::holdMusicAt(times[i]));
        EXPECT_EQ(spectrum(), played[i]) << "at " << times[i] << " ms";
    }
    // With 64 values a bin is eight times wider than with 512, so the left sine moves from bin 40
    // to 40 / 8 = 5. Without this check, two silent spectra would also compare equal.
    EXPECT_GT(played[2][5], 0.1f) << "the sine is heard: the comparison means something";
    // Past the end the music is silent, as played music that ran out.
    ASSERT_TRUE(Music::holdMusicAt(2500));
    EXPECT_EQ(spectrum(), std::vector<float>(128, 0.0f));
    // And it plays on from the start position afterwards.
    ASSERT_TRUE(Music::playMusicFrom(1500));
    EXPECT_EQ(positionMs(), 1500u);
}

TEST_F(MusicTest, PlayFromTheBeginning) {
    useSound("music.wav", "1");
    ASSERT_TRUE(setup());
    ASSERT_TRUE(Music::playMusic());
    EXPECT_EQ(positionMs(), 0u);
    frameAt(1000);
    EXPECT_EQ(positionMs(), 1000u);
    // Starts at one, so a call that wrote nothing would fail the check for silence.
    std::vector<float> left(512, 1.0f);
    Music::getSpectrum(Music::musicChannel, left.data(), 512, 0, audio::Window::Hamming);
    EXPECT_EQ(*std::max_element(left.begin(), left.end()), 0.0f); // still in the silent part
}

TEST_F(MusicTest, StartPositionBeyondTheEndFailsSilently) {
    useSound("music.wav", "1");
    ASSERT_TRUE(setup());
    EXPECT_FALSE(Music::playMusicFrom(5000));
    EXPECT_EQ(Screen::lastError(), "Failed to play sound from current position!");
    // Starts as the opposite of the expected answer, so the query has to write it. The Ok result
    // also shows that the channel exists although the start failed.
    bool playing = true;
    ASSERT_EQ(Music::musicSystem->isPlaying(Music::musicChannel, &playing), audio::Result::Ok);
    EXPECT_FALSE(playing); // nothing plays from the wrong place
}

// With no channel to stop, shutting down reports an error but must still release the sound and the
// system. The error is not cleared by the second call's success.
TEST_F(MusicTest, StopWithoutPlayingStillReleases) {
    useSound("music.wav", "1");
    ASSERT_TRUE(setup());
    Music::stopMusic();
    EXPECT_EQ(Screen::lastError(), "Failed to shut down FMOD!");
    EXPECT_EQ(Music::musicSystem, nullptr);
    EXPECT_EQ(Music::musicSound, nullptr);
    Music::stopMusic(); // a second call finds nothing to do
}

TEST_F(MusicTest, StopWhilePlaying) {
    useSound("music.wav", "1");
    ASSERT_TRUE(setup());
    ASSERT_TRUE(Music::playMusic());
    frameAt(500);
    Music::stopMusic();
    EXPECT_EQ(Screen::lastError(), "");
    EXPECT_EQ(Music::musicSystem, nullptr);
}

TEST_F(MusicTest, OfflineRunsAreDeterministic) {
    useSound("music.wav", "1");
    // Each run starts from a full reset, so nothing carries over from the one before. Both write
    // the same file, so its bytes are read into the result before the next run overwrites it.
    auto run = [&]() {
        Music::reset();
        Music::setOffline(true);
        EXPECT_TRUE(setup());
        EXPECT_TRUE(Music::playMusicFrom(1000));
        std::vector<float> spectra;
        // The step is integer division, 1000 / 60 = 16 ms, which gives 63 frames from 0 to 992 and
        // music times from 1000 to 1992 ms.
        for (uint32_t ticks = 0; ticks < 1000; ticks += 1000 / 60) {
            frameAt(ticks);
            std::vector<float> values(512);
            Music::getSpectrum(Music::musicChannel, values.data(), 512, 0, audio::Window::Hamming);
            spectra.insert(spectra.end(), values.begin(), values.end());
        }
        // The span ends 500 ms after the music does, yet the size checked below is that of the
        // full 1.5 s.
        EXPECT_TRUE(Music::writeMusicWav(temp.file("span.wav"), 1000, 2500));
        return std::make_pair(spectra, readBytes(temp.file("span.wav")));
    };
    auto first = run();
    auto second = run();
    EXPECT_EQ(first.first, second.first);
    EXPECT_FALSE(first.second.empty());
    EXPECT_EQ(first.second, second.second);
    // 1.5 s of 16-bit stereo after a 44-byte header.
    EXPECT_EQ(first.second.size(), 44u + 66150u * 4u);
}

TEST_F(MusicTest, NoWavWithoutMusic) {
    EXPECT_FALSE(Music::writeMusicWav(temp.file("none.wav"), 0, 1000));
}

TEST_F(MusicTest, WithoutADeviceTheMusicStillLoadsAndSaysItIsSilent) {
    Music::setOffline(false);
    const char* old = std::getenv("SDL_AUDIODRIVER");
    // Copied because the setenv call below may invalidate the pointer that getenv returned.
    std::string saved = old ? old : "";
    setenv("SDL_AUDIODRIVER", "no-such-driver", 1);
    useSound("music.wav", "1");
    const bool ok = setup();
    // Restored before the checks, since a failing ASSERT leaves the test at once and later tests
    // would inherit the invalid driver.
    if (old)
        setenv("SDL_AUDIODRIVER", saved.c_str(), 1);
    else
        unsetenv("SDL_AUDIODRIVER");

    EXPECT_TRUE(ok);
    // Searching backwards from position 0 can only match at the start, so this tests the prefix.
    // The text in the brackets is left open.
    ASSERT_EQ(log.rfind("[Setting up sound]\nPlay : " + temp.file("music.wav") + "\nNo audio device (", 0),
              0u)
        << log;
    EXPECT_NE(log.find("), the music plays silently\n"), std::string::npos);
    EXPECT_TRUE(Music::musicLoaded);
    EXPECT_TRUE(Music::playMusic());
    bool playing = false;
    ASSERT_EQ(Music::musicSystem->isPlaying(Music::musicChannel, &playing), audio::Result::Ok);
    EXPECT_TRUE(playing);
}

} // namespace
