#pragma once
// Writes 8-bit RGB or RGBA pictures as PNG files (frame capture, asset generators, tests).
#include <cstdint>
#include <string>
#include <vector>

// `pixels` holds `height` rows of `width` * `channels` bytes, top row first; channels is 1, 2, 3 or 4.
bool writePng(const std::string& path, int width, int height, int channels,
              const std::vector<uint8_t>& pixels, std::string& error);
