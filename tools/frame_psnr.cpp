// Peak signal-to-noise ratio between two pictures of the same size, over their red, green and blue.
//   frame_psnr A.png B.png      prints the ratio in dB ("inf" when the pictures are the same)
// Exit 0, or 2 when a picture cannot be read or the sizes differ.
#include <cmath>
#include <cstdio>
#include <iostream>
#include <string>

#include "assets/PngLoader.h"

namespace {

bool load(const std::string& path, PngImage& image) {
    if (loadPng(path, image) && image.decoded && image.bytesPerPixel >= 3)
        return true;
    std::cerr << "frame_psnr: cannot read the picture " << path << "\n";
    return false;
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::cerr << "usage: frame_psnr A.png B.png\n";
        return 2;
    }
    PngImage a, b;
    if (!load(argv[1], a) || !load(argv[2], b))
        return 2;
    if (a.width != b.width || a.height != b.height) {
        std::cerr << "frame_psnr: the sizes differ (" << a.width << "x" << a.height << " and " << b.width
                  << "x" << b.height << ")\n";
        return 2;
    }
    const size_t pixels = static_cast<size_t>(a.width) * static_cast<size_t>(a.height);
    double sum = 0.0;
    for (size_t i = 0; i < pixels; ++i)
        for (size_t c = 0; c < 3; ++c) {
            const double d = static_cast<double>(a.pixels[i * static_cast<size_t>(a.bytesPerPixel) + c]) -
                             static_cast<double>(b.pixels[i * static_cast<size_t>(b.bytesPerPixel) + c]);
            sum += d * d;
        }
    const double mse = pixels ? sum / (3.0 * static_cast<double>(pixels)) : 0.0;
    if (mse == 0.0) {
        std::cout << "inf\n";
        return 0;
    }
    std::printf("%.1f\n", 10.0 * std::log10(255.0 * 255.0 / mse));
    return 0;
}
