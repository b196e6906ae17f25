/*
 * Loads one piece of music into one audio system and plays, seeks, holds and releases it through
 * handles that the whole namespace shares. setupSound has loadMusic fill them when the script
 * wants music; playMusic, playMusicFrom and holdMusicAt then work on the one channel, updateMusic
 * runs the system each frame, and stopMusic empties everything. The offline flag has to be set
 * before loading, since loadMusic hands it to the system at init.
 */
#include "music/Music.h"

#include <algorithm>
#include <iostream>

#include "base/FileReader.h"
#include "runtime/DemoState.h"
#include "script/ParameterGroup.h"
#include "stage/ProgressBar.h"
#include "stage/Screen.h"

namespace Music {

std::unique_ptr<audio::System> musicSystem;
// Borrowed from musicSystem, which creates and releases it, so it is of use only while that system
// exists.
audio::Sound* musicSound = nullptr;
audio::ChannelHandle musicChannel;
bool musicLoaded = false;
bool offline = false;
std::string loadFailure;

namespace {

constexpr const char* soundFileError = "Failed to load soundfile!";

// Leaves offline and loadFailure alone: loadMusic calls this first and when it fails, and the mode
// and the reason must outlast it.
void releaseAll() {
    musicSystem.reset();
    musicSound = nullptr;
    musicChannel = audio::ChannelHandle();
    musicLoaded = false;
}

std::string entry(const char* group, const char* name) {
    ParameterGroupSet* set = DemoState::shared.parameters;
    ParameterGroup* g = set ? set->get(group) : nullptr;
    return g ? g->get(name) : std::string();
}

} // namespace

void reset() {
    releaseAll();
    loadFailure.clear();
    offline = false;
}

void setOffline(bool on) {
    offline = on;
}

std::string soundMissingText(const std::string& path) {
    return "Failed to load sound!\nFile : '" + path + "'";
}

// The two values are joined as they stand: "music/" and "a.ogg" give "music/a.ogg", but "music"
// would give "musica.ogg".
std::string musicPath() {
    return entry("paths", "sound") + entry("sound", "file");
}

// Only a "play" value of exactly "1" loads anything; any other value succeeds without touching the
// handles.
bool setupSound(std::string& message) {
    std::cout << "[Setting up sound]" << std::endl;
    const std::string path = musicPath();
    if (entry("sound", "play") == "1") {
        std::cout << "Play : " << path << std::endl;
        if (!loadMusic(path)) {
            message = soundMissingText(path) + reasonLine(loadFailure);
            return false;
        }
    }
    progressStep();
    return true;
}

// Whatever was loaded before is released first, so a failed load leaves no music at all.
bool loadMusic(const std::string& path) {
    releaseAll();
    // A FIFO, a folder or a device is refused before the decoder would open it.
    loadFailure = fileTypeProblem(path);
    if (!loadFailure.empty()) {
        Screen::lastError() = soundFileError;
        return false;
    }
    audio::Result result = audio::createSystem(musicSystem);
    if (result != audio::Result::Ok) {
        std::cout << "Failed to create the FMOD System object! Error code: " << static_cast<int>(result)
                  << std::endl;
        Screen::lastError() = "Failed to initialize FMOD!";
        releaseAll();
        return false;
    }
    audio::InitOptions options;
    options.manualClock = offline;
    if (musicSystem->init(32, options) != audio::Result::Ok) {
        std::cout << "Failed to initialize FMOD!" << std::endl;
        Screen::lastError() = "Failed to initialize FMOD!";
        releaseAll();
        return false;
    }
    // The pointer is the test of success: releaseAll set it to null, and it stays null if no sound
    // was made.
    musicSystem->createSound(path, &musicSound);
    if (musicSound == nullptr) {
        // Read before releaseAll, which destroys the system that is asked here.
        loadFailure = musicSystem->soundError();
        Screen::lastError() = soundFileError;
        // Nothing can use the system without its sound; give the device back now.
        releaseAll();
        return false;
    }
    if (musicSystem->clockMode() == audio::ClockMode::Wall)
        std::cout << "No audio device (" << musicSystem->deviceError() << "), the music plays silently"
                  << std::endl;
    musicLoaded = true;
    return true;
}

// Decodes into a local sound that is freed on return, so the shared handles stay as they are.
bool checkMusicFile(const std::string& path, std::string& message, uint32_t& lengthMs) {
    lengthMs = 0;
    std::string why = fileTypeProblem(path);
    std::unique_ptr<audio::Sound> sound;
    if (why.empty() && audio::decodeSoundFile(path, sound, &why) == audio::Result::Ok) {
        lengthMs = sound->lengthMs();
        return true;
    }
    message = soundMissingText(path) + reasonLine(why);
    return false;
}

uint32_t musicLengthMs() {
    return musicSound ? musicSound->lengthMs() : 0;
}

bool playMusic() {
    if (musicSound == nullptr) {
        Screen::lastError() = "Failed to play sound!";
        return false;
    }
    musicSystem->playSound(audio::ChannelFree, musicSound, false, musicChannel);
    return true;
}

bool playMusicFrom(uint32_t positionMs) {
    // Started paused and released after the seek, so not one sample of the wrong place is heard.
    if (musicSound == nullptr ||
        musicSystem->playSound(audio::ChannelReuse, musicSound, true, musicChannel) != audio::Result::Ok) {
        Screen::lastError() = "Failed to play sound!";
        return false;
    }
    if (musicSystem->setPosition(musicChannel, positionMs, audio::TimeUnit::Milliseconds) !=
        audio::Result::Ok) {
        Screen::lastError() = "Failed to play sound from current position!";
        musicSystem->stop(musicChannel);
        return false;
    }
    musicSystem->setPaused(musicChannel, false);
    return true;
}

// A channel that is not playing is started paused, a playing one is paused before the seek. When
// the seek fails the channel is stopped, yet the result is true; the next call then finds it not
// playing and starts it again.
bool holdMusicAt(uint32_t positionMs) {
    if (musicSound == nullptr || !musicSystem)
        return false;
    bool playing = false;
    if (musicSystem->isPlaying(musicChannel, &playing) != audio::Result::Ok || !playing) {
        if (musicSystem->playSound(audio::ChannelReuse, musicSound, true, musicChannel) != audio::Result::Ok)
            return false;
    } else {
        musicSystem->setPaused(musicChannel, true);
    }
    if (musicSystem->setPosition(musicChannel, positionMs, audio::TimeUnit::Milliseconds) !=
        audio::Result::Ok)
        musicSystem->stop(musicChannel);
    return true;
}

void stopMusic() {
    if (!musicLoaded || !musicSystem) {
        releaseAll();
        return;
    }
    // With a null pointer only the result counts, not the playing flag; a failure skips stop but
    // not the release below.
    if (musicSystem->isPlaying(musicChannel, nullptr) != audio::Result::Ok)
        Screen::lastError() = "Failed to shut down FMOD!";
    else if (musicSystem->stop(musicChannel) != audio::Result::Ok)
        Screen::lastError() = "Failed to shut down FMOD!";
    // Released in every case: the device must be closed before SDL shuts down.
    if (musicSound)
        musicSystem->releaseSound(musicSound);
    // Destroys the system, so releaseSound has to come before it.
    releaseAll();
}

void updateMusic() {
    if (!musicSystem)
        return;
    // Set before update, so that it runs with this frame's time: ticks 5400 and a start at 400 set
    // the clock to 5000.
    if (offline)
        musicSystem->setClock(DemoState::shared.currentTicks - DemoState::shared.startTicks);
    musicSystem->update();
}

// Without a system the array is zeroed, so a caller that ignores the result reads no stale values.
audio::Result getSpectrum(audio::ChannelHandle channel, float* values, int count, int channelOffset,
                          audio::Window window, uint32_t msBefore) {
    if (musicSystem)
        return musicSystem->getSpectrum(channel, values, count, channelOffset, window, msBefore);
    if (values != nullptr && count > 0)
        std::fill(values, values + count, 0.0f);
    return audio::Result::InvalidHandle;
}

// Equal times pass the check and give an empty range; a backward range is refused.
bool writeMusicWav(const std::string& path, uint32_t fromMs, uint32_t toMs) {
    if (musicSound == nullptr || toMs < fromMs)
        return false;
    return audio::writeWav(*musicSound, musicSound->msToFrame(fromMs), musicSound->msToFrame(toMs), path) ==
           audio::Result::Ok;
}

} // namespace Music
