#pragma once
// PNG decoding with libpng into tightly packed 8-bit RGB or RGBA rows, bottom row first.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

struct PngImage {
    int width = 0;
    int height = 0;
    int bpp = 0;
    int bytesPerPixel = 0;
    bool loaded = false;  // the file could be opened
    bool decoded = false; // the whole image was decoded without a libpng error
    int fileSize = 0;
    std::vector<uint8_t> pixels;
    std::string path;
};

// Larger images are refused before any pixel memory is taken (a corrupt header must not
// make us allocate gigabytes).
constexpr int64_t pngDefaultMaxPixels = int64_t(16384) * 16384;
// No decoded image may take more than this (as 8-bit RGBA), whatever the GL limit; the same cap
// holds under --check, where no GL limit is known.
constexpr int64_t pngMaxDecodedBytes = int64_t(256) * 1024 * 1024;
// Deflate cannot expand data more than about 1032:1; a file whose compressed data could not hold
// the rows its header claims is refused before anything is allocated.
constexpr int64_t pngMaxInflateRatio = 1032;

// Reads the file and decodes it. False only when the file cannot be opened; a file that
// libpng cannot decode gives true with decoded false.
bool loadPng(const std::string& path, PngImage& image);

// Decodes PNG bytes. True when the image was fully decoded. Never reads outside the bytes
// and releases everything on a libpng error; the image then holds no pixels.
bool decodePng(const uint8_t* data, size_t size, PngImage& image, int64_t maxPixels = pngDefaultMaxPixels);
