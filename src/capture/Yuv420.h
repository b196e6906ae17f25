#pragma once
// Frames for the video encoder: 8-bit pixels as OpenGL reads them back (four bytes each, bottom row
// first) turned into the three planes of 4:2:0 YUV that x264 takes, top row first, with the BT.709
// matrix in video range (16-235, chroma 16-240): the matrix players assume for HD video. Doing it
// here, on the writer thread, spares the encoder process a conversion that costs it several times
// as much, and halves what goes through the pipe.
#include <cstddef>
#include <cstdint>

enum class PixelOrder { Rgba, Bgra };

// Bytes of one frame: a full-size Y plane, then U and V at half size each way (rounded up).
size_t yuv420Size(int width, int height);

// `pixels`: `height` rows of `width` * 4 bytes, the bottom row first. `out`: yuv420Size bytes.
// Each chroma sample is the average of its 2x2 pixels (of those inside the frame at an odd edge).
void toYuv420(const uint8_t* pixels, int width, int height, PixelOrder order, uint8_t* out);
