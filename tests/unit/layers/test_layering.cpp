// The rooms of src/ depend one way. The table below is the picture of the rooms: which room may
// include which, and, where a room needs only a narrow piece of another, which headers. Every project
// #include and every forward declaration of a project class under src/ is checked against it.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace {

// What each room may include besides itself: a room name allows all its headers, "room/X.h" one.
const std::map<std::string, std::set<std::string>> mayInclude = {
    // The ground: text, scripts, GPU resources, the effect interface, the timeline, the shared state.
    {"base", {}},
    {"script", {"base"}},
    {"assets", {"base", "script"}},
    {"runtime", {"base", "script", "assets"}},
    // The decoder, player and spectrum stand apart from the engine.
    {"audio", {}},
    // The window, the stage and its scale, the loading bar's interface, the default light.
    {"stage", {"base", "script", "assets", "runtime"}},
    // The music step between the audio layer and the show's clock.
    {"music", {"base", "script", "runtime", "audio", "stage"}},
    // Frame times and the --profile table.
    {"stats", {"base"}},
    // Reading the script, the pools and the timeline: the start-up phases.
    {"loading", {"base", "script", "assets", "runtime", "audio", "stage", "music"}},
    // Keys, overlay, file watching and the rebuild of the show while it plays.
    {"rehearsal", {"base", "script", "assets", "runtime", "audio", "stage", "music", "loading", "stats"}},
    // The demo system and its main loop.
    {"show",
     {"base", "script", "assets", "runtime", "audio", "stage", "music", "stats", "loading", "rehearsal"}},
    // Effects are the engine's clients: the ground, the screen size, the default light, the music.
    {"effects",
     {"base", "script", "assets", "runtime", "audio", "stage/Screen.h", "stage/ScreenSettings.h",
      "stage/DefaultLight.h", "music/Music.h"}},
    // Frames out of a running show, to PNG files or the video encoder.
    {"capture", {"base", "script", "assets", "runtime", "stage", "show"}},
    // The --timeline picture.
    {"chart", {"base", "script", "runtime", "audio"}},
    // The entry function, the command line, the launcher and the effect registry.
    {"app",
     {"base", "script", "assets", "runtime", "audio", "stage", "music", "stats", "loading", "rehearsal",
      "show", "effects", "capture", "chart"}},
};

// Why a file of room `from` may not use header `header` ("room/X.h"); "" when it may.
std::string roomViolation(const std::string& from, const std::string& header) {
    const std::string to = header.substr(0, header.find('/'));
    if (!mayInclude.count(to))
        return "unknown room '" + to + "'";
    if (from == to)
        return "";
    const std::set<std::string>& allowed = mayInclude.at(from);
    if (allowed.count(to) || allowed.count(header))
        return "";
    for (const std::string& entry : allowed)
        if (entry.rfind(to + "/", 0) == 0)
            return from + " may use only some headers of " + to;
    return from + " may not use " + to;
}

