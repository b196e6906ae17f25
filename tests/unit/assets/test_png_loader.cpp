// PNG decoding without GL: layout of the rows, the formats that expand to RGB/RGBA, and
// corrupt input that must fail cleanly.
#include <gtest/gtest.h>
#include <png.h>

#include <cstring>
#include <vector>

#include "assets/PngLoader.h"
#include "support/GpuTestSupport.h"

namespace {

// Describes one picture to encode. The rows must all take the same number of bytes, since encode
// finds the start of each by dividing the buffer by the height. An empty palette or paletteAlpha
// means that its chunk is not written.
struct PngSpec {
    int width;
    int height;
    int bitDepth;
    int colourType;
    bool interlaced;
    std::vector<uint8_t> rows; // file rows, top first, packed as libpng expects for the depth
    std::vector<png_color> palette;
    std::vector<uint8_t> paletteAlpha;
};

// libpng hands over the encoded file in pieces; the pointer registered with png_set_write_fn leads
// back to the vector that collects them.
void appendBytes(png_structp png, png_bytep data, png_size_t length) {
    auto* out = static_cast<std::vector<uint8_t>*>(png_get_io_ptr(png));
    out->insert(out->end(), data, data + length);
}

// Does nothing, but has to be passed: with a null flush function libpng would use its own, which
// treats the output pointer as a FILE.
void noFlush(png_structp) {}

// Encodes the formats the shared writer does not make (palette, 16-bit, low-bit grey, interlaced).
std::vector<uint8_t> encode(const PngSpec& spec) {
    std::vector<uint8_t> out;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    // libpng reports an error by jumping back to this point, so it must be set before the calls
    // that write. The failure is recorded and an empty vector returned, which then fails to decode
    // in the calling test.
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        ADD_FAILURE() << "libpng could not encode the fixture";
        return {};
    }
    png_set_write_fn(png, &out, appendBytes, noFlush);
    png_set_IHDR(png, info, spec.width, spec.height, spec.bitDepth, spec.colourType,
                 spec.interlaced ? PNG_INTERLACE_ADAM7 : PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                 PNG_FILTER_TYPE_DEFAULT);
    if (!spec.palette.empty())
        png_set_PLTE(png, info, spec.palette.data(), static_cast<int>(spec.palette.size()));
    // The list may be shorter than the palette, and the entries without a value are opaque. With
    // {7} for two colours the first gets alpha 7 and the second 255.
    if (!spec.paletteAlpha.empty())
        png_set_tRNS(png, info, spec.paletteAlpha.data(), static_cast<int>(spec.paletteAlpha.size()),
                     nullptr);
    // Writes the chunks that come before the image data, so the palette and transparency have to
    // be set by now.
    png_write_info(png, info);
    const size_t stride = spec.rows.size() / spec.height;
    std::vector<png_bytep> rows;
    // libpng asks for pointers to writable rows even when it only reads them, hence the cast.
    for (int y = 0; y < spec.height; ++y)
        rows.push_back(const_cast<png_bytep>(spec.rows.data() + stride * y));
    // Takes the whole picture at once, so libpng can make the several passes of an interlaced file
    // by itself.
    png_write_image(png, rows.data());
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return out;
}

// Drops the return value; callers look at image.decoded instead.
PngImage decode(const std::vector<uint8_t>& bytes) {
    PngImage image;
    decodePng(bytes.data(), bytes.size(), image);
    return image;
}

// A 3 x 2 RGB picture, top row red green blue, bottom row white grey black.
const std::vector<uint8_t> rgbTopFirst = {255, 0,   0,   0,   255, 0,   0, 0, 255,
                                          255, 255, 255, 128, 128, 128, 0, 0, 0};
// The same two rows in swapped order. Each is 9 bytes long with no padding, so a decoder that
// rounded rows up to 12 bytes would not match.
const std::vector<uint8_t> rgbBottomFirst = {255, 255, 255, 128, 128, 128, 0, 0, 0,
                                             255, 0,   0,   0,   255, 0,   0, 0, 255};

