#pragma once
// The test tones of the music-driven effects: a stereo WAV written by the test and played on the
// offline clock through the engine's music wrapper, so that every spectrum query of the effects
// reads it as a show would read its music.
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "music/Music.h"
#include "runtime/DemoState.h"
#include "script/ParameterGroup.h"
#include "support/AudioTestSupport.h"
#include "support/StdoutCapture.h"
#include "support/TempDir.h"

constexpr int ToneRate = 44100;

// The frequency of value k of a spectrum of `values` values per channel.
inline double spectrumValueHz(int k, int values) {
    return k * ToneRate / (2.0 * values);
}

// Plays the sound file `file` of the folder from the start on the offline clock; `parameters`
// becomes the script's system parameters.
inline void playSoundFile(const TempDir& temp, ParameterGroupSet& parameters, const std::string& file) {
    auto paths = std::make_unique<ParameterGroup>();
    paths->set("sound", temp.prefix());
    parameters.insert("paths", std::move(paths));
    auto sound = std::make_unique<ParameterGroup>();
    sound->set("file", file);
    sound->set("play", "1");
    parameters.insert("sound", std::move(sound));
    DemoState::shared.parameters = &parameters;
    Music::setOffline(true);
    std::string message;
    {
        CoutCapture quiet;
        ASSERT_TRUE(Music::setupSound(message)) << message;
    }
    ASSERT_TRUE(Music::playMusic());
}

// Writes two seconds of sample(frame, channel) (full scale +-1) as tone.wav and plays it, at 500 ms
// of the offline clock.
inline void playTone(const TempDir& temp, ParameterGroupSet& parameters,
                     const std::function<double(int64_t, int)>& sample) {
    ASSERT_TRUE(writeFloatWav(temp.file("tone.wav"), ToneRate, 2, 2 * ToneRate, sample));
    playSoundFile(temp, parameters, "tone.wav");
    DemoState::shared.currentTicks = 500;
    Music::updateMusic();
}
