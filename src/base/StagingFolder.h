#pragma once
// Where output is written before it replaces what was there: a new hidden folder with a short name
// (".showcore-<pid>-<n>") in the folder of the target, so that a rename moves each finished file
// into place without copying, and a target name of any length the folder takes still fits.
//
// The writer fills the staging folder, and only a run that succeeded moves its files out over
// their targets; a failed or interrupted one leaves the targets as they were. The destructor
// removes the staging folder with whatever is still in it, so no temporary stays behind (only a
// process killed outright can leave one). Does not write anything itself and is not shared between
// threads.
#include <string>
#include <vector>

class StagingFolder {
public:
    StagingFolder() = default;
    ~StagingFolder();
    StagingFolder(const StagingFolder&) = delete;
    StagingFolder& operator=(const StagingFolder&) = delete;

    // Makes the staging folder inside `parent` ("." when empty). False with the reason in error.
    bool create(const std::string& parent, std::string& error);
    bool exists() const { return !folder.empty(); }
    // The staging folder; empty before create.
    const std::string& path() const { return folder; }
    // The path of `name` inside it.
    std::string file(const std::string& name) const { return folder + "/" + name; }

    // Renames each staged `moves[i].first` over the target `moves[i].second`. Every target is
    // checked first (a folder, a FIFO or a device is refused), so that a refusal changes nothing.
    bool moveOut(const std::vector<std::pair<std::string, std::string>>& moves, std::string& error);
    // Removes the staging folder and what it holds.
    void remove();

    // The folder part of a file path, "." for a bare name.
    static std::string folderOf(const std::string& path);

private:
    std::string folder;
};
