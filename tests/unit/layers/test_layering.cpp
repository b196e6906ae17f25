// The layers of src/ depend one way: base, script, assets, runtime, core, effects, app; audio stands
// apart and includes nothing of the engine. Every project #include under src/ is checked.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <string>
#include <utility>
#include <vector>

namespace {

const std::map<std::string, int> layerRank = {{"base", 0}, {"script", 1},  {"assets", 2}, {"runtime", 3},
                                              {"core", 4}, {"effects", 5}, {"app", 6}};

// Why a file of layer `from` may not include a header of layer `to`; "" when it may.
std::string layerViolation(const std::string& from, const std::string& to) {
    if (from == to)
        return "";
    if (from == "audio")
        return "audio includes no engine header";
    if (to == "audio")
        return layerRank.at(from) >= layerRank.at("core") ? "" : "only core, effects and app use audio";
    if (!layerRank.count(to))
        return "unknown layer '" + to + "'";
    return layerRank.at(to) > layerRank.at(from) ? "layer " + to + " is above " + from : "";
}

TEST(Layering, RuleTable) {
    struct Case {
        const char* from;
        const char* to;
        bool allowed;
    };
    const Case cases[] = {
        {"assets", "base", true},     {"assets", "assets", true}, {"assets", "core", false},
        {"script", "runtime", false}, {"core", "effects", false}, {"effects", "core", true},
        {"app", "effects", true},     {"audio", "base", false},   {"runtime", "audio", false},
        {"core", "audio", true},      {"base", "script", false},  {"core", "tests", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(layerViolation(c.from, c.to).empty(), c.allowed) << c.from << " -> " << c.to;
}

// The folder an #include line names: "core/X.h", <core/X.h> and "../core/X.h" all name core. An
// angle include of a folder that is no layer (<gtest/...>, <GL/...>) is a system header: "".
std::string includedFolder(const std::string& line) {
    static const std::regex include(R"(^\s*#\s*include\s*([<"])(?:\.\./)*([A-Za-z0-9_]+)/[^">]+[">])");
    std::smatch match;
    if (!std::regex_search(line, match, include))
        return "";
    const std::string folder = match[2];
    if (match[1] == "<" && folder != "audio" && !layerRank.count(folder))
        return "";
    return folder;
}

TEST(Layering, IncludeForms) {
    const std::pair<const char*, const char*> cases[] = {
        {"#include \"core/Screen.h\"", "core"},
        {"#include <core/Screen.h>", "core"},
        {"#include \"../core/Screen.h\"", "core"},
        {"  #  include \"../../effects/A.h\"", "effects"},
        {"#include <audio/Sound.h>", "audio"},
        {"#include <gtest/gtest.h>", ""},
        {"#include <GL/glew.h>", ""},
        {"#include \"Local.h\"", ""},
        {"#include \"tests/X.h\"", "tests"},
        {"// #include \"core/Screen.h\"", ""},
    };
    for (const auto& [line, folder] : cases)
        EXPECT_EQ(includedFolder(line), folder) << line;
}

TEST(Layering, NoIncludeRunsUpTheLayers) {
    namespace fs = std::filesystem;
    const fs::path src = fs::path(SHOWCORE_SOURCE_DIR) / "src";
    std::vector<std::string> problems;
    int checked = 0;
    for (const auto& entry : fs::recursive_directory_iterator(src)) {
        if (!entry.is_regular_file())
            continue;
        const std::string from = fs::relative(entry.path(), src).begin()->string();
        if (from != "audio" && !layerRank.count(from)) {
            problems.push_back(entry.path().string() + ": folder '" + from + "' is no layer");
            continue;
        }
        std::ifstream in(entry.path());
        std::string line;
        for (int number = 1; std::getline(in, line); ++number) {
            const std::string to = includedFolder(line);
            if (to.empty())
                continue;
            ++checked;
            const std::string why = layerViolation(from, to);
            if (!why.empty())
                problems.push_back(fs::relative(entry.path(), src.parent_path()).string() + ":" +
                                   std::to_string(number) + ": " + line + " (" + why + ")");
        }
    }
    EXPECT_GT(checked, 100) << "the include pattern no longer matches the sources";
    std::string report;
    for (const std::string& problem : problems)
        report += problem + "\n";
    EXPECT_TRUE(problems.empty()) << report;
}

} // namespace
