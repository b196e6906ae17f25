/*
 * Manages a temporary folder whose finished files are renamed over their targets. A caller runs
 * create, writes to the paths that file gives, then calls moveOut; remove or the destructor clears
 * the rest. The folder name doubles as the state: empty means there is nothing to remove.
 */
#include "base/StagingFolder.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <sys/stat.h>
#include <unistd.h>

#include "base/FileReader.h"

StagingFolder::~StagingFolder() {
    remove();
}

// "out/a.wav" gives "out", "/a.wav" gives "/" and "a.wav" gives ".".
std::string StagingFolder::folderOf(const std::string& path) {
    const size_t slash = path.find_last_of('/');
    if (slash == std::string::npos)
        return ".";
    return slash == 0 ? std::string("/") : path.substr(0, slash);
}

// Any folder from an earlier create is deleted first, with its contents.
bool StagingFolder::create(const std::string& parent, std::string& error) {
    remove();
    const std::string base = (parent.empty() ? std::string(".") : parent) + "/.showcore-" +
                             std::to_string(static_cast<long>(::getpid())) + "-";
    // A name left by a killed run whose process number came back is skipped.
    for (int n = 1; n <= 100; ++n) {
        const std::string candidate = base + std::to_string(n);
        if (::mkdir(candidate.c_str(), 0755) == 0) {
            folder = candidate;
            return true;
        }
        // Only a taken name is worth another number; other errors would hit the next one too.
        if (errno != EEXIST)
            break;
    }
    error = std::string("cannot create a temporary folder in '") + (parent.empty() ? "." : parent) +
            "': " + std::strerror(errno);
    return false;
}

bool StagingFolder::moveOut(const std::vector<std::pair<std::string, std::string>>& moves,
                            std::string& error) {
    for (const auto& [name, target] : moves) {
        const std::string why = fileTypeProblem(target);
        if (!why.empty()) {
            error = "cannot replace '" + target + "': it " + why;
            return false;
        }
    }
    // Renames run in order and stop at the first failure; targets before it have already been
    // replaced.
    for (const auto& [name, target] : moves)
        if (std::rename(file(name).c_str(), target.c_str()) != 0) {
            error = "cannot move the finished file into '" + target + "': " + std::strerror(errno);
            return false;
        }
    return true;
}

void StagingFolder::remove() {
    if (folder.empty())
        return;
    std::error_code ignored;
    // The error code form reports failure without throwing, which matters inside the destructor.
    std::filesystem::remove_all(folder, ignored);
    folder.clear();
}
