// The rehearsal mode of the real showcore, driven by key presses through the X server: pausing holds
// the picture, a jump lands on the frame a start position gives, an edited script is picked up
// while a broken one leaves the show playing, the overlay comes and goes over the picture, and a
// loop plays its span again and again. Every wait is bounded, so a hang fails the test.
#include <gtest/gtest.h>

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <regex>
#include <string>
#include <thread>
#include <vector>

#include "ShowcoreRun.h"
#include "assets/PngLoader.h"
#include "assets/PngWriter.h"

namespace fs = std::filesystem;

namespace {

constexpr int kFindWindowSeconds = 60;
constexpr int kConditionLimitMs = 60000;
constexpr int kQuitLimitMs = 30000;

// A colour that moves from black to full red over 20 s, so every frame differs from the last.
// A colour that moves from black to full red over 20 s, so every frame differs from the last. It
// plays the shipped music, because only then does a start position apply.
std::string movingScript() {
    return std::string(R"({VRLDS1}
paths {
    definition = @DEFS@;
    sound = )") +
           SHOWCORE_SOURCE_DIR + R"(/resources/sound/;
}
system {
    stop = 01:00:000;
}
screen {
    width = 160;
    height = 90;
    fullscreen = 0;
}
sound {
    file = showcore.ogg;
    play = 1;
}
glow*FadeEffect {
    label = moving;
}
timeline {
    Checkpoint 00:00:000;
    Checkpoint 00:12:000;
    glow.start(00:00:000, 10);
    glow.fade(00:00:000, 00:20:000, 0.0, 0.0, 0.0, 1.0, 1.0, 0.0, 0.0, 1.0);
}
)";
}

std::string solidScript(const std::string& rgb) {
    return std::string(R"({VRLDS1}
paths {
    definition = @DEFS@;
}
system {
    stop = 01:00:000;
}
screen {
    width = 160;
    height = 90;
    fullscreen = 0;
}
solid*FadeEffect {
    label = solid;
}
timeline {
    solid.start(00:00:000, 10);
    solid.fade(00:00:000, 00:00:001, )") +
           rgb + ", 1.0, " + rgb + R"(, 1.0);
}
)";
}

std::string runTool(const std::string& command) {
    std::string out;
    FILE* pipe = ::popen((command + " 2>/dev/null").c_str(), "r");
    if (!pipe)
        return out;
    char buffer[256];
    while (size_t n = std::fread(buffer, 1, sizeof buffer, pipe))
        out.append(buffer, n);
    ::pclose(pipe);
    return out;
}

// The rehearsal window, once it is shown with its title; 0 when it never shows.
unsigned long findRehearsalWindow() {
    std::string found = runTool("timeout " + std::to_string(kFindWindowSeconds) +
                                " xdotool search --sync --onlyvisible --name '^Showcore rehearsal '");
    return std::strtoul(found.c_str(), nullptr, 10);
}

std::string windowName(unsigned long window) {
    return runTool("xdotool getwindowname " + std::to_string(window));
}

void pressKey(unsigned long window, const std::string& key) {
    runTool("xdotool windowfocus --sync " + std::to_string(window) + " key " + key);
}