std::vector<uint8_t> rgbFile() {
    return encode({3, 2, 8, PNG_COLOR_TYPE_RGB, false, rgbTopFirst, {}, {}});
}

} // namespace

TEST(PngLoader, RgbImageIsStoredBottomRowFirstAndTightlyPacked) {
    PngImage image = decode(rgbFile());
    ASSERT_TRUE(image.decoded);
    EXPECT_EQ(image.width, 3);
    EXPECT_EQ(image.height, 2);
    EXPECT_EQ(image.bpp, 24);
    EXPECT_EQ(image.bytesPerPixel, 3);
    EXPECT_EQ(image.pixels, rgbBottomFirst);
}

TEST(PngLoader, LoadPngMeasuresTheFileAndReportsOpening) {
    TempDir dir;
    const std::vector<uint8_t> bytes = rgbFile();
    dir.writeBytes("rgb.png", bytes);
    PngImage image;
    EXPECT_TRUE(loadPng(dir.file("rgb.png"), image));
    EXPECT_TRUE(image.loaded);
    EXPECT_TRUE(image.decoded);
    EXPECT_EQ(image.fileSize, static_cast<int>(bytes.size()));
    EXPECT_EQ(image.path, dir.file("rgb.png"));
    EXPECT_EQ(image.pixels, rgbBottomFirst);

    // A file that cannot be opened is the case in which loadPng returns false; one that opens but
    // does not decode is tested further down.
    PngImage missing;
    EXPECT_FALSE(loadPng(dir.file("absent.png"), missing));
    EXPECT_FALSE(missing.loaded);
    EXPECT_TRUE(missing.pixels.empty());
}

// The expected pixels are listed bottom row first, with 3 bytes per pixel for a bpp of 24 and 4
// for 32.
struct FormatCase {
    const char* label;
    PngSpec spec;
    int bpp;
    std::vector<uint8_t> bottomFirst;
};

class PngFormats : public ::testing::TestWithParam<FormatCase> {};

TEST_P(PngFormats, DecodeTo24Or32BitRows) {
    const FormatCase& c = GetParam();
    PngImage image = decode(encode(c.spec));
    ASSERT_TRUE(image.decoded) << c.label;
    EXPECT_EQ(image.bpp, c.bpp);
    EXPECT_EQ(image.bytesPerPixel, c.bpp / 8);
    EXPECT_EQ(image.pixels, c.bottomFirst);
}

// Grey values are repeated into three channels, and palette indices become their colours. Samples
// below 8 bits are packed from the high end: 0xA0 starts with the bits 1, 0, 1 and gives white,
// black, white, while 0x10, 0x00 holds the 4 bit indices 1, 0, 0. For 16 bit samples the expected
// value is the high byte, so 0x1234 becomes 0x12.
INSTANTIATE_TEST_SUITE_P(
    Formats, PngFormats,
    ::testing::Values(
        FormatCase{"grey 8",
                   {2, 2, 8, PNG_COLOR_TYPE_GRAY, false, {10, 20, 30, 40}, {}, {}},
                   24,
                   {30, 30, 30, 40, 40, 40, 10, 10, 10, 20, 20, 20}},
        FormatCase{"grey-alpha 8",
                   {2, 1, 8, PNG_COLOR_TYPE_GRAY_ALPHA, false, {10, 200, 30, 100}, {}, {}},
                   32,
                   {10, 10, 10, 200, 30, 30, 30, 100}},
        FormatCase{"grey 1 bit",
                   {3, 1, 1, PNG_COLOR_TYPE_GRAY, false, {0xA0}, {}, {}},
                   24,
                   {255, 255, 255, 0, 0, 0, 255, 255, 255}},
        FormatCase{"palette",
                   {2, 1, 8, PNG_COLOR_TYPE_PALETTE, false, {1, 0}, {{1, 2, 3}, {4, 5, 6}}, {}},
                   24,
                   {4, 5, 6, 1, 2, 3}},
        FormatCase{"palette 4 bit",
                   {3, 1, 4, PNG_COLOR_TYPE_PALETTE, false, {0x10, 0x00}, {{1, 2, 3}, {4, 5, 6}}, {}},
                   24,
                   {4, 5, 6, 1, 2, 3, 1, 2, 3}},
        FormatCase{"palette with transparency",
                   {2, 1, 8, PNG_COLOR_TYPE_PALETTE, false, {0, 1}, {{1, 2, 3}, {4, 5, 6}}, {7}},
                   32,
                   {1, 2, 3, 7, 4, 5, 6, 255}},
        FormatCase{"RGBA 16 bit",
                   {1,
                    1,
                    16,
                    PNG_COLOR_TYPE_RGB_ALPHA,
                    false,
                    {0x12, 0x34, 0x56, 0x78, 0x9A, 0xBC, 0xDE, 0xF0},
                    {},
                    {}},
                   32,
                   {0x12, 0x56, 0x9A, 0xDE}},
        FormatCase{
            "RGB interlaced", {3, 2, 8, PNG_COLOR_TYPE_RGB, true, rgbTopFirst, {}, {}}, 24, rgbBottomFirst}),
    [](const ::testing::TestParamInfo<FormatCase>& info) {
        // Test names may hold only letters, digits and underscores, so "grey-alpha 8" becomes
        // "grey_alpha_8". Labels must stay different after this replacement.
        std::string name = info.param.label;
        for (char& ch : name)
            if (!std::isalnum(static_cast<unsigned char>(ch)))
                ch = '_';
        return name;
    });

