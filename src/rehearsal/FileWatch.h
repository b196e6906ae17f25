#pragma once
// The files whose saving reloads a rehearsal: the script, every file in the folders of the
// definitions and the shaders that the running script names, every file its resource blocks name
// and its music. The sources of the shader pairs the script loads are also looked at on every
// frame on their own: an edited shader is compiled again in place, without a reload.
#include <cstdint>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

class FileWatch {
public:
    // Takes the files as they are now as the ones that play.
    explicit FileWatch(std::string scriptPath);

    // Looks again once 300 ms of `ticks` have passed since the last look: the files written since,
    // joined with ", "; "" when none was (or it is not time to look).
    std::string changes(uint32_t ticks);

    // A shader pair of the "shaders" block whose source was saved since the last look.
    struct ShaderEdit {
        std::string name;  // the block's entry: the program's name in the shader pool
        std::string pair;  // its value: the base name of the two files
        std::string files; // the files written, joined with ", "
    };
    // Looks at the sources of every pair the script loads, at every call; each save is reported
    // here once and no longer by changes().
    std::vector<ShaderEdit> editedShaders();

private:
    std::string scan();
    // Takes the file's write time; true when it differs from the one seen before.
    bool written(const std::filesystem::path& file);

    std::string scriptPath;
    std::map<std::filesystem::path, std::filesystem::file_time_type> seen;
    uint32_t lastScanTicks = 0;
};
