/*
 * Finds saved files by comparing write times with those remembered in one map. The constructor's
 * scan fills the map, changes() repeats the scan at intervals, and editedShaders() looks at the
 * shader sources on every call. Both go through written(), which stores the new time, so whichever
 * looks first takes the report.
 */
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

// With a last look at 1000, ticks 1299 return "" and 1300 scans. The unsigned difference stays
// right when the tick count wraps.
std::string FileWatch::changes(uint32_t ticks) {
    if (ticks - lastScanTicks < kScanEveryMs)
        return std::string();
    lastScanTicks = ticks;
    return scan();
}

// The list is built anew each time, so files added to a folder or a block are picked up. A path
// listed twice is reported once, because written() stores its time at the first look.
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
    for (const fs::path& file : files)
        if (written(file))
            changed += (changed.empty() ? "" : ", ") + file.string();
    return changed;
}

// A file seen for the first time is only remembered, not reported. One that cannot be read keeps
// its old time, so a save is still noticed once it is readable again.
bool FileWatch::written(const fs::path& file) {
    std::error_code error;
    const fs::file_time_type time = fs::last_write_time(file, error);
    if (error)
        return false;
    auto [it, added] = seen.emplace(file, time);
    if (added || it->second == time)
        return false;
    it->second = time;
    return true;
}

std::vector<FileWatch::ShaderEdit> FileWatch::editedShaders() {
    std::vector<ShaderEdit> edits;
    const ParameterGroupSet* system = DemoState::shared.parameters;
    const ParameterGroup* block = system ? system->get("shaders") : nullptr;
    const std::string directory = blockDirectory("shaders");
    // Looked at once per pair: two programs of one pair both take the new source.
    std::map<std::string, std::string> filesOfPair;
    for (int i = 0; block && i < block->size(); ++i) {
        const std::string pair = block->valueAt(i);
        auto [it, added] = filesOfPair.emplace(pair, std::string());
        for (const char* extension : {".vert", ".frag"}) {
            const fs::path file = directory + pair + extension;
            // Asking written() again for the same pair would find nothing new, so a second program
            // naming "blur" takes the files stored by the first.
            if (added && written(file))
                it->second += (it->second.empty() ? "" : ", ") + file.string();
        }
        if (!it->second.empty())
            edits.push_back({block->keyAt(i), pair, it->second});
    }
    return edits;
}