namespace {
// The XOR value is not zero, so the byte is sure to change. The position must lie inside the file.
std::vector<uint8_t> withByteFlipped(std::vector<uint8_t> bytes, size_t at) {
    bytes[at] ^= 0x5A;
    return bytes;
}
// The length must not exceed the size, or the file would grow with zero bytes instead of being
// cut.
std::vector<uint8_t> truncated(std::vector<uint8_t> bytes, size_t length) {
    bytes.resize(length);
    return bytes;
}
// The offset of the first byte of the first IDAT chunk's data.
size_t idatData(const std::vector<uint8_t>& bytes) {
    // The search starts behind the 8 byte signature. In the small RGB file the header chunk takes
    // 25 bytes and the length and tag of the IDAT chunk 8 more, so its data starts at 41.
    for (size_t i = 8; i + 8 < bytes.size(); ++i)
        if (std::memcmp(&bytes[i], "IDAT", 4) == 0)
            return i + 4;
    return 0;
}
} // namespace

struct CorruptCase {
    const char* label;
    std::vector<uint8_t> bytes;
};

class CorruptPng : public ::testing::TestWithParam<CorruptCase> {};

// Besides returning false, a failed decode must leave no partial result, neither pixels nor a size
// that a caller might use.
TEST_P(CorruptPng, FailsWithoutPixels) {
    const CorruptCase& c = GetParam();
    PngImage image;
    CoutCapture log;
    EXPECT_FALSE(decodePng(c.bytes.data(), c.bytes.size(), image)) << c.label;
    EXPECT_FALSE(image.decoded);
    EXPECT_TRUE(image.pixels.empty());
    EXPECT_EQ(image.width, 0);
    EXPECT_EQ(image.height, 0);
    EXPECT_EQ(image.bpp, 0);
}

// The positions follow the PNG layout. Byte 20 lies in the header between width and height, byte
// 30 is one of the four CRC bytes at 29 to 32, and the last 12 bytes are the complete end chunk.
INSTANTIATE_TEST_SUITE_P(
    Corrupt, CorruptPng,
    ::testing::Values(CorruptCase{"empty", {}}, CorruptCase{"not_a_png", {'h', 'e', 'l', 'l', 'o'}},
                      CorruptCase{"signature_only", truncated(rgbFile(), 8)},
                      CorruptCase{"cut_in_header", truncated(rgbFile(), 20)},
                      CorruptCase{"cut_in_image_data", truncated(rgbFile(), idatData(rgbFile()) + 3)},
                      CorruptCase{"cut_before_end", truncated(rgbFile(), rgbFile().size() - 12)},
                      CorruptCase{"bad_signature", withByteFlipped(rgbFile(), 1)},
                      CorruptCase{"bad_header_crc", withByteFlipped(rgbFile(), 30)},
                      CorruptCase{"bad_image_data", withByteFlipped(rgbFile(), idatData(rgbFile()) + 2)}),
    [](const ::testing::TestParamInfo<CorruptCase>& info) { return std::string(info.param.label); });