// Polls until the condition holds, at most kConditionLimitMs.
bool eventually(const std::function<bool()>& condition) {
    for (int waited = 0; waited < kConditionLimitMs; waited += 50) {
        if (condition())
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return condition();
}

// The window's pixels as RGB rows, top row first.
struct Picture {
    int width = 0;
    int height = 0;
    std::vector<std::array<int, 3>> pixels;
    std::array<int, 3> middle() const { return pixels[(height / 2) * width + width / 2]; }
};

Picture readWindow(unsigned long window) {
    Picture picture;
    Display* display = XOpenDisplay(nullptr);
    if (!display)
        return picture;
    XWindowAttributes attributes;
    if (XGetWindowAttributes(display, window, &attributes)) {
        XImage* image =
            XGetImage(display, window, 0, 0, attributes.width, attributes.height, AllPlanes, ZPixmap);
        if (image) {
            picture.width = attributes.width;
            picture.height = attributes.height;
            for (int y = 0; y < picture.height; ++y)
                for (int x = 0; x < picture.width; ++x) {
                    unsigned long p = XGetPixel(image, x, y);
                    picture.pixels.push_back({int((p >> 16) & 0xff), int((p >> 8) & 0xff), int(p & 0xff)});
                }
            XDestroyImage(image);
        }
    }
    XCloseDisplay(display);
    return picture;
}

Picture readPng(const fs::path& file) {
    Picture picture;
    PngImage image;
    if (!loadPng(file.string(), image) || !image.decoded)
        return picture;
    picture.width = image.width;
    picture.height = image.height;
    // The decoder gives the bottom row first; the window is read top row first.
    for (int y = image.height - 1; y >= 0; --y)
        for (int x = 0; x < image.width; ++x) {
            const uint8_t* p =
                &image.pixels[(static_cast<size_t>(y) * image.width + x) * image.bytesPerPixel];
            picture.pixels.push_back({p[0], p[1], p[2]});
        }
    return picture;
}

// Equal pictures, each channel of each pixel within `tolerance` steps.
bool same(const Picture& a, const Picture& b, int tolerance = 0) {
    if (a.width <= 0 || a.width != b.width || a.height != b.height || a.pixels.size() != b.pixels.size())
        return false;
    for (size_t i = 0; i < a.pixels.size(); ++i)
        for (int c = 0; c < 3; ++c)
            if (std::abs(a.pixels[i][c] - b.pixels[i][c]) > tolerance)
                return false;
    return true;
}

// Replaces a file in one step, so the watcher never sees it half written.
void replaceScript(const DemoFolder& folder, const std::string& name, const std::string& text) {
    folder.writeScript(name + ".next", text);
    const fs::path scripts = folder.root() / "resources" / "scripts";
    fs::rename(scripts / (name + ".next"), scripts / name);
}

class Rehearsal : public ::testing::Test {
protected:
    void SetUp() override {
        if (runTool("xdotool version").empty())
            GTEST_SKIP() << "xdotool is needed to press the keys";
    }
};

TEST_F(Rehearsal, PauseHoldsThePictureAndAJumpShowsTheFrameOfThatStartPosition) {
    DemoFolder folder;
    folder.writeScript("moving.txt", movingScript());
    auto showcore = folder.start({"moving.txt", "--rehearse"});
    const unsigned long window = findRehearsalWindow();
    ASSERT_NE(window, 0u) << showcore->output();

    // Playing, the picture moves: the comparison below can see a change.
    const Picture playing = readWindow(window);
    ASSERT_TRUE(eventually([&] { return !same(readWindow(window), playing); })) << showcore->output();

    pressKey(window, "space");
    ASSERT_TRUE(eventually([&] { return windowName(window).find("(paused)") != std::string::npos; }));
    // The title changes just before the frame it holds is shown: read once two reads agree.
    Picture first;
    ASSERT_TRUE(eventually([&] {
        Picture now = readWindow(window);
        const bool settled = same(now, first);
        first = std::move(now);
        return settled;
    }));
    std::this_thread::sleep_for(std::chrono::seconds(1));
    const Picture second = readWindow(window);
    EXPECT_TRUE(same(first, second)) << "the paused picture changed";

    // The music held still for that second: where it stood at the pause is where it stands at
    // the resume. Then pause again for the jump.
    pressKey(window, "space");
    ASSERT_TRUE(eventually([&] {
        return showcore->output().find("Rehearsal: resume at ") != std::string::npos;
    })) << showcore->output();
    const std::string log = showcore->output();
    std::smatch paused, resumed;
    ASSERT_TRUE(
        std::regex_search(log, paused, std::regex("Rehearsal: pause at ([0-9:]+), music at ([0-9:]+)")))
        << log;
    ASSERT_TRUE(
        std::regex_search(log, resumed, std::regex("Rehearsal: resume at ([0-9:]+), music at ([0-9:]+)")))
        << log;
    EXPECT_EQ(resumed[1].str(), paused[1].str()) << "the demo clock moved while paused";
    EXPECT_EQ(resumed[2].str(), paused[2].str()) << "the music moved while paused";
    EXPECT_NE(paused[2].str(), "00:00:000") << "the music never played";
    pressKey(window, "space");
    ASSERT_TRUE(eventually([&] {
        const std::string out = showcore->output();
        return out.find("Rehearsal: pause at ", out.find("Rehearsal: resume at ")) != std::string::npos;
    })) << showcore->output();

    // Page Down from before 12 s lands on the checkpoint at 12 s, still paused.
    pressKey(window, "Next");
    ASSERT_TRUE(eventually([&] {
        return showcore->output().find("Rehearsal: jump to 00:12:000, nearest checkpoint 00:12:000") !=
               std::string::npos;
    })) << showcore->output();
    ASSERT_TRUE(eventually([&] { return windowName(window).find("00:12:000") != std::string::npos; }));
    const Picture jumped = readWindow(window);
    std::this_thread::sleep_for(std::chrono::seconds(1));
    EXPECT_TRUE(same(readWindow(window), jumped)) << "the picture after a jump while paused moved";

    pressKey(window, "Escape");
    RunResult run = showcore->wait(kQuitLimitMs);
    ASSERT_EQ(run.exitCode, 0) << run.out;
    EXPECT_TRUE(appearsInOrder(run.out, {"Duration : ", "FPS = ", "[Application End]"})) << run.out;

    RunResult capture =
        folder.run({"moving.txt", "--capture=frames", "--start=00:12:000", "--stop=00:12:001"});
    ASSERT_EQ(capture.exitCode, 0) << capture.out;
    const Picture expected = readPng(folder.root() / "frames" / "frame-000000.png");
    ASSERT_GT(expected.width, 0);
    EXPECT_TRUE(same(jumped, expected)) << "window " << jumped.width << "x" << jumped.height << " middle "
                                        << jumped.middle()[0] << " / capture middle " << expected.middle()[0];
}

// The shipped show with its folders made absolute, so that it runs from a scratch folder.
std::string shippedShow() {
    std::ifstream in(std::string(SHOWCORE_SOURCE_DIR) + "/resources/scripts/demoscript.txt");
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const std::string from = "= resources/";
    const std::string to = std::string("= ") + SHOWCORE_SOURCE_DIR + "/resources/";
    for (size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
        text.replace(at, from.size(), to);
    return text;
}

// One millisecond after a mm:ss:mmm time.
std::string oneMillisecondAfter(const std::string& time) {
    const int ms = std::stoi(time.substr(0, 2)) * 60000 + std::stoi(time.substr(3, 2)) * 1000 +
                   std::stoi(time.substr(6, 3)) + 1;
    char text[16];
    std::snprintf(text, sizeof text, "%02d:%02d:%03d", ms / 60000, ms / 1000 % 60, ms % 1000);
    return text;
}

// Mid-way through the pixel carpet: the camera flies its path and sparks are in the air, so the
// state a jump rebuilds is more than a colour.
TEST_F(Rehearsal, AJumpIntoAFlightWithParticlesShowsTheFrameOfThatStartPosition) {
    DemoFolder folder;
    folder.writeScript("show.txt", shippedShow());
    auto showcore = folder.start({"show.txt", "--rehearse", "--window=320x180", "--start=02:10:000"});
    const unsigned long window = findRehearsalWindow();
    ASSERT_NE(window, 0u) << showcore->output();

    pressKey(window, "space");
    ASSERT_TRUE(eventually([&] { return windowName(window).find("(paused)") != std::string::npos; }))
        << showcore->output();
    const Picture paused = readWindow(window);
    pressKey(window, "Right");
    std::smatch jump;
    ASSERT_TRUE(eventually([&] {
        const std::string log = showcore->output();
        return std::regex_search(log, jump, std::regex("Rehearsal: jump to ([0-9]{2}:[0-9]{2}:[0-9]{3})"));
    })) << showcore->output();
    const std::string time = jump[1].str();
    ASSERT_GE(time, "02:14:000");
    ASSERT_LT(time, "02:23:000"); // still inside the carpet scene
    // The jump draws its frame once and holds it: read it when it has replaced the paused picture
    // and two reads agree, however long a loaded machine takes.
    Picture jumped;
    ASSERT_TRUE(eventually([&] {
        Picture now = readWindow(window);
        const bool settled = !same(now, paused) && same(now, jumped);
        jumped = std::move(now);
        return settled;
    })) << showcore->output();

    pressKey(window, "Escape");
    RunResult run = showcore->wait(kQuitLimitMs);
    ASSERT_EQ(run.exitCode, 0) << run.out;

    RunResult capture = folder.run({"show.txt", "--window=320x180", "--capture=frames", "--start=" + time,
                                    "--stop=" + oneMillisecondAfter(time)});
    ASSERT_EQ(capture.exitCode, 0) << capture.out;
    const Picture expected = readPng(folder.root() / "frames" / "frame-000000.png");
    ASSERT_GT(expected.width, 0);
    int differing = 0;
    for (size_t i = 0; i < expected.pixels.size() && i < jumped.pixels.size(); ++i)
        differing += expected.pixels[i] != jumped.pixels[i];
    // The jump rebuilds the flight in other float steps than the capture's start: a few rounding
    // steps in a channel are allowed (seen: 1 and 2), a displaced block or spark is not.
    EXPECT_TRUE(same(jumped, expected, 3))
        << "at " << time << ", " << differing << " of " << expected.pixels.size() << " pixels differ\n"
        << run.out;
}

TEST_F(Rehearsal, AnEditedScriptIsPickedUpAndABrokenOneLeavesTheShowPlaying) {
    DemoFolder folder;
    folder.writeScript("solid.txt", solidScript("1.0, 0.0, 0.0"));
    auto showcore = folder.start({"solid.txt", "--rehearse"});
    const unsigned long window = findRehearsalWindow();
    ASSERT_NE(window, 0u) << showcore->output();
    auto middleIs = [&](std::array<int, 3> rgb) { return readWindow(window).middle() == rgb; };
    ASSERT_TRUE(eventually([&] { return middleIs({255, 0, 0}); })) << showcore->output();

    replaceScript(folder, "solid.txt", solidScript("0.0, 1.0, 0.0"));
    ASSERT_TRUE(eventually([&] {
        return showcore->output().find("Rehearsal: reload at ") != std::string::npos;
    })) << showcore->output();
    EXPECT_TRUE(eventually([&] { return middleIs({0, 255, 0}); })) << "the edit did not show";

    // An effect block of a class that does not exist: the start-up refuses it with this text.
    std::string broken = solidScript("0.0, 0.0, 1.0");
    broken.replace(broken.find("solid*FadeEffect"), 16, "solid*NoSuchEffect");
    replaceScript(folder, "solid.txt", broken);
    ASSERT_TRUE(eventually([&] {
        return showcore->output().find("Rehearsal: reload failed") != std::string::npos;
    })) << showcore->output();
    std::this_thread::sleep_for(std::chrono::seconds(1));
    EXPECT_TRUE(middleIs({0, 255, 0})) << "the old show stopped playing";

    pressKey(window, "Escape");
    RunResult run = showcore->wait(kQuitLimitMs);
    ASSERT_EQ(run.exitCode, 0) << run.out;

    // The same broken script at start-up: its error text is the one the reload printed.
    RunResult check = folder.run({"solid.txt", "--check"});
    ASSERT_EQ(check.exitCode, 1) << check.out;
    const size_t from = check.out.find("Message :\n");
    ASSERT_NE(from, std::string::npos) << check.out;
    const size_t begin = from + std::string("Message :\n").size();
    const std::string errorText = check.out.substr(begin, check.out.find('\n', begin) - begin);
    ASSERT_FALSE(errorText.empty());
    const size_t failedAt = run.out.find("Rehearsal: reload failed");
    EXPECT_NE(run.out.find(errorText, failedAt), std::string::npos) << errorText << "\n" << run.out;
}

size_t countOf(const std::string& text, const std::string& needle) {
    size_t count = 0;
    for (size_t at = text.find(needle); at != std::string::npos; at = text.find(needle, at + 1))
        ++count;
    return count;
}

// Resident memory of a process in kB, or -1.
long residentKb(const std::string& pid) {
    std::ifstream status("/proc/" + pid + "/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind("VmRSS:", 0) == 0)
            return std::atol(line.c_str() + 6);
    return -1;
}

// A picture of the show broken on disk and mended again, and the stop time passed: the old show
// plays on, the mended file is picked up, and only Escape ends the session.
TEST_F(Rehearsal, ABrokenResourceKeepsTheShowAndTheStopDoesNotEndTheSession) {
    std::string script = solidScript("1.0, 0.0, 0.0");
    script.replace(script.find("    definition = @DEFS@;\n"), 0, "    gfx = gfx/;\n");
    script.replace(script.find("stop = 01:00:000;"), 17, "stop = 00:03:000;");
    script.replace(script.find("solid*FadeEffect"), 0, "graphics {\n    logo = logo.png;\n}\n");
    DemoFolder folder;
    folder.writeScript("solid.txt", script);
    const std::string picture = (folder.root() / "gfx" / "logo.png").string();
    auto writePicture = [&](const std::string& path) {
        std::string error;
        ASSERT_TRUE(writePng(path, 4, 4, 3, std::vector<uint8_t>(4 * 4 * 3, 200), error)) << error;
    };
    fs::create_directories(folder.root() / "gfx");
    writePicture(picture);
    auto showcore = folder.start({"solid.txt", "--rehearse"});
    const unsigned long window = findRehearsalWindow();
    ASSERT_NE(window, 0u) << showcore->output();
    auto middleIs = [&](std::array<int, 3> rgb) { return readWindow(window).middle() == rgb; };
    ASSERT_TRUE(eventually([&] { return middleIs({255, 0, 0}); })) << showcore->output();

    folder.write("gfx/logo.png.next", "a truncated picture");
    fs::rename(picture + ".next", picture);
    ASSERT_TRUE(eventually([&] {
        return showcore->output().find("Rehearsal: reload failed (changed gfx/logo.png), the show goes on") !=
               std::string::npos;
    })) << showcore->output();
    EXPECT_TRUE(middleIs({255, 0, 0})) << "the old show stopped playing";

    writePicture(picture + ".next");
    fs::rename(picture + ".next", picture);
    ASSERT_TRUE(eventually([&] {
        return showcore->output().find("Rehearsal: reload at ") != std::string::npos;
    })) << showcore->output();

    ASSERT_TRUE(eventually([&] {
        return showcore->output().find("Rehearsal: the show reached its stop at ") != std::string::npos;
    })) << showcore->output();
    std::this_thread::sleep_for(std::chrono::seconds(1));
    EXPECT_EQ(showcore->output().find("[Shutting Down]"), std::string::npos) << showcore->output();
    EXPECT_TRUE(middleIs({255, 0, 0})) << "the picture at the stop is not held";

    pressKey(window, "Escape");
    RunResult run = showcore->wait(kQuitLimitMs);
    EXPECT_EQ(run.exitCode, 0) << run.out;
}

TEST_F(Rehearsal, FiftyReloadsKeepTheMemoryWhereTheFirstLeftIt) {
    DemoFolder folder;
    folder.writeScript("solid.txt", solidScript("1.0, 0.0, 0.0"));
    auto showcore = folder.start({"solid.txt", "--rehearse"});
    const unsigned long window = findRehearsalWindow();
    ASSERT_NE(window, 0u) << showcore->output();
    std::string pid = runTool("xdotool getwindowpid " + std::to_string(window));
    pid = pid.substr(0, pid.find('\n'));
    ASSERT_FALSE(pid.empty());

    long afterFirst = -1;
    for (size_t reloads = 1; reloads <= 50; ++reloads) {
        pressKey(window, "r");
        ASSERT_TRUE(eventually([&] {
            return countOf(showcore->output(), "Rehearsal: reload at ") >= reloads;
        })) << "reload "
            << reloads << "\n"
            << showcore->output();
        if (reloads == 1)
            afterFirst = residentKb(pid);
    }
    const long afterFifty = residentKb(pid);
    ASSERT_GT(afterFirst, 0);
    EXPECT_LE(afterFifty - afterFirst, 10 * 1024)
        << afterFirst << " kB after the first, " << afterFifty << " kB after the fiftieth";

    pressKey(window, "Escape");
    RunResult run = showcore->wait(kQuitLimitMs);
    EXPECT_EQ(run.exitCode, 0) << run.out;
}

// A ShaderEffect of one colour, "colour.frag" in the shaders folder, over the whole window.
std::string shaderScript() {
    return R"({VRLDS1}
paths {
    definition = @DEFS@;
    shaders = shaders/;
}
system {
    stop = 01:00:000;
}
screen {
    width = 160;
    height = 90;
    fullscreen = 0;
}
shaders {
    colour = colour;
}
flat*ShaderEffect {
    shader = shaders[colour];
}
timeline {
    flat.start(00:00:000, 10);
}
)";
}

// Replaces a shader source in one step with a program that paints `rgb` (GLSL), or any text.
void saveShader(const DemoFolder& folder, const std::string& file, const std::string& source) {
    folder.write("shaders/" + file + ".next", source);
    fs::rename(folder.root() / "shaders" / (file + ".next"), folder.root() / "shaders" / file);
}

std::string paint(const std::string& rgb) {
    return "void main() { gl_FragColor = vec4(" + rgb + ", 1.0); }\n";
}

// A saved fragment shader is drawn without a reload, also under a pause; one that does not compile
// says so once and the last good program stays on screen.
TEST_F(Rehearsal, ASavedShaderIsDrawnAtOnceAndABrokenOneKeepsTheLastGoodProgram) {
    DemoFolder folder;
    folder.writeScript("shader.txt", shaderScript());
    folder.write("shaders/colour.vert", "void main() { gl_Position = vec4(gl_Vertex.xy, 0.0, 1.0); }\n");
    folder.write("shaders/colour.frag", paint("1.0, 0.0, 0.0"));
    auto showcore = folder.start({"shader.txt", "--rehearse"});
    const unsigned long window = findRehearsalWindow();
    ASSERT_NE(window, 0u) << showcore->output();
    auto middleIs = [&](std::array<int, 3> rgb) { return readWindow(window).middle() == rgb; };
    ASSERT_TRUE(eventually([&] { return middleIs({255, 0, 0}); })) << showcore->output();

    saveShader(folder, "colour.frag", paint("0.0, 1.0, 0.0"));
    EXPECT_TRUE(eventually([&] { return middleIs({0, 255, 0}); })) << showcore->output();
    EXPECT_NE(showcore->output().find("Rehearsal: shader 'colour' compiled again at "), std::string::npos);

    saveShader(folder, "colour.frag", "void main() { gl_FragColor = vec4(0.0, 0.0, 1.0, 1.0) }\n");
    const std::string failed =
        "Rehearsal: shader 'colour' does not compile (changed shaders/colour.frag), the "
        "last good program stays on screen\nError while compiling fragment shader\n"
        "Shader: colour.frag\n";
    ASSERT_TRUE(eventually([&] { return showcore->output().find(failed) != std::string::npos; }))
        << showcore->output();
    std::this_thread::sleep_for(std::chrono::seconds(1));
    EXPECT_TRUE(middleIs({0, 255, 0})) << "the last good program is not on screen";

    // Paused, a save that compiles is drawn over the held picture.
    pressKey(window, "space");
    ASSERT_TRUE(eventually([&] {
        return showcore->output().find("Rehearsal: pause at ") != std::string::npos;
    })) << showcore->output();
    saveShader(folder, "colour.frag", paint("0.0, 0.0, 1.0"));
    EXPECT_TRUE(eventually([&] { return middleIs({0, 0, 255}); })) << showcore->output();

    pressKey(window, "Escape");
    RunResult run = showcore->wait(kQuitLimitMs);
    EXPECT_EQ(run.exitCode, 0) << run.out;
    EXPECT_EQ(countOf(run.out, "Rehearsal: shader 'colour' does not compile"), 1u) << run.out;
    EXPECT_EQ(countOf(run.out, "Rehearsal: shader 'colour' compiled again at "), 2u) << run.out;
    // No save reloaded the show.
    EXPECT_EQ(run.out.find("Rehearsal: reload"), std::string::npos) << run.out;
}

// The show's demo time in a rehearsal title, in ms; -1 when the title holds none.
int titleTime(const std::string& title) {
    std::smatch time;
    if (!std::regex_search(title, time, std::regex("^Showcore rehearsal ([0-9]{2}):([0-9]{2}):([0-9]{3})")))
        return -1;
    return std::stoi(time[1]) * 60000 + std::stoi(time[2]) * 1000 + std::stoi(time[3]);
}

TEST_F(Rehearsal, TabShowsTheOverlayOverThePictureButNeverInTheHeldPicture) {
    DemoFolder folder;
    folder.writeScript("solid.txt", solidScript("1.0, 0.0, 0.0"));
    auto showcore = folder.start({"solid.txt", "--rehearse", "--window=640x360"});
    const unsigned long window = findRehearsalWindow();
    ASSERT_NE(window, 0u) << showcore->output();
    const std::array<int, 3> red{255, 0, 0};
    // Red to every edge: the letterbox of a 16:9 window is the whole window.
    auto allRed = [&] {
        const Picture picture = readWindow(window);
        if (picture.width != 640)
            return false;
        for (int y = 0; y < picture.height; ++y)
            for (int x = 0; x < picture.width; ++x)
                if (picture.pixels[y * picture.width + x] != red)
                    return false;
        return true;
    };
    ASSERT_TRUE(eventually(allRed)) << showcore->output();

    // Shown: a dark panel in the top left corner with white text on it; the middle stays the show.
    pressKey(window, "Tab");
    ASSERT_TRUE(showcore->waitForOutput("Rehearsal: overlay shown", kConditionLimitMs)) << showcore->output();
    auto overlayed = [&] {
        const Picture picture = readWindow(window);
        if (picture.width != 640 || picture.middle() != red)
            return false;
        int dark = 0, white = 0;
        for (int y = 0; y < 60; ++y)
            for (int x = 0; x < 200; ++x) {
                const std::array<int, 3>& p = picture.pixels[y * picture.width + x];
                dark += p[0] > 60 && p[0] < 120 && p[1] == 0 && p[2] == 0;
                white += p == std::array<int, 3>{255, 255, 255};
            }
        return dark > 2000 && white > 300;
    };
    EXPECT_TRUE(eventually(overlayed)) << "no overlay in the top left corner";

    // Paused with the overlay on, then hidden: the held picture is the show alone.
    pressKey(window, "space");
    ASSERT_TRUE(eventually([&] { return windowName(window).find("(paused)") != std::string::npos; }));
    EXPECT_TRUE(eventually(overlayed)) << "the overlay went with the pause";
    pressKey(window, "Tab");
    ASSERT_TRUE(showcore->waitForOutput("Rehearsal: overlay hidden", kConditionLimitMs))
        << showcore->output();
    EXPECT_TRUE(eventually(allRed)) << "the held picture holds the overlay";

    pressKey(window, "Escape");
    RunResult run = showcore->wait(kQuitLimitMs);
    EXPECT_EQ(run.exitCode, 0) << run.out;
}

// Starts a rehearsal of `script` (as moving.txt) and pauses it at 0 s, however slow the start.
void startPausedAtZero(const DemoFolder& folder, const std::string& script,
                       std::unique_ptr<RunningShowcore>& showcore, unsigned long& window) {
    folder.writeScript("moving.txt", script);
    showcore = folder.start({"moving.txt", "--rehearse"});
    window = findRehearsalWindow();
    ASSERT_NE(window, 0u) << showcore->output();
    pressKey(window, "space");
    ASSERT_TRUE(eventually([&] { return windowName(window).find("(paused)") != std::string::npos; }));
    pressKey(window, "Home");
    ASSERT_TRUE(showcore->waitForOutput("Rehearsal: jump to 00:00:000", kConditionLimitMs))
        << showcore->output();
}

// Checkpoints at 1 s and 3 s: L at 1 s loops to 3 s and back, as a jump does (the music goes with
// it), and L again plays on past the span.
TEST_F(Rehearsal, LLoopsTheSpanBetweenTheCheckpointsUntilPressedAgain) {
    std::string script = movingScript();
    script.replace(script.find("Checkpoint 00:00:000;"), 21, "Checkpoint 00:01:000;");
    script.replace(script.find("Checkpoint 00:12:000;"), 21, "Checkpoint 00:03:000;");
    DemoFolder folder;
    std::unique_ptr<RunningShowcore> showcore;
    unsigned long window = 0;
    startPausedAtZero(folder, script, showcore, window);
    if (HasFatalFailure())
        return;

    // Paused on the checkpoint at 1 s, so that L finds the span 1 s to 3 s however slow the start.
    pressKey(window, "Next");
    ASSERT_TRUE(showcore->waitForOutput("Rehearsal: jump to 00:01:000", kConditionLimitMs))
        << showcore->output();
    pressKey(window, "l");
    ASSERT_TRUE(showcore->waitForOutput("Rehearsal: loop 00:01:000 to 00:03:000", kConditionLimitMs))
        << showcore->output();
    ASSERT_TRUE(eventually([&] {
        return windowName(window).find(", loop 00:01:000 to 00:03:000") != std::string::npos;
    })) << windowName(window);

    pressKey(window, "space");
    ASSERT_TRUE(eventually([&] { return countOf(showcore->output(), "Rehearsal: loop back to ") >= 2; }))
        << showcore->output();
    // While it loops the show stays in its span (a frame may pass the end before it goes back).
    for (int sample = 0; sample < 20; ++sample) {
        const int time = titleTime(windowName(window));
        EXPECT_GE(time, 1000);
        EXPECT_LT(time, 3500);
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    const std::string looped = showcore->output();
    const std::regex back("Rehearsal: loop back to 00:01:000, nearest checkpoint 00:01:000, music at "
                          "([0-9:]+) \\([0-9]+ ms\\)");
    int backs = 0;
    for (auto it = std::sregex_iterator(looped.begin(), looped.end(), back); it != std::sregex_iterator();
         ++it, ++backs)
        EXPECT_LT((*it)[1].str(), "00:01:100") << "the music did not go back with the show";
    EXPECT_GE(backs, 2) << looped;
    EXPECT_EQ(countOf(looped, "[Create effect objects]"), 1u)
        << "a jump or a loop back set the show up aloud";

    pressKey(window, "l");
    ASSERT_TRUE(showcore->waitForOutput("Rehearsal: loop ended at ", kConditionLimitMs))
        << showcore->output();
    EXPECT_TRUE(eventually([&] { return titleTime(windowName(window)) > 4000; }))
        << "the show did not play on past the span";
    EXPECT_EQ(windowName(window).find("loop"), std::string::npos) << windowName(window);

    pressKey(window, "Escape");
    RunResult run = showcore->wait(kQuitLimitMs);
    EXPECT_EQ(run.exitCode, 0) << run.out;
}

// The text from `from` to the end of the line that holds `needle` after it; "" when there is none.
std::string upToLineWith(const std::string& text, size_t from, const std::string& needle) {
    const size_t at = text.find(needle, from);
    if (at == std::string::npos)
        return std::string();
    const size_t end = text.find('\n', at);
    return text.substr(from, end == std::string::npos ? std::string::npos : end + 1 - from);
}

// A stop at 8 s and checkpoints at 0 s and 1 s: Right and Shift+Right go at most to the stop, Page
// Down after the last checkpoint says there is none (log and title), and each jump writes one line.
TEST_F(Rehearsal, RightStopsAtTheStopAndEachJumpWritesOneLine) {
    std::string script = movingScript();
    script.replace(script.find("stop = 01:00:000;"), 17, "stop = 00:08:000;");
    script.replace(script.find("Checkpoint 00:12:000;"), 21, "Checkpoint 00:01:000;");
    DemoFolder folder;
    std::unique_ptr<RunningShowcore> showcore;
    unsigned long window = 0;
    startPausedAtZero(folder, script, showcore, window);
    if (HasFatalFailure())
        return;

    // Each key and the one line it must write, nothing before it since the last.
    const std::pair<const char*, const char*> steps[] = {
        {"Right", "Rehearsal: jump to 00:05:000, nearest checkpoint 00:01:000 ("},
        {"Right", "Rehearsal: jump to 00:08:000, nearest checkpoint 00:01:000, the stop 00:08:000 ("},
        {"shift+Right", "Rehearsal: Right goes no further than the stop 00:08:000\n"},
        {"Next", "Rehearsal: no checkpoint after 00:08:000\n"},
    };
    for (const auto& [key, line] : steps) {
        const size_t mark = showcore->output().size();
        pressKey(window, key);
        std::string written;
        ASSERT_TRUE(eventually([&] {
            written = upToLineWith(showcore->output(), mark, "Rehearsal: ");
            return !written.empty();
        })) << key
            << "\n"
            << showcore->output();
        EXPECT_EQ(written.rfind(line, 0), 0u) << key << " wrote:\n" << written;
        EXPECT_EQ(std::count(written.begin(), written.end(), '\n'), 1) << key << " wrote:\n" << written;
    }
    EXPECT_TRUE(eventually([&] {
        return windowName(window).find(": no checkpoint after 00:08:000") != std::string::npos;
    })) << windowName(window);

    pressKey(window, "Escape");
    RunResult run = showcore->wait(kQuitLimitMs);
    EXPECT_EQ(run.exitCode, 0) << run.out;
    // The first load wrote the set-up lines, none of the jumps did.
    EXPECT_EQ(countOf(run.out, "Creating instance of FadeEffect"), 1u) << run.out;
}

} // namespace
