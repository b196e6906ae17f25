#pragma once
// Where the demo's data is. The program reads its data relative to the working directory; an
// unpacked bundle can be started from anywhere, so when the working directory does not hold the
// script and the folder of the program's own binary does, the data is taken from beside the binary.
#include <string>

struct DataFolder {
    enum class Place { WorkingDirectory, BesideProgram, Nowhere };

    // scriptPath: the script as the program opens it, e.g. "resources/scripts/demoscript.txt".
    // programDirectory: the folder of the running binary (empty when unknown).
    static DataFolder find(const std::string& scriptPath, const std::string& workingDirectory,
                           const std::string& programDirectory);
    // The folder of the running binary, from /proc/self/exe; empty when it cannot be read.
    static std::string runningProgramDirectory();

    // Where it looked, for a start-up that finds the data nowhere.
    std::string nowhereText() const;

    Place place = Place::Nowhere;
    std::string scriptPath;
    std::string workingDirectory;
    std::string programDirectory;
};