namespace {
// Computes the checksum that PNG stores after each chunk, bit by bit, starting from all ones and
// inverted at the end.
uint32_t crc32Of(const uint8_t* data, size_t length) {
    uint32_t crc = 0xFFFFFFFFu;
    for (size_t i = 0; i < length; ++i) {
        crc ^= data[i];
        // The subtraction gives a mask of all ones when the lowest bit is set and zero otherwise,
        // so the polynomial is applied only in the first case.
        for (int bit = 0; bit < 8; ++bit)
            crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
    }
    return ~crc;
}

// PNG stores numbers with the highest byte first: 4000 is written as 00 00 0F A0.
void putBigEndian(std::vector<uint8_t>& bytes, size_t at, uint32_t value) {
    for (int i = 0; i < 4; ++i)
        bytes[at + i] = static_cast<uint8_t>(value >> (24 - 8 * i));
}

// The 3 x 2 file with its header claiming another size (valid CRC, data unchanged).
std::vector<uint8_t> withClaimedSize(uint32_t width, uint32_t height) {
    std::vector<uint8_t> bytes = rgbFile();
    putBigEndian(bytes, 16, width);
    putBigEndian(bytes, 20, height);
    // The checksum covers the 4 byte chunk type at 12 and the 13 header bytes after it, so it has
    // to be computed after both sizes are changed. Without it the file would fail for its CRC and
    // never reach the size checks.
    putBigEndian(bytes, 29, crc32Of(&bytes[12], 17));
    return bytes;
}
} // namespace

TEST(PngLoader, OversizedHeaderIsRefusedBeforeAllocating) {
    const std::vector<uint8_t> bytes = withClaimedSize(4000, 4000);
    PngImage image;
    CoutCapture log;
    // 4000 * 4000 is 16 million pixels against a budget of one million. The logged text shows that
    // the size was the reason and not the missing data.
    EXPECT_FALSE(decodePng(bytes.data(), bytes.size(), image, 1000 * 1000));
    EXPECT_TRUE(image.pixels.empty());
    EXPECT_NE(log.text().find("LibPNG: image too large"), std::string::npos) << log.text();

    // Beyond the side limit whatever the pixel budget.
    const std::vector<uint8_t> wide = withClaimedSize(100000, 1);
    PngImage wideImage;
    EXPECT_FALSE(decodePng(wide.data(), wide.size(), wideImage));
    EXPECT_TRUE(wideImage.pixels.empty());
}

TEST(PngLoader, HeaderLargerThanTheDataFailsCleanly) {
    // Within the limits, so the rows are allocated, then the data runs out.
    const std::vector<uint8_t> bytes = withClaimedSize(300, 200);
    // 300 * 200 pixels need 180000 bytes, but the data holds only the two short rows of the small
    // picture.
    PngImage image;
    CoutCapture log;
    EXPECT_FALSE(decodePng(bytes.data(), bytes.size(), image));
    EXPECT_TRUE(image.pixels.empty());
}

TEST(PngLoader, UndecodableFileStillCountsAsOpened) {
    TempDir dir;
    dir.write("broken.png", "not a png at all");
    PngImage image;
    CoutCapture log;
    // The result of loadPng tells whether the file could be opened, so callers have to check
    // decoded as well. The text is 16 bytes long, which is the size expected below.
    EXPECT_TRUE(loadPng(dir.file("broken.png"), image));
    EXPECT_TRUE(image.loaded);
    EXPECT_FALSE(image.decoded);
    EXPECT_EQ(image.fileSize, 16);
    EXPECT_TRUE(image.pixels.empty());
}
