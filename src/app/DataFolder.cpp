/*
 * Decides which folder the demo's script is read from, trying the working directory first and the
 * program's own folder second. The result starts as Nowhere and only a hit changes it, so on a
 * miss the same object still holds what nowhereText() needs to report.
 */
#include "app/DataFolder.h"

#include <filesystem>
#include <system_error>

#include "show/VRLShowcore.h"

namespace fs = std::filesystem;

namespace {

// The script's path in `folder` when it is there, "" otherwise.
std::string scriptIn(const std::string& scriptArgument, const std::string& folder) {
    const std::string path = VRLShowcore::scriptPathFor(scriptArgument, folder);
    std::error_code error;
    // With the error code passed in, a folder that cannot be examined counts as a miss instead of
    // throwing.
    return fs::exists(fs::path(folder) / path, error) ? path : std::string();
}

} // namespace

DataFolder DataFolder::find(const std::string& scriptArgument, const std::string& workingDirectory,
                            const std::string& programDirectory) {
    DataFolder folder;
    folder.scriptArgument = scriptArgument;
    // Set before searching, so that a miss still has a path to report; a hit in the working
    // directory needs no other.
    folder.scriptPath = VRLShowcore::scriptPathFor(scriptArgument, workingDirectory);
    folder.workingDirectory = workingDirectory;
    folder.programDirectory = programDirectory;
    std::string found = scriptIn(scriptArgument, workingDirectory);
    if (!found.empty()) {
        folder.place = Place::WorkingDirectory;
    } else if (!programDirectory.empty() && !(found = scriptIn(scriptArgument, programDirectory)).empty()) {
        folder.place = Place::BesideProgram;
        folder.scriptPath = found;
    }
    return folder;
}

std::string DataFolder::runningProgramDirectory() {
    std::error_code error;
    // The link names the binary itself, whatever the working directory: /opt/show/showcore gives
    // /opt/show.
    const fs::path binary = fs::read_symlink("/proc/self/exe", error);
    return error ? std::string() : binary.parent_path().string();
}

std::string DataFolder::nowhereText() const {
    // A name with a folder was looked for as given and in the script folder.
    const std::string script = scriptPath == scriptArgument || scriptArgument.find('/') == std::string::npos
                                   ? scriptPath
                                   : scriptArgument + " (as given, or " + scriptPath + ")";
    return "the demo script " + script + " is neither in the working directory (" + workingDirectory +
           ") nor beside the program (" + (programDirectory.empty() ? "unknown" : programDirectory) + ")";
}
