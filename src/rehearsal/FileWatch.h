#pragma once
// The files whose saving reloads a rehearsal: the script, every file in the folders of the
// definitions and the shaders that the running script names, every file its resource blocks name
// and its music.
#include <cstdint>
#include <filesystem>
#include <map>
#include <string>

class FileWatch {
public:
    // Takes the files as they are now as the ones that play.
    explicit FileWatch(std::string scriptPath);

    // Looks again once 300 ms of `ticks` have passed since the last look: the files written since,
    // joined with ", "; "" when none was (or it is not time to look).
    std::string changes(uint32_t ticks);

private:
    std::string scan();

    std::string scriptPath;
    std::map<std::filesystem::path, std::filesystem::file_time_type> seen;
    uint32_t lastScanTicks = 0;
};
