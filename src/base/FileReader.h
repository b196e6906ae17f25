#pragma once
// Reads a whole file into memory; binary files are then taken apart with the record readers.
#include <cstdint>
#include <string>
#include <vector>

// Why a path cannot be read as a file without opening it ("is a FIFO", "is a directory", ...);
// empty for a regular file or a path that does not exist.
std::string fileTypeProblem(const std::string& path);
// The line added under a failure text to say why the file could not be read: empty when there is
// no reason to give, otherwise a line end and "Reason : " with the reason.
std::string reasonLine(const std::string& reason);

class FileReader {
public:
    explicit FileReader(const std::string& path);

    // Each reads at position and advances it. A read that would pass the end of the bytes
    // puts the reader in error: it returns 0 (or "") and so does every later read.
    int32_t readInt32();
    float readFloat32();
    // Bytes up to a zero byte (consumed); an empty string reads as "Object".
    std::string readString();

    bool failed() const { return error; }
    // The reason line for a file that exists but could not be read (see reasonLine).
    std::string reason() const { return reasonLine(problem); }

    std::string path;
    std::vector<uint8_t> bytes;
    int32_t size = 0;
    int32_t position = 0;
    bool opened = false;
    bool error = false;
    // Why an existing path was not read: not a regular file, too big, a read error. Empty otherwise.
    std::string problem;

private:
    bool available(int32_t count);
};
