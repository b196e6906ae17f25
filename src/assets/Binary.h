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
    // Every byte divided by 256; the same array on every call, owned by the blob.
    const float* asFloats();
    std::string toString() const;

    const std::vector<uint8_t> bytes;

private:
    std::unique_ptr<float[]> floats;
};

// The blob of a file, or null when the file cannot be opened.
std::unique_ptr<Binary> loadBinary(const std::string& path);
