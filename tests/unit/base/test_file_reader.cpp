/*
 * Writes small binary files into a temporary folder and checks what FileReader makes of them. The
 * fixture's write() puts the bytes on disk and returns the path from which each reader is built.
 * The tests look at the loaded bytes and the opened state, then at the typed reads, which move
 * position forward and report failure once the data runs out.
 */
#include <gtest/gtest.h>

#include "support/TempDir.h"

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "base/FileReader.h"
#include "base/TextUtils.h"

namespace {

class FileReaderTest : public ::testing::Test {
protected:
    std::string write(const std::string& name, const std::vector<uint8_t>& bytes) {
        std::string path = (folder / name).string();
        // Binary mode keeps '\n' from being translated on Windows, which would change the sizes
        // expected below.
        std::ofstream out(path, std::ios::binary);
        out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
        return path;
    }

    TempDir temp{"unit"};
    // Bound from temp, so temp must stay declared first: members are initialised in declaration
    // order.
    const std::filesystem::path& folder = temp.path;
};

TEST_F(FileReaderTest, ReadsEveryByte) {
    std::vector<uint8_t> bytes = {'{', 0, '\r', '\n', 0xFF, '}'};
    FileReader reader(write("data.bin", bytes));
    EXPECT_TRUE(reader.opened);
    EXPECT_EQ(reader.size, 6);
    EXPECT_EQ(reader.position, 0);
    EXPECT_EQ(reader.bytes, bytes);
    EXPECT_EQ(bytesToString(reader.bytes).size(), 6u);
}

TEST_F(FileReaderTest, EmptyFileOpensWithNothing) {
    FileReader reader(write("empty.txt", {}));
    EXPECT_TRUE(reader.opened);
    EXPECT_EQ(reader.size, 0);
    EXPECT_TRUE(reader.bytes.empty());
    EXPECT_EQ(bytesToString(reader.bytes), "");
}

TEST_F(FileReaderTest, MissingFileOrFolderIsNotOpened) {
    for (const std::string& path : {(folder / "missing.txt").string(), folder.string()}) {
        FileReader reader(path);
        EXPECT_FALSE(reader.opened) << path;
        EXPECT_EQ(reader.size, 0);
        EXPECT_TRUE(reader.bytes.empty());
        EXPECT_EQ(reader.path, path);
    }
}

TEST_F(FileReaderTest, RecordReadersAreLittleEndian) {
    FileReader reader(write(
        "records.bin", {0x01, 0, 0, 0, 0, 0, 0x80, 0x3F, 0xFE, 0xFF, 0xFF, 0xFF, 0, 'c', 'u', 'b', 'e', 0}));
    // Lowest byte first: 00 00 80 3F is 0x3F800000, which is 1.0f, and FE FF FF FF is -2.
    EXPECT_EQ(reader.readInt32(), 1);
    EXPECT_FLOAT_EQ(reader.readFloat32(), 1.0f);
    EXPECT_EQ(reader.readInt32(), -2);
    // The lone zero at offset 12 is an empty name, which comes back as "Object"; its terminator is
    // consumed, hence position 13.
    EXPECT_EQ(reader.readString(), "Object");
    EXPECT_EQ(reader.position, 13);
    EXPECT_EQ(reader.readString(), "cube");
    EXPECT_EQ(reader.position, 18);
    EXPECT_FALSE(reader.failed());
}

TEST_F(FileReaderTest, ReadsPastTheEndFailAndStayFailed) {
    FileReader reader(write("short.bin", {1, 2, 3}));
    // Three bytes are one short of an int32, so the read gives 0 and position does not move.
    EXPECT_EQ(reader.readInt32(), 0);
    EXPECT_TRUE(reader.failed());
    EXPECT_EQ(reader.position, 0);
    EXPECT_FLOAT_EQ(reader.readFloat32(), 0.0f);
    EXPECT_EQ(reader.readString(), "");
    EXPECT_EQ(reader.position, 0);
}

TEST_F(FileReaderTest, UnterminatedStringFails) {
    FileReader reader(write("name.bin", {'a', 'b', 'c'}));
    EXPECT_EQ(reader.readString(), "");
    EXPECT_TRUE(reader.failed());

    // The integer uses up all four bytes, so the string starts at the end with no terminator to
    // find.
    FileReader atEnd(write("end.bin", {0x01, 0, 0, 0}));
    EXPECT_EQ(atEnd.readInt32(), 1);
    EXPECT_EQ(atEnd.readString(), "");
    EXPECT_TRUE(atEnd.failed());
}

} // namespace
