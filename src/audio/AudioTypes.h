#pragma once
// Result codes, handles and small types of the audio library.
#include <cstdint>

namespace audio {

enum class Result : int {
    Ok = 0,
    InvalidHandle = 1,    // a system, sound or channel that does not exist (any more)
    InvalidParameter = 2, // a count, offset or value out of range
    NotReady = 3,         // the system is not initialised, or initialised twice
    FileNotFound = 4,     // the file cannot be opened
    BadFormat = 5,        // the bytes are not audio that the decoder understands
    TooLong = 6,          // the decoded audio would not fit in memory limits
    NoFreeChannel = 7,    // every channel is busy
    InvalidPosition = 8,  // a seek beyond the end of the sound
    WriteFailed = 9,      // an output file could not be written
};

const char* resultText(Result result);

// Window applied to the samples before the transform of a spectrum query.
// The numbers are the ones the effects pass.
enum class Window : int {
    Rectangle = 0,
    Triangle = 1,
    Hamming = 2,
    Hanning = 3,
    Blackman = 4,
};

enum class TimeUnit : int {
    Milliseconds = 1,
    Frames = 2, // sample frames of the sound (one sample per channel)
};

// Channel selectors of System::playSound.
constexpr int ChannelFree = -1;  // take any idle channel
constexpr int ChannelReuse = -2; // play on the channel the handle names, or any idle one if it names none

// Names one channel of one system. The generation changes whenever the slot is handed out
// again, so a handle kept from an earlier playback stops working instead of steering the new one.
struct ChannelHandle {
    int index = -1;
    uint32_t generation = 0;
    bool isNone() const { return index < 0; }
};

// Largest value count a spectrum query accepts (the transform is twice as long).
constexpr int MaxSpectrumValues = 8192;

} // namespace audio
