// Feeds arbitrary bytes to the PNG decoder: it must fail cleanly (no crash, no leak, no read
// outside the input) and a success must deliver exactly width x height pixels.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <iostream>

#include "assets/PngLoader.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    // The decoder logs each libpng error; the fuzzer runs millions of them.
    std::cout.setstate(std::ios::failbit);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    PngImage image;
    // The decoder's own limits: the data must be able to hold the claimed rows, so an input of a few
    // kilobytes cannot claim gigabytes, and no image passes the decoded-size cap.
    const bool decoded = decodePng(data, size, image);
    if (decoded != image.decoded)
        std::abort();
    if (decoded) {
        if (image.bpp != 24 && image.bpp != 32)
            std::abort();
        if (image.pixels.size() != size_t(image.width) * size_t(image.height) * size_t(image.bytesPerPixel))
            std::abort();
    } else if (!image.pixels.empty() || image.width != 0 || image.height != 0) {
        std::abort();
    }
    return 0;
}