TEST(Layering, RuleTable) {
    struct Case {
        const char* from;
        const char* header;
        bool allowed;
    };
    const Case cases[] = {
        {"assets", "base/FileReader.h", true},        {"assets", "stage/Screen.h", false},
        {"script", "runtime/Timeline.h", false},      {"stage", "effects/FadeEffect.h", false},
        {"effects", "stage/Screen.h", true},          {"effects", "stage/RenderStage.h", false},
        {"effects", "music/Music.h", true},           {"effects", "loading/ResourceLoader.h", false},
        {"effects", "rehearsal/Rehearsal.h", false},  {"effects", "show/VRLShowcore.h", false},
        {"effects", "app/EffectRegistry.h", false},   {"rehearsal", "show/VRLShowcore.h", false},
        {"show", "rehearsal/Rehearsal.h", true},      {"audio", "base/FileReader.h", false},
        {"runtime", "audio/Sound.h", false},          {"music", "audio/Sound.h", true},
        {"loading", "capture/FrameCapture.h", false}, {"app", "capture/FrameCapture.h", true},
        {"base", "script/ParameterGroup.h", false},   {"stage", "tests/X.h", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(roomViolation(c.from, c.header).empty(), c.allowed) << c.from << " -> " << c.header;
}

// The header an #include line names, as "room/X.h": "stage/X.h", <stage/X.h> and "../stage/X.h"
// all name stage/X.h. An angle include of a folder that is no room (<gtest/...>, <GL/...>) is a
// system header: "".
std::string includedHeader(const std::string& line) {
    static const std::regex include(R"(^\s*#\s*include\s*([<"])(?:\.\./)*(([A-Za-z0-9_]+)/[^">]+)[">])");
    std::smatch match;
    if (!std::regex_search(line, match, include))
        return "";
    if (match[1] == "<" && !mayInclude.count(match[3]))
        return "";
    return match[2];
}

TEST(Layering, IncludeForms) {
    const std::pair<const char*, const char*> cases[] = {
        {"#include \"stage/Screen.h\"", "stage/Screen.h"},
        {"#include <stage/Screen.h>", "stage/Screen.h"},
        {"#include \"../stage/Screen.h\"", "stage/Screen.h"},
        {"  #  include \"../../effects/A.h\"", "effects/A.h"},
        {"#include <audio/Sound.h>", "audio/Sound.h"},
        {"#include <gtest/gtest.h>", ""},
        {"#include <GL/glew.h>", ""},
        {"#include \"Local.h\"", ""},
        {"#include \"tests/X.h\"", "tests/X.h"},
        {"// #include \"stage/Screen.h\"", ""},
    };
    for (const auto& [line, header] : cases)
        EXPECT_EQ(includedHeader(line), header) << line;
}

namespace fs = std::filesystem;

struct SourceFile {
    fs::path path;
    std::string room;
    std::vector<std::string> lines;
};

std::vector<SourceFile> sourceFiles() {
    const fs::path src = fs::path(SHOWCORE_SOURCE_DIR) / "src";
    std::vector<SourceFile> files;
    for (const auto& entry : fs::recursive_directory_iterator(src)) {
        if (!entry.is_regular_file())
            continue;
        SourceFile file{entry.path(), fs::relative(entry.path(), src).begin()->string(), {}};
        std::ifstream in(entry.path());
        for (std::string line; std::getline(in, line);)
            file.lines.push_back(line);
        files.push_back(std::move(file));
    }
    return files;
}

std::string where(const SourceFile& file, size_t index) {
    return fs::relative(file.path, fs::path(SHOWCORE_SOURCE_DIR)).string() + ":" + std::to_string(index + 1) +
           ": " + file.lines[index];
}

std::string report(const std::vector<std::string>& problems) {
    std::string text;
    for (const std::string& problem : problems)
        text += problem + "\n";
    return text;
}

TEST(Layering, NoIncludeLeavesItsRoomsTable) {
    std::vector<std::string> problems;
    int checked = 0;
    for (const SourceFile& file : sourceFiles()) {
        if (!mayInclude.count(file.room)) {
            problems.push_back(file.path.string() + ": folder '" + file.room + "' is no room of the table");
            continue;
        }
        for (size_t i = 0; i < file.lines.size(); ++i) {
            const std::string header = includedHeader(file.lines[i]);
            if (header.empty())
                continue;
            ++checked;
            const std::string why = roomViolation(file.room, header);
            if (!why.empty())
                problems.push_back(where(file, i) + " (" + why + ")");
        }
    }
    EXPECT_GT(checked, 100) << "the include pattern no longer matches the sources";
    EXPECT_TRUE(problems.empty()) << report(problems);
}

// A forward declaration reaches a room as an include does: a class declared here and defined in a
// room this one may not use is a dependency the includes do not show.
TEST(Layering, NoForwardDeclarationLeavesItsRoomsTable) {
    static const std::regex definition(R"(^(?:class|struct)\s+(\w+)\b[^;]*\{)");
    static const std::regex declaration(R"(^\s*(?:class|struct)\s+(\w+)\s*;)");
    const std::vector<SourceFile> files = sourceFiles();
    std::map<std::string, std::string> definedIn; // class -> "room/Header.h"
    for (const SourceFile& file : files) {
        if (file.path.extension() != ".h")
            continue;
        for (const std::string& line : file.lines) {
            std::smatch match;
            if (std::regex_search(line, match, definition))
                definedIn[match[1]] = file.room + "/" + file.path.filename().string();
        }
    }
    ASSERT_EQ(definedIn["VRLShowcore"], "show/VRLShowcore.h") << "the class pattern no longer matches";
    std::vector<std::string> problems;
    for (const SourceFile& file : files) {
        if (!mayInclude.count(file.room))
            continue;
        for (size_t i = 0; i < file.lines.size(); ++i) {
            std::smatch match;
            if (!std::regex_search(file.lines[i], match, declaration) || !definedIn.count(match[1]))
                continue;
            const std::string why = roomViolation(file.room, definedIn[match[1]]);
            if (!why.empty())
                problems.push_back(where(file, i) + " (" + why + ")");
        }
    }
    EXPECT_TRUE(problems.empty()) << report(problems);
}

} // namespace
