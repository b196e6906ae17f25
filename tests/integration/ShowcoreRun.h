#pragma once
// Runs the real showcore binary in a scratch demo folder and collects what it printed.
#include <filesystem>
#include <string>
#include <vector>

struct RunResult {
    int exitCode = -1;
    std::string out; // standard output and standard error, interleaved as written
};

class DemoFolder {
public:
    DemoFolder();
    ~DemoFolder();
    DemoFolder(const DemoFolder&) = delete;
    DemoFolder& operator=(const DemoFolder&) = delete;

    const std::filesystem::path& root() const { return dir; }
    // Writes a file below the folder, creating its directories.
    void write(const std::string& relative, const std::string& text) const;
    // A script under resources/scripts/; "@DEFS@" is replaced by the shipped definition folder.
    void writeScript(const std::string& name, const std::string& text) const;
    RunResult run(const std::vector<std::string>& args) const;

private:
    std::filesystem::path dir;
};

// Index of `needle` in `text` at or after `from`, or npos.
size_t findFrom(const std::string& text, const std::string& needle, size_t from = 0);
// True when every line appears in the text, in this order.
bool appearsInOrder(const std::string& text, const std::vector<std::string>& lines);
