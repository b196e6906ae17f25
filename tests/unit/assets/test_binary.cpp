/*
 * Writes small files into a temporary folder, loads them with loadBinary and checks the Binary
 * that comes back: raw bytes, float view and dump text. The float view is kept inside the Binary
 * between calls, so the order of asFloats requests matters: a longer one can replace the view
 * handed out before.
 */
#include <gtest/gtest.h>

#include "support/TempDir.h"

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "assets/Binary.h"

namespace {

class BinaryTest : public ::testing::Test {
protected:
    // The stream is closed when this returns, so the bytes are on disk before loadBinary opens the
    // returned path.
    std::string write(const std::string& name, const std::vector<uint8_t>& bytes) {
        const std::string path = (folder / name).string();
        std::ofstream out(path, std::ios::binary);
        out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
        return path;
    }

    TempDir temp{"unit"};
    // Refers into temp, so it has to be declared after it.
    const std::filesystem::path& folder = temp.path;
};

TEST_F(BinaryTest, FloatViewScalesEveryByteBy1Over256) {
    std::unique_ptr<Binary> blob = loadBinary(write("map.bin", {0, 128, 255}));
    ASSERT_NE(blob, nullptr);
    EXPECT_EQ(blob->size(), 3);
    EXPECT_EQ(blob->bytes, (std::vector<uint8_t>{0, 128, 255}));
    const float* floats = blob->asFloats(10); // more than it holds: all three
    EXPECT_EQ(floats[0], 0.0f);
    // 128 / 256 and 255 / 256 are exact in a float, so plain equality works here.
    EXPECT_EQ(floats[1], 0.5f);
    EXPECT_EQ(floats[2], 0.99609375f);
    EXPECT_EQ(blob->toString(), "Binary { size = 3 }\n");
}

TEST_F(BinaryTest, FloatViewIsMadeOnceAndKept) {
    std::vector<uint8_t> bytes(4096);
    for (size_t i = 0; i < bytes.size(); ++i)
        bytes[i] = static_cast<uint8_t>(i * 7);
    std::unique_ptr<Binary> blob = loadBinary(write("big.bin", bytes));
    ASSERT_NE(blob, nullptr);
    // A shorter view first; asking for more makes it anew, asking for as much again keeps it.
    const float* part = blob->asFloats(100);
    for (size_t i = 0; i < 100; ++i)
        ASSERT_EQ(part[i] * 256.0f, static_cast<float>(bytes[i])) << i;
    // The longer view replaces the one part points to, which is why part was checked before this
    // call.
    const float* first = blob->asFloats(bytes.size());
    EXPECT_EQ(blob->asFloats(bytes.size()), first);
    EXPECT_EQ(blob->asFloats(50), first);
    for (size_t i = 0; i < bytes.size(); ++i)
        ASSERT_EQ(first[i] * 256.0f, static_cast<float>(bytes[i])) << i;
}

TEST_F(BinaryTest, EmptyFileGivesAnEmptyBlob) {
    std::unique_ptr<Binary> blob = loadBinary(write("empty.bin", {}));
    ASSERT_NE(blob, nullptr);
    EXPECT_EQ(blob->size(), 0);
    // Even with no bytes the view is a real pointer, not null.
    EXPECT_NE(blob->asFloats(16), nullptr);
    EXPECT_EQ(blob->toString(), "Binary { size = 0 }\n");
}

TEST_F(BinaryTest, MissingFileGivesNothing) {
    EXPECT_EQ(loadBinary((folder / "missing.bin").string()), nullptr);
    // A folder's path counts as unreadable, just like a missing file.
    EXPECT_EQ(loadBinary(folder.string()), nullptr);
}

} // namespace
