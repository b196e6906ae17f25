#pragma once
// Reads a whole file into memory; binary files are then taken apart with the record readers.
#include <cstdint>
#include <string>
#include <vector>

class FileReader {
public:
    explicit FileReader(const std::string& path);

    // Each reads at position and advances it. A read that would pass the end of the bytes
    // puts the reader in error: it returns 0 (or "") and so does every later read.
    int32_t readInt32();
    float readFloat32();
    // Bytes up to a zero byte (consumed); an empty string reads as "Object".
    std::string readString();

    bool failed() const { return error; }

    std::string path;
    std::vector<uint8_t> bytes;
    int32_t size = 0;
    int32_t position = 0;
    bool opened = false;
    bool error = false;

private:
    bool available(int32_t count);
};
