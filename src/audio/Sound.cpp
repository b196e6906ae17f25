#include "audio/Sound.h"

#include <sndfile.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <filesystem>

namespace audio {

namespace {

// Half an hour of 48 kHz stereo: the longest show the engine plays, with room to spare.
constexpr uint64_t MaxSamples = 48000ull * 60 * 30 * 2;
constexpr int MaxChannels = 16;
constexpr int ChunkFrames = 8192;
constexpr float SampleLimit = 4.0f;

// Lets libsndfile read from a block of memory.
struct MemoryStream {
    const uint8_t* bytes;
    sf_count_t size;
    sf_count_t position;
};

sf_count_t streamLength(void* user) {
    return static_cast<MemoryStream*>(user)->size;
}

sf_count_t streamSeek(sf_count_t offset, int whence, void* user) {
    auto* s = static_cast<MemoryStream*>(user);
    sf_count_t base = 0;
    if (whence == SEEK_CUR)
        base = s->position;
    else if (whence == SEEK_END)
        base = s->size;
    sf_count_t target = base + offset;
    if (target < 0)
        return -1;
    s->position = target;
    return target;
}

sf_count_t streamRead(void* out, sf_count_t count, void* user) {
    auto* s = static_cast<MemoryStream*>(user);
    if (count <= 0 || s->position >= s->size)
        return 0;
    sf_count_t n = std::min(count, s->size - s->position);
    std::memcpy(out, s->bytes + s->position, static_cast<size_t>(n));
    s->position += n;
    return n;
}

sf_count_t streamWrite(const void*, sf_count_t, void*) {
    return 0;
}

sf_count_t streamTell(void* user) {
    return static_cast<MemoryStream*>(user)->position;
}

struct SndfileCloser {
    void operator()(SNDFILE* file) const { sf_close(file); }
};
using SndfileHandle = std::unique_ptr<SNDFILE, SndfileCloser>;

// Bytes per frame of the plain sample formats; 0 for compressed ones.
int bytesPerFrame(const SF_INFO& info) {
    switch (info.format & SF_FORMAT_SUBMASK) {
    case SF_FORMAT_PCM_S8:
    case SF_FORMAT_PCM_U8:
        return info.channels;
    case SF_FORMAT_PCM_16:
        return 2 * info.channels;
    case SF_FORMAT_PCM_24:
        return 3 * info.channels;
    case SF_FORMAT_PCM_32:
    case SF_FORMAT_FLOAT:
        return 4 * info.channels;
    case SF_FORMAT_DOUBLE:
        return 8 * info.channels;
    default:
        return 0;
    }
}

// libsndfile quietly shortens a WAV file whose data chunk runs past the end of the file;
// such a file was cut off, and playing half a song is not what the author asked for.
bool truncatedWav(SNDFILE* file, const SF_INFO& info) {
    const int frameBytes = bytesPerFrame(info);
    if ((info.format & SF_FORMAT_TYPEMASK) != SF_FORMAT_WAV || frameBytes == 0)
        return false;
    SF_CHUNK_INFO chunk{};
    std::strcpy(chunk.id, "data");
    chunk.id_size = 4;
    SF_CHUNK_ITERATOR* it = sf_get_chunk_iterator(file, &chunk);
    if (it == nullptr || sf_get_chunk_size(it, &chunk) != SF_ERR_NO_ERROR)
        return false;
    // 0 and 0xFFFFFFFF are what streaming writers leave when they never came back to the header.
    if (chunk.datalen == 0 || chunk.datalen == 0xFFFFFFFFu)
        return false;
    return static_cast<sf_count_t>(chunk.datalen / static_cast<unsigned>(frameBytes)) > info.frames;
}

// Decodes an opened file; sizeHint (the byte size, 0 when unknown) limits the up-front reservation.
constexpr const char* unsupportedFormat = "unsupported format";
constexpr const char* truncatedFile = "truncated";

// `why` (when given) receives a short reason for a failure.
Result failWith(Result result, const char* reason, std::string* why) {
    if (why)
        *why = reason;
    return result;
}

Result decodeOpened(SNDFILE* file, const SF_INFO& info, uint64_t sizeHint, std::unique_ptr<Sound>& out,
                    std::string* why) {
    if (info.channels < 1 || info.channels > MaxChannels || info.samplerate < 1000 ||
        info.samplerate > 384000)
        return failWith(Result::BadFormat, unsupportedFormat, why);
    if (truncatedWav(file, info))
        return failWith(Result::BadFormat, truncatedFile, why);

    const size_t channels = static_cast<size_t>(info.channels);
    std::vector<float> samples;
    // The header's length is only a hint: a damaged file may claim anything. Real files hold
    // far fewer than 32 samples per byte, so a larger claim reserves nothing up front.
    if (info.frames > 0 && static_cast<uint64_t>(info.frames) * channels <= MaxSamples &&
        static_cast<uint64_t>(info.frames) * channels <= sizeHint * 32u)
        samples.reserve(static_cast<size_t>(info.frames) * channels);

    std::vector<float> chunk(ChunkFrames * channels);
    for (;;) {
        sf_count_t got = sf_readf_float(file, chunk.data(), ChunkFrames);
        if (got <= 0)
            break;
        if (samples.size() + static_cast<size_t>(got) * channels > MaxSamples)
            return failWith(Result::TooLong, "too long", why);
        samples.insert(samples.end(), chunk.begin(),
                       chunk.begin() + static_cast<std::ptrdiff_t>(got * info.channels));
    }
    if (sf_error(file) != SF_ERR_NO_ERROR)
        return failWith(Result::BadFormat, truncatedFile, why);
    const uint64_t decoded = samples.size() / channels;
    // Fewer frames than the header promised means the file was cut short.
    if (decoded == 0 || (info.frames > 0 && decoded < static_cast<uint64_t>(info.frames)))
        return failWith(Result::BadFormat, truncatedFile, why);
    // A float file may hold anything: non-finite or absurdly large samples would overflow the
    // mixer and the spectrum. Real music stays well inside four times full scale.
    for (float& s : samples)
        s = std::isfinite(s) ? std::clamp(s, -SampleLimit, SampleLimit) : 0.0f;

    out = std::make_unique<Sound>(info.channels, info.samplerate, std::move(samples));
    return Result::Ok;
}

} // namespace

Sound::Sound(int channels, int sampleRate, std::vector<float> data)
    : channelCount(channels), rate(sampleRate), frameCount(data.size() / static_cast<size_t>(channels)),
      samples(std::move(data)) {}

uint32_t Sound::lengthMs() const {
    return static_cast<uint32_t>(frameToMs(frameCount));
}

float Sound::sample(int64_t frame, int channel) const {
    if (frame < 0 || static_cast<uint64_t>(frame) >= frameCount || channel < 0 || channel >= channelCount)
        return 0.0f;
    return samples[static_cast<size_t>(frame) * static_cast<size_t>(channelCount) +
                   static_cast<size_t>(channel)];
}

Result decodeSound(const uint8_t* bytes, size_t size, std::unique_ptr<Sound>& out) {
    out.reset();
    if (bytes == nullptr || size == 0)
        return Result::BadFormat;
    MemoryStream stream{bytes, static_cast<sf_count_t>(size), 0};
    SF_VIRTUAL_IO io{streamLength, streamSeek, streamRead, streamWrite, streamTell};
    SF_INFO info{};
    SndfileHandle file(sf_open_virtual(&io, SFM_READ, &info, &stream));
    if (!file)
        return Result::BadFormat;
    return decodeOpened(file.get(), info, size, out, nullptr);
}

Result decodeSoundFile(const std::string& path, std::unique_ptr<Sound>& out, std::string* why) {
    out.reset();
    std::error_code error;
    // Only a regular file is handed to the decoder: opening a FIFO would wait for a writer.
    const bool regular = std::filesystem::is_regular_file(path, error);
    const uint64_t size = regular ? std::filesystem::file_size(path, error) : 0;
    if (!regular || error)
        return failWith(Result::FileNotFound, "not found", why);
    if (size == 0)
        return failWith(Result::BadFormat, "empty file", why);
    SF_INFO info{};
    SndfileHandle file(sf_open(path.c_str(), SFM_READ, &info));
    if (!file)
        return failWith(
            Result::BadFormat,
            sf_error(nullptr) == SF_ERR_UNSUPPORTED_ENCODING ? unsupportedFormat : "not an audio file", why);
    return decodeOpened(file.get(), info, size, out, why);
}

Result writeWav(const Sound& sound, uint64_t fromFrame, uint64_t toFrame, const std::string& path) {
    if (toFrame < fromFrame)
        return Result::InvalidParameter;
    SF_INFO info{};
    info.samplerate = sound.sampleRate();
    info.channels = sound.channels();
    info.format = SF_FORMAT_WAV | SF_FORMAT_PCM_16;
    SndfileHandle file(sf_open(path.c_str(), SFM_WRITE, &info));
    if (!file)
        return Result::WriteFailed;

    const int channels = sound.channels();
    std::vector<short> chunk(static_cast<size_t>(ChunkFrames) * static_cast<size_t>(channels));
    for (uint64_t frame = fromFrame; frame < toFrame;) {
        const uint64_t n = std::min<uint64_t>(ChunkFrames, toFrame - frame);
        for (uint64_t i = 0; i < n; ++i)
            for (int c = 0; c < channels; ++c) {
                // Clamp and round ourselves so the bytes do not depend on the library's conversion.
                float v = std::clamp(sound.sample(static_cast<int64_t>(frame + i), c), -1.0f, 1.0f);
                chunk[i * static_cast<uint64_t>(channels) + static_cast<uint64_t>(c)] =
                    static_cast<short>(std::lround(v * 32767.0f));
            }
        if (sf_writef_short(file.get(), chunk.data(), static_cast<sf_count_t>(n)) !=
            static_cast<sf_count_t>(n))
            return Result::WriteFailed;
        frame += n;
    }
    // Closing writes the final header; a failure there is a failed write too.
    SNDFILE* raw = file.release();
    if (sf_close(raw) != 0)
        return Result::WriteFailed;
    return Result::Ok;
}

} // namespace audio
