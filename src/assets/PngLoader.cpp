#include "assets/PngLoader.h"

#include <png.h>

#include <csetjmp>
#include <cstring>
#include <iostream>

#include "base/FileReader.h"

namespace {

struct ByteSource {
    const uint8_t* data;
    size_t size;
    size_t position;
};

// libpng pulls its input through this; running past the end is a libpng error (longjmp),
// so nothing with a destructor may live in this frame.
void readFromBytes(png_structp png, png_bytep out, png_size_t length) {
    auto* source = static_cast<ByteSource*>(png_get_io_ptr(png));
    if (length > source->size - source->position) {
        png_error(png, "read past the end of the data");
        return;
    }
    std::memcpy(out, source->data + source->position, length);
    source->position += length;
}

// libpng's default error handler prints to stderr and longjmps; warnings are of no use here.
void ignoreWarning(png_structp, png_const_charp) {}

void reportError(png_structp png, png_const_charp text) {
    const auto* path = static_cast<const std::string*>(png_get_error_ptr(png));
    std::cout << "LibPNG: " << text << " in " << (path ? *path : std::string()) << std::endl;
    png_longjmp(png, 1);
}

// Everything that must outlive a longjmp is created by the caller: this function holds only
// trivially destructible locals, so jumping back into it skips no destructor.
bool decodeRows(png_structp png, png_infop info, png_infop endInfo, ByteSource* source, PngImage& image,
                std::vector<png_bytep>& rows, int64_t maxPixels) {
    if (setjmp(png_jmpbuf(png)))
        return false;

    png_set_read_fn(png, source, readFromBytes);
    png_set_sig_bytes(png, 0);
    png_set_user_limits(png, 16384, 16384);
    png_read_info(png, info);

    png_uint_32 width = 0, height = 0;
    int bitDepth = 0, colorType = 0;
    png_get_IHDR(png, info, &width, &height, &bitDepth, &colorType, nullptr, nullptr, nullptr);
    if (int64_t(width) * int64_t(height) > maxPixels ||
        int64_t(width) * int64_t(height) * 4 > pngMaxDecodedBytes)
        png_error(png, "image too large");
    // The inflated rows as stored (a filter byte each, before any palette or bit-depth expansion)
    // must fit in what the file's bytes could inflate to.
    const int64_t storedBits = int64_t(width) * png_get_channels(png, info) * bitDepth;
    const int64_t inflatedBytes = int64_t(height) * ((storedBits + 7) / 8 + 1);
    if (inflatedBytes > int64_t(source->size) * pngMaxInflateRatio)
        png_error(png, "image data too small for the size in its header");

    if (colorType == PNG_COLOR_TYPE_PALETTE)
        png_set_palette_to_rgb(png);
    if (bitDepth == 16)
        png_set_strip_16(png);
    // Grey images become RGB (and grey-alpha RGBA) so that every image uploads as 24 or 32 bits.
    if (colorType == PNG_COLOR_TYPE_GRAY || colorType == PNG_COLOR_TYPE_GRAY_ALPHA) {
        if (bitDepth < 8)
            png_set_expand_gray_1_2_4_to_8(png);
        png_set_gray_to_rgb(png);
    }
    // Interlaced files must be de-interlaced or the rows come out as the first pass only.
    png_set_interlace_handling(png);
    png_read_update_info(png, info);

    const int channels = png_get_channels(png, info);
    const int depth = png_get_bit_depth(png, info);
    const size_t rowBytes = png_get_rowbytes(png, info);
    image.width = static_cast<int>(width);
    image.height = static_cast<int>(height);
    image.bpp = channels * depth;
    image.bytesPerPixel = image.bpp >> 3;
    if (depth != 8 || rowBytes != size_t(width) * size_t(image.bytesPerPixel))
        png_error(png, "unexpected row layout");

    image.pixels.assign(rowBytes * height, 0);
    rows.resize(height);
    // The file's top row lands in the buffer's last row: OpenGL wants the bottom row first.
    for (png_uint_32 y = 0; y < height; ++y)
        rows[y] = image.pixels.data() + rowBytes * (height - 1 - y);
    png_read_image(png, rows.data());
    png_read_end(png, endInfo);
    return true;
}

} // namespace

bool decodePng(const uint8_t* data, size_t size, PngImage& image, int64_t maxPixels) {
    image.decoded = false;
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, &image.path, reportError, ignoreWarning);
    if (!png) {
        std::cout << "LibPNG: Failed to create read structure for " << image.path << std::endl;
        return false;
    }
    png_infop info = png_create_info_struct(png);
    if (!info)
        std::cout << "LibPNG: Failed to create info structure for " << image.path << std::endl;
    png_infop endInfo = png_create_info_struct(png);
    if (!endInfo)
        std::cout << "LibPNG: Failed to create end info structure for " << image.path << std::endl;

    bool ok = false;
    if (info && endInfo) {
        ByteSource source{data, size, 0};
        std::vector<png_bytep> rows;
        ok = decodeRows(png, info, endInfo, &source, image, rows, maxPixels);
    }
    png_destroy_read_struct(&png, info ? &info : nullptr, endInfo ? &endInfo : nullptr);

    if (!ok) {
        // A half-decoded image is of no use to anyone: leave no pixels behind.
        image.width = image.height = image.bpp = image.bytesPerPixel = 0;
        image.pixels.clear();
        image.pixels.shrink_to_fit();
    }
    image.decoded = ok;
    return ok;
}

bool loadPng(const std::string& path, PngImage& image) {
    image.path = path;
    FileReader reader(path);
    if (!reader.opened)
        return false;
    image.loaded = true;
    image.fileSize = reader.size;
    decodePng(reader.bytes.data(), reader.bytes.size(), image);
    return true;
}
