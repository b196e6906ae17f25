#include "base/FileReader.h"

#include <cstring>
#include <filesystem>
#include <fstream>
#include <limits>

FileReader::FileReader(const std::string& filePath) : path(filePath) {
    // A folder opens as a stream on some systems; it is not a file we can read.
    std::error_code ignored;
    if (std::filesystem::is_directory(path, ignored))
        return;
    std::ifstream file(path, std::ios::binary);
    if (!file.is_open())
        return;
    file.seekg(0, std::ios::end);
    std::streamoff end = file.tellg();
    file.seekg(0, std::ios::beg);
    std::streamoff begin = file.tellg();
    // A file too big for the 32-bit size cannot be read.
    if (end < 0 || begin < 0 || end - begin > std::numeric_limits<int32_t>::max())
        return;
    std::vector<uint8_t> content(static_cast<size_t>(end - begin));
    if (!content.empty() &&
        !file.read(reinterpret_cast<char*>(content.data()), static_cast<std::streamsize>(content.size())))
        return;
    bytes = std::move(content);
    size = static_cast<int32_t>(bytes.size());
    opened = true;
}

bool FileReader::available(int32_t count) {
    if (error || position < 0 || count > size - position) {
        error = true;
        return false;
    }
    return true;
}

int32_t FileReader::readInt32() {
    if (!available(4))
        return 0;
    const uint8_t* p = bytes.data() + position;
    uint32_t value = static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 |
                     static_cast<uint32_t>(p[2]) << 16 | static_cast<uint32_t>(p[3]) << 24;
    position += 4;
    return static_cast<int32_t>(value);
}

float FileReader::readFloat32() {
    uint32_t raw = static_cast<uint32_t>(readInt32());
    if (error)
        return 0.0f;
    float value;
    std::memcpy(&value, &raw, sizeof value);
    return value;
}

std::string FileReader::readString() {
    if (!available(1))
        return std::string();
    const uint8_t* begin = bytes.data() + position;
    const void* zero = std::memchr(begin, 0, static_cast<size_t>(size - position));
    if (zero == nullptr) {
        // No terminator before the end: the string would run past the file.
        error = true;
        return std::string();
    }
    const uint8_t* stop = static_cast<const uint8_t*>(zero);
    std::string text(begin, stop);
    position += static_cast<int32_t>(stop - begin) + 1;
    return text.empty() ? std::string("Object") : text;
}
