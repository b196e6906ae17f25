/*
 * Checks a pixel buffer against its stated size and writes it through libpng as an 8-bit PNG, one
 * row at a time from the top. A failure it detects returns false with a message in error, which
 * success leaves untouched.
 */
#include "assets/PngWriter.h"

#include <png.h>

#include <cstdio>
#include <memory>

namespace {
struct FileCloser {
    void operator()(FILE* f) const { std::fclose(f); }
};
} // namespace

bool writePng(const std::string& path, int width, int height, int channels,
              const std::vector<uint8_t>& pixels, std::string& error) {
    // Indexed by channel count, so 3 picks RGB; entry 0 is filler, since a count of 0 is refused
    // below.
    static const int colourTypes[5] = {0, PNG_COLOR_TYPE_GRAY, PNG_COLOR_TYPE_GRAY_ALPHA, PNG_COLOR_TYPE_RGB,
                                       PNG_COLOR_TYPE_RGB_ALPHA};
    // Tested before fopen, because opening with "wb" would empty an existing file.
    if (width <= 0 || height <= 0 || channels < 1 || channels > 4 ||
        pixels.size() < static_cast<size_t>(width) * height * channels) {
        error = "cannot write '" + path + "': picture size and pixel data do not match";
        return false;
    }
    std::unique_ptr<FILE, FileCloser> file(std::fopen(path.c_str(), "wb"));
    if (!file) {
        error = "cannot open '" + path + "' for writing";
        return false;
    }
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    if (!png || !info) {
        png_destroy_write_struct(&png, nullptr);
        error = "cannot write '" + path + "': out of memory";
        return false;
    }
    // A libpng error jumps back here. The file holder was made before this point, so returning
    // closes it, and the writing steps below create no object whose destructor the jump could
    // skip.
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        error = "cannot write '" + path + "': libpng failed";
        return false;
    }
    png_init_io(png, file.get());
    png_set_compression_level(png, 3); // captures are big; fast beats small here
    png_set_IHDR(png, info, width, height, 8, colourTypes[channels], PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    const size_t stride = static_cast<size_t>(width) * channels;
    for (int y = 0; y < height; ++y)
        png_write_row(png, const_cast<png_bytep>(pixels.data() + y * stride));
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return true;
}
