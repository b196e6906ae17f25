#include "capture/Yuv420.h"

namespace {

// BT.709 in video range, times 65536. Each chroma row sums to 0, so that grey has no colour.
constexpr int yR = 11966, yG = 40254, yB = 4064;
constexpr int uR = -6596, uG = -22188, uB = 28784;
constexpr int vR = 28784, vG = -26145, vB = -2639;

// R at byte `r`, G at 1, B at 2 - r.
template <int r> void lumaRow(const uint8_t* __restrict row, int width, uint8_t* __restrict out) {
    constexpr int b = 2 - r;
    for (int x = 0; x < width; ++x) {
        const uint8_t* p = row + 4 * x;
        out[x] = static_cast<uint8_t>((yR * p[r] + yG * p[1] + yB * p[b] + (16 << 16) + (1 << 15)) >> 16);
    }
}

// One row of chroma from two rows of pixels (the same row twice at an odd bottom edge).
template <int r>
void chromaRow(const uint8_t* __restrict row0, const uint8_t* __restrict row1, int width,
               uint8_t* __restrict u, uint8_t* __restrict v) {
    constexpr int b = 2 - r;
    const int pairs = width / 2;
    for (int x = 0; x < pairs; ++x) {
        const uint8_t* p = row0 + 8 * x;
        const uint8_t* q = row1 + 8 * x;
        // Sums of four pixels: the shift by 18 divides by 65536 and by 4.
        const int sr = p[r] + p[r + 4] + q[r] + q[r + 4];
        const int sg = p[1] + p[5] + q[1] + q[5];
        const int sb = p[b] + p[b + 4] + q[b] + q[b + 4];
        u[x] = static_cast<uint8_t>((uR * sr + uG * sg + uB * sb + (128 << 18) + (1 << 17)) >> 18);
        v[x] = static_cast<uint8_t>((vR * sr + vG * sg + vB * sb + (128 << 18) + (1 << 17)) >> 18);
    }
    if (width % 2 != 0) {
        // The last column alone: counted twice, as its missing neighbour.
        const uint8_t* p = row0 + 4 * (width - 1);
        const uint8_t* q = row1 + 4 * (width - 1);
        const int sr = 2 * (p[r] + q[r]), sg = 2 * (p[1] + q[1]), sb = 2 * (p[b] + q[b]);
        u[pairs] = static_cast<uint8_t>((uR * sr + uG * sg + uB * sb + (128 << 18) + (1 << 17)) >> 18);
        v[pairs] = static_cast<uint8_t>((vR * sr + vG * sg + vB * sb + (128 << 18) + (1 << 17)) >> 18);
    }
}

template <int r> void convert(const uint8_t* pixels, int width, int height, uint8_t* out) {
    const size_t stride = static_cast<size_t>(width) * 4;
    const int chromaWidth = (width + 1) / 2;
    const int chromaHeight = (height + 1) / 2;
    uint8_t* luma = out;
    uint8_t* u = out + static_cast<size_t>(width) * height;
    uint8_t* v = u + static_cast<size_t>(chromaWidth) * chromaHeight;
    // Output row y is the pixels' row height - 1 - y.
    auto sourceRow = [&](int y) { return pixels + static_cast<size_t>(height - 1 - y) * stride; };
    for (int y = 0; y < height; ++y)
        lumaRow<r>(sourceRow(y), width, luma + static_cast<size_t>(y) * width);
    for (int cy = 0; cy < chromaHeight; ++cy) {
        const int y0 = 2 * cy;
        const int y1 = y0 + 1 < height ? y0 + 1 : y0;
        chromaRow<r>(sourceRow(y0), sourceRow(y1), width, u + static_cast<size_t>(cy) * chromaWidth,
                     v + static_cast<size_t>(cy) * chromaWidth);
    }
}

} // namespace

size_t yuv420Size(int width, int height) {
    if (width <= 0 || height <= 0)
        return 0;
    const size_t chroma = static_cast<size_t>((width + 1) / 2) * static_cast<size_t>((height + 1) / 2);
    return static_cast<size_t>(width) * height + 2 * chroma;
}

void toYuv420(const uint8_t* pixels, int width, int height, PixelOrder order, uint8_t* out) {
    if (width <= 0 || height <= 0)
        return;
    if (order == PixelOrder::Rgba)
        convert<0>(pixels, width, height, out);
    else
        convert<2>(pixels, width, height, out);
}
