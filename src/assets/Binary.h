#pragma once
// A raw data file, whole and uninterpreted, with a float view made on first request.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class Binary {
public:
    explicit Binary(std::vector<uint8_t> content) : bytes(std::move(content)) {}

    int size() const { return static_cast<int>(bytes.size()); }
    // The first `count` bytes (all of them when fewer) divided by 256, owned by the blob: an effect
    // asks for what it reads, so that a huge blob is not made four times its size.
    const float* asFloats(size_t count);
    std::string toString() const;

    const std::vector<uint8_t> bytes;

private:
    std::unique_ptr<float[]> floats;
    size_t floatCount = 0;
};

// The blob of a file, or null when the file cannot be opened.
std::unique_ptr<Binary> loadBinary(const std::string& path);
