#include "rehearsal/FileWatch.h"

#include <system_error>
#include <utility>
#include <vector>

#include "loading/LoadPhases.h"
#include "runtime/DemoState.h"
#include "script/ParameterGroup.h"

namespace fs = std::filesystem;

namespace {
constexpr uint32_t kScanEveryMs = 300;
} // namespace

FileWatch::FileWatch(std::string scriptPath) : scriptPath(std::move(scriptPath)) {
    scan();
}

std::string FileWatch::changes(uint32_t ticks) {
    if (ticks - lastScanTicks < kScanEveryMs)
        return std::string();
    lastScanTicks = ticks;
    return scan();
}

std::string FileWatch::scan() {
    std::vector<fs::path> files = {scriptPath};
    const ParameterGroupSet* system = DemoState::shared.parameters;
    const ParameterGroup* paths = system ? system->get("paths") : nullptr;
    for (const std::string& folder :
         {paths ? paths->get("definition") : std::string(), blockDirectory("shaders")}) {
        std::error_code error;
        if (folder.empty() || !fs::is_directory(folder, error))
            continue;
        for (const auto& entry : fs::directory_iterator(folder, error))
            if (entry.is_regular_file(error))
                files.push_back(entry.path());
    }
    for (const std::string& file : resourceFilePaths())
        files.push_back(file);
    const ParameterGroup* sound = system ? system->get("sound") : nullptr;
    if (sound && !sound->get("file").empty())
        files.push_back((paths ? paths->get("sound") : std::string()) + sound->get("file"));
    std::string changed;
    for (const fs::path& file : files) {
        std::error_code error;
        const fs::file_time_type written = fs::last_write_time(file, error);
        if (error)
            continue;
        auto [it, added] = seen.emplace(file, written);
        if (added || it->second == written)
            continue;
        it->second = written;
        changed += (changed.empty() ? "" : ", ") + file.string();
    }
    return changed;
}
