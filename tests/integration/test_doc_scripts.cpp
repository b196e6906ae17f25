// The scripts the docs show, through the real showcore with the repository's own resources: the
// README's examples and the example of every effect page pass --check without a warning, so that a
// maker who copies one gets a script that runs (the shader section's after the copy it asks for). Every
// effect class has a page with an example and a still, and the README's effect reference links it.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "ShowcoreRun.h"

namespace fs = std::filesystem;

namespace {

const fs::path kSource = SHOWCORE_SOURCE_DIR;

std::string readText(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// The lines of the first ``` block after the line `heading`; empty when there is none.
std::string firstBlockAfter(const std::string& text, const std::string& heading) {
    std::istringstream in(text);
    std::string line;
    std::string block;
    enum { Before, Looking, Inside } state = Before;
    while (std::getline(in, line)) {
        if (state == Before && line == heading)
            state = Looking;
        else if (state == Looking && line == "```")
            state = Inside;
        else if (state == Inside && line == "```")
            return block;
        else if (state == Inside)
            block += line + "\n";
    }
    return std::string();
}

struct DocScript {
    std::string name;    // the test's name
    fs::path page;       // the Markdown file
    std::string heading; // the block is the first one after this line
    // Shader pairs the text has the reader copy first: from, to (base names in resources/shaders).
    std::vector<std::pair<std::string, std::string>> copiedPairs = {};
};

// A failing case names its page instead of dumping the record's bytes.
void PrintTo(const DocScript& doc, std::ostream* out) {
    *out << doc.page.string();
}

// Every effect class, by the name of its .def beside the script blocks' own.
std::vector<std::string> effectClasses() {
    std::vector<std::string> classes;
    for (const fs::directory_entry& entry : fs::directory_iterator(kSource / "resources" / "definitions")) {
        const std::string stem = entry.path().stem().string();
        if (entry.path().extension() == ".def" && stem != "system" && stem != "screen" && stem != "sound")
            classes.push_back(stem);
    }
    std::sort(classes.begin(), classes.end());
    return classes;
}

// The README's example, then the example of each class's page.
std::vector<DocScript> docScripts() {
    std::vector<DocScript> scripts{
        {"README", kSource / "README.md", "## Writing a demo script"},
        {"README_shader", kSource / "README.md", "## A new effect without C++", {{"plasma", "mine"}}}};
    for (const std::string& name : effectClasses())
        scripts.push_back({name, kSource / "docs" / "effects" / (name + ".md"), "## Example"});
    return scripts;
}

class DocScriptTest : public ::testing::TestWithParam<DocScript> {};

TEST_P(DocScriptTest, PassesCheckWithTheShippedResources) {
    const DocScript& doc = GetParam();
    ASSERT_TRUE(fs::exists(doc.page)) << doc.page << " is missing";
    const std::string script = firstBlockAfter(readText(doc.page), doc.heading);
    ASSERT_EQ(script.rfind("{VRLDS1}", 0), 0u)
        << "no complete script after '" << doc.heading << "' in " << doc.page << ":\n"
        << script;

    DemoFolder folder;
    for (const char* data : {"definitions", "graphics", "shaders", "misc", "objects", "sound"})
        if (doc.copiedPairs.empty() || std::string(data) != "shaders")
            fs::create_directory_symlink(kSource / "resources" / data, folder.root() / "resources" / data);
    if (!doc.copiedPairs.empty()) {
        // A shader folder of its own: the shipped pairs and the reader's copies.
        const fs::path shaders = folder.root() / "resources" / "shaders";
        fs::create_directories(shaders);
        for (const fs::directory_entry& entry : fs::directory_iterator(kSource / "resources" / "shaders"))
            fs::create_symlink(entry.path(), shaders / entry.path().filename());
        for (const auto& [from, to] : doc.copiedPairs)
            for (const char* extension : {".vert", ".frag"})
                fs::copy_file(kSource / "resources" / "shaders" / (from + extension),
                              shaders / (to + extension));
    }
    folder.write("resources/scripts/example.txt", script);
    RunResult run = folder.run({"example.txt", "--check"});
    EXPECT_EQ(run.exitCode, 0) << run.out;
    EXPECT_EQ(run.out.find("Warning"), std::string::npos) << run.out;
}

class EffectPageTest : public ::testing::TestWithParam<std::string> {};

TEST_P(EffectPageTest, ShowsItsStillAndTheReadmeLinksIt) {
    const std::string& name = GetParam();
    const fs::path page = kSource / "docs" / "effects" / (name + ".md");
    const std::string still = name + ".png";
    EXPECT_NE(readText(page).find("](" + still + ")"), std::string::npos) << page << " shows no " << still;
    const std::string png = readText(page.parent_path() / still);
    EXPECT_EQ(png.substr(0, 8), std::string("\x89PNG\r\n\x1a\n", 8)) << still << " is missing or no PNG";
    const std::string link = "(docs/effects/" + name + ".md)";
    EXPECT_NE(readText(kSource / "README.md").find(link), std::string::npos)
        << "the README does not link " << link;
}

INSTANTIATE_TEST_SUITE_P(DocScripts, DocScriptTest, ::testing::ValuesIn(docScripts()),
                         [](const ::testing::TestParamInfo<DocScript>& info) { return info.param.name; });
INSTANTIATE_TEST_SUITE_P(DocScripts, EffectPageTest, ::testing::ValuesIn(effectClasses()),
                         [](const ::testing::TestParamInfo<std::string>& info) { return info.param; });

} // namespace
