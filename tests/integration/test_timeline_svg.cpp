// --timeline=FILE.svg through the real binary: the script is checked as --check checks it, no
// window opens, and the picture is well-formed XML (read back with python3's XML parser) holding the
// rows, bars, ticks, checkpoints and the waveform of a small show at the right places.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "ShowcoreRun.h"
#include "chart/TimelineSvg.h"
#include "support/AudioTestSupport.h"

namespace {

const char* kShow = R"({VRLDS1}
paths {
    definition = @DEFS@;
    sound = sound/;
}
system {
    stop = 00:04:000;
}
sound {
    file = tone.wav;
    play = 1;
    bpm = 120.0;
}
framebuffers {
    fb = 64, 36, COLOR_BUFFER;
}
sky*FadeEffect {
    label = sky;
}
top*FadeEffect {
    label = top;
}
flash*FadeEffect {
    label = flash;
}
pic*DisplayTexture {
    zpos = -3.0;
}
timeline {
    Checkpoint 00:01:000;
    sky.start(00:00:000, 5, fb);
    flash.start(00:01:000, 20);
    flash.fade(00:01:500, 00:02:000, 1.0, 1.0, 1.0, 1.0, 0.0, 0.0, 0.0, 0.0);
    flash.stop(00:03:000);
    top.start(00:02:000, 5);
    pic.setTexture(00:03:000, @ODD@);
    Checkpoint 00:02:000;
}
)";

// Reads the SVG with python3's XML parser (it fails on a file that is not well-formed) and lists
// what the test looks at, one element a line.
const char* kReader = R"(import sys, xml.etree.ElementTree as ET
ns = '{http://www.w3.org/2000/svg}'
root = ET.parse(sys.argv[1]).getroot()
for g in root.iter(ns + 'g'):
    kind = g.get('class')
    if kind == 'row':
        name = g.get('data-instance')
        print('row', name, g.get('data-class'), g.get('data-layer'))
        for bar in g.findall(ns + 'g'):
            if bar.get('class') == 'bar':
                r = bar.find(ns + 'rect')
                print('bar', name, r.get('x'), r.get('width'), bar.get('data-target'))
        for r in g.findall(ns + 'rect'):
            if r.get('class') == 'tick':
                centre = float(r.get('x')) + float(r.get('width')) / 2
                print('tick', name, centre, r.find(ns + 'title').text.replace('\n', ' | '))
    elif kind == 'checkpoint':
        print('checkpoint', g.find(ns + 'line').get('x1'))
for p in root.iter(ns + 'path'):
    if p.get('class') == 'waveform':
        print('wave', p.get('d'))
)";

std::vector<std::vector<std::string>> linesOf(const std::string& text) {
    std::vector<std::vector<std::string>> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) {
        std::istringstream words(line);
        std::vector<std::string> parts;
        for (std::string word; words >> word;)
            parts.push_back(word);
        if (!parts.empty())
            lines.push_back(parts);
    }
    return lines;
}

