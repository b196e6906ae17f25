#pragma once
// Where the demo's data is. The program reads its data relative to the working directory; an
// unpacked bundle can be started from anywhere, so when the working directory does not hold the
// script and the folder of the program's own binary does, the data is taken from beside the binary.
// The script is looked for in each folder as the demo system reads it (VRLShowcore::scriptPathFor).
#include <string>

struct DataFolder {
    enum class Place { WorkingDirectory, BesideProgram, Nowhere };

    // scriptArgument: the script as named on the command line ("" for the default), e.g.
    // "mini.txt" or "resources/scripts/mini.txt".
    // programDirectory: the folder of the running binary (empty when unknown).
    static DataFolder find(const std::string& scriptArgument, const std::string& workingDirectory,
                           const std::string& programDirectory);
    // The folder of the running binary, from /proc/self/exe; empty when it cannot be read.
    static std::string runningProgramDirectory();

    // Where it looked, for a start-up that finds the data nowhere.
    std::string nowhereText() const;

    Place place = Place::Nowhere;
    std::string scriptArgument;
    std::string scriptPath; // the script as the program opens it in the folder found
    std::string workingDirectory;
    std::string programDirectory;
};
