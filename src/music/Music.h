#pragma once
// The demo's one piece of music: the loader's sound step, start and stop, the per-frame update,
// and the spectrum query that the music-driven effects make on the shared channel.
#include <cstdint>
#include <memory>
#include <string>

#include "audio/AudioSystem.h"

namespace Music {

// The program-wide handles. reset() releases whatever they hold and clears them.
extern std::unique_ptr<audio::System> musicSystem;
extern audio::Sound* musicSound;
extern audio::ChannelHandle musicChannel;
extern bool musicLoaded;
// Offline rendering: no device is opened and the music position follows the demo clock
// (the ticks elapsed since the main loop began) instead of the sound card. Set before setupSound.
extern bool offline;
// Why the last loadMusic failed, as one short phrase; empty after a success.
extern std::string loadFailure;

void reset();
void setOffline(bool on);

// The loader's sound step: reads "sound" "file" and "play" and "paths" "sound".
// On failure fills message with the loader's text and returns false.
bool setupSound(std::string& message);
// The music file the script names: the "paths" block's "sound" folder joined to the "sound" block's "file".
std::string musicPath();
// The failure text of a music file that cannot be loaded.
std::string soundMissingText(const std::string& path);
bool loadMusic(const std::string& path);
// Decodes the music file as loadMusic would, without any device: false with the loader's text
// (and its reason line) in message; lengthMs receives the music's length.
bool checkMusicFile(const std::string& path, std::string& message, uint32_t& lengthMs);
// The length of the loaded music in ms; 0 when none is loaded.
uint32_t musicLengthMs();
bool playMusic();
bool playMusicFrom(uint32_t positionMs);
// Puts the music at a position and holds it there, paused, so that the spectrum reads that time
// (a show rebuilt up to a start position); beyond the music's end it stops, as played music would.
// playMusicFrom lets it play again. False when no music is loaded.
bool holdMusicAt(uint32_t positionMs);
// Stops and releases the music and the system; does nothing when no music was loaded.
void stopMusic();
// Once per frame, at the top of the frame, after the tick count was read.
void updateMusic();

// Spectrum of the music on the given channel (pass musicChannel). The array always receives
// count values (zeros when there is no music); the result may be ignored. msBefore reads the
// music as it was that many ms before the current position.
audio::Result getSpectrum(audio::ChannelHandle channel, float* values, int count, int channelOffset,
                          audio::Window window, uint32_t msBefore = 0);

// Writes the music between two music positions [fromMs, toMs) as a 16-bit PCM WAV file;
// the parts outside the music are silence. False when no music is loaded or the file fails.
bool writeMusicWav(const std::string& path, uint32_t fromMs, uint32_t toMs);

} // namespace Music