std::string runCommand(const std::string& command) {
    std::string out;
    if (FILE* pipe = ::popen(command.c_str(), "r")) {
        char buffer[4096];
        for (size_t n; (n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;)
            out.append(buffer, n);
        ::pclose(pipe);
    }
    return out;
}

constexpr int kRate = 8000;

// Four seconds of silence with a tone in the second one only: the waveform must show it there.
bool writeMusic(const DemoFolder& folder) {
    std::filesystem::create_directories(folder.root() / "sound");
    return writeFloatWav((folder.root() / "sound" / "tone.wav").string(), kRate, 1, 4 * kRate,
                         [](int64_t frame, int) {
                             return frame >= kRate && frame < 2 * kRate ? sine(440, kRate, frame) : 0.0;
                         });
}

// The show with one piece of its text replaced, and its music.
bool writeShow(const DemoFolder& folder, const std::string& from, const std::string& to) {
    std::string script = kShow;
    script.replace(script.find(from), from.size(), to);
    folder.writeScript("show.txt", script);
    return writeMusic(folder);
}

TEST(TimelineSvg, HoldsTheRowsBarsAndMarksOfTheShowAtTheirTimes) {
    DemoFolder folder;
    // A call whose text XML cannot hold as it is: markup characters, a byte that is not UTF-8 and a
    // control character.
    ASSERT_TRUE(writeShow(folder, "@ODD@", "a&b\"c'\xe9\x01z"));
    folder.write("reader.py", kReader);

    RunResult run = folder.run({"show.txt", "--timeline=show.svg"});
    ASSERT_EQ(run.exitCode, 0) << run.out;
    EXPECT_TRUE(
        appearsInOrder(run.out, {"[Checking files]", "All files found", "[Parsing timeline - DONE]",
                                 "Timeline picture written to show.svg (4 effect instances, 6 events, "
                                 "2 checkpoints)",
                                 "[Application End]"}))
        << run.out;
    EXPECT_EQ(run.out.find("[Supported OpenGL Extensions]"), std::string::npos)
        << "no window, no GL: " << run.out;

    const std::string dump = runCommand("python3 " + (folder.root() / "reader.py").string() + " " +
                                        (folder.root() / "show.svg").string() + " 2>&1");
    const auto lines = linesOf(dump);
    ASSERT_FALSE(lines.empty()) << dump;

    // A show of 4 s is spread over 960 pixels right of the label column.
    auto x = [](double ms) { return TimelineSvg::labelWidth + ms * 960.0 / 4000.0; };
    std::vector<std::string> rows;
    std::map<std::string, std::vector<std::string>> bars;
    std::map<std::string, double> ticks;
    std::vector<double> checkpoints;
    std::string wave;
    for (const auto& line : lines) {
        if (line[0] == "row") {
            ASSERT_EQ(line.size(), 4u) << dump;
            rows.push_back(line[3] + " " + line[1] + " " + line[2]);
        } else if (line[0] == "bar") {
            ASSERT_EQ(line.size(), 5u) << dump;
            const double from = std::stod(line[2]), width = std::stod(line[3]);
            bars[line[1]].push_back(
                std::to_string(std::lround((from - TimelineSvg::labelWidth) * 4000.0 / 960.0)) + "-" +
                std::to_string(std::lround((from + width - TimelineSvg::labelWidth) * 4000.0 / 960.0)) + " " +
                line[4]);
        } else if (line[0] == "tick") {
            ticks[line[1]] = std::stod(line[2]);
        } else if (line[0] == "checkpoint") {
            checkpoints.push_back(std::stod(line[1]));
        } else if (line[0] == "wave") {
            wave = dump.substr(dump.find("wave ") + 5);
        } else {
            ADD_FAILURE() << "unexpected line from the reader: " << dump;
        }
    }
    // Grouped by layer, then by name; every bar from its start to its stop or the show's end.
    EXPECT_EQ(rows, (std::vector<std::string>{"5 sky FadeEffect", "5 top FadeEffect", "20 flash FadeEffect",
                                              "-1 pic DisplayTexture"}));
    EXPECT_EQ(bars["sky"], std::vector<std::string>{"0-4000 fb"});
    EXPECT_EQ(bars["top"], std::vector<std::string>{"2000-4000 screen"});
    EXPECT_EQ(bars["flash"], std::vector<std::string>{"1000-3000 screen"});
    // A tick per method call, its call as the tooltip.
    EXPECT_EQ(ticks.size(), 2u) << dump;
    EXPECT_NEAR(ticks["flash"], x(1500), 0.1) << dump;
    EXPECT_NEAR(ticks["pic"], x(3000), 0.1) << dump;
    EXPECT_NE(
        dump.find("00:01:500 | flash.fade(00:01:500, 00:02:000, 1.0, 1.0, 1.0, 1.0, 0.0, 0.0, 0.0, 0.0)"),
        std::string::npos)
        << dump;
    EXPECT_NE(dump.find("00:03:000 | pic.setTexture(00:03:000, a&b\"c'? z)"), std::string::npos) << dump;
    ASSERT_EQ(checkpoints.size(), 2u);
    EXPECT_NEAR(checkpoints[0], x(1000), 0.1);
    EXPECT_NEAR(checkpoints[1], x(2000), 0.1);

    // The waveform swings only over the second in which the tone plays.
    ASSERT_FALSE(wave.empty()) << dump;
    std::istringstream points(wave);
    std::string token;
    double middle = -1.0, loudInside = 0.0, loudOutside = 0.0;
    while (points >> token) {
        if (token == "Z")
            break;
        const size_t comma = token.find(',');
        ASSERT_NE(comma, std::string::npos) << token;
        const double px = std::stod(token.substr(1, comma - 1)), py = std::stod(token.substr(comma + 1));
        if (middle < 0.0)
            middle = py; // the outline begins on the middle line
        const double swing = std::fabs(py - middle);
        if (px > x(1000) + 2.0 && px < x(2000) - 2.0)
            loudInside = std::max(loudInside, swing);
        else if (px < x(1000) - 2.0 || px > x(2000) + 2.0)
            loudOutside = std::max(loudOutside, swing);
    }
    EXPECT_GT(loudInside, 20.0);
    EXPECT_LT(loudOutside, 0.5);
}

TEST(TimelineSvg, NoPictureWhenTheCheckFailsOrTheFileCannotBeWritten) {
    const struct {
        const char* from;
        const char* to;
        const char* target;
        const char* expected;
    } cases[] = {
        {"flash.stop(", "ghost.stop(", "show.svg", "Script object 'ghost' not found"},
        {"", "", "nowhere/show.svg", "showcore: cannot write the timeline picture nowhere/show.svg ("},
    };
    for (const auto& c : cases) {
        DemoFolder folder;
        ASSERT_TRUE(writeShow(folder, c.from, c.to));
        RunResult run = folder.run({"show.txt", std::string("--timeline=") + c.target});
        EXPECT_EQ(run.exitCode, 1) << run.out;
        EXPECT_NE(run.out.find(c.expected), std::string::npos) << run.out;
        EXPECT_FALSE(std::filesystem::exists(folder.root() / c.target));
        for (const auto& entry : std::filesystem::directory_iterator(folder.root()))
            EXPECT_NE(entry.path().filename().string().front(), '.')
                << "a temporary stayed: " << entry.path();
    }
}

} // namespace
