#include "app/DataFolder.h"

#include <filesystem>
#include <system_error>

namespace fs = std::filesystem;

DataFolder DataFolder::find(const std::string& scriptPath, const std::string& workingDirectory,
                            const std::string& programDirectory) {
    DataFolder folder;
    folder.scriptPath = scriptPath;
    folder.workingDirectory = workingDirectory;
    folder.programDirectory = programDirectory;
    std::error_code error;
    if (fs::exists(fs::path(workingDirectory) / scriptPath, error))
        folder.place = Place::WorkingDirectory;
    else if (!programDirectory.empty() && fs::exists(fs::path(programDirectory) / scriptPath, error))
        folder.place = Place::BesideProgram;
    return folder;
}

std::string DataFolder::runningProgramDirectory() {
    std::error_code error;
    const fs::path binary = fs::read_symlink("/proc/self/exe", error);
    return error ? std::string() : binary.parent_path().string();
}

std::string DataFolder::nowhereText() const {
    return "the demo script " + scriptPath + " is neither in the working directory (" + workingDirectory +
           ") nor beside the program (" + (programDirectory.empty() ? "unknown" : programDirectory) + ")";
}
