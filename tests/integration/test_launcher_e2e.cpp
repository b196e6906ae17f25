// The launcher of the real showcore, driven through the X server: pick a mode, untick Fullscreen,
// Initiate, Exit, and closing the window. What the demo then did is read from its log and from the
// windows the X server saw it create.
#include <gtest/gtest.h>

#include <X11/Xlib.h>
#include <poll.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include "ShowcoreRun.h"
#include "app/VRLGui.h"

namespace {

// The script's own mode differs from every offered one and asks for full screen: the launcher must win.
const char* kScript = R"({VRLDS1}
paths {
    definition = @DEFS@;
}
system {
    stop = 00:00:300;
}
screen {
    width = 320;
    height = 180;
    fullscreen = 1;
}
fade*FadeEffect {
    label = test;
}
timeline {
    fade.start(00:00:000, 10);
    fade.fade(00:00:000, 00:00:200, 0.0, 0.0, 0.0, 0.0, 1.0, 0.0, 0.0, 1.0);
}
)";

// Centres of the widgets, from the dialog's layout (window coordinates).
struct Point {
    int x, y;
};
constexpr Point kModeChoice = {47 + 180 / 2, 230 + 25 / 2};
constexpr Point kFullscreenBox = {46 + 90 / 2, 273 + 30 / 2};
constexpr Point kInitiate = {46 + 65 / 2, 333 + 30 / 2};
constexpr Point kExit = {184 + 65 / 2, 333 + 30 / 2};

// Generous bounds; every wait ends as soon as its condition holds.
constexpr int kFindWindowSeconds = 30;
constexpr int kXEventLimitMs = 10000;
constexpr int kQuitLimitMs = 20000;
constexpr int kDemoLimitMs = 180000;

struct ToolResult {
    int status = -1;
    std::string out;
};

ToolResult runTool(const std::string& command) {
    ToolResult result;
    FILE* pipe = ::popen((command + " 2>&1").c_str(), "r");
    if (!pipe)
        return result;
    char buffer[256];
    while (size_t n = std::fread(buffer, 1, sizeof buffer, pipe))
        result.out.append(buffer, n);
    result.status = ::pclose(pipe);
    return result;
}

bool xdotool(const std::string& args) {
    return runTool("xdotool " + args).status == 0;
}

std::string at(unsigned long window, Point p) {
    return "mousemove --window " + std::to_string(window) + " " + std::to_string(p.x) + " " +
           std::to_string(p.y);
}

// The launcher's window id, once it is mapped; 0 when it never shows.
unsigned long findLauncher() {
    ToolResult found = runTool("timeout " + std::to_string(kFindWindowSeconds) +
                               " xdotool search --sync --onlyvisible --name '^Vorlane Showcore v\\.1\\.0$'");
    return found.status == 0 ? std::strtoul(found.out.c_str(), nullptr, 10) : 0;
}

int ignoreXError(Display*, XErrorEvent*) {
    return 0;
}

// Watches the top-level windows of the display through their notify events, which the server queues
// for us even when a window lives only for a moment.
class XWatch {
public:
    struct Seen {
        unsigned long id = 0;
        int width = 0;
        int height = 0;
        bool overrideRedirect = false;
        bool mapped = false;
        bool gone = false;
        bool fullscreenRequested = false;
    };

    XWatch() {
        display = XOpenDisplay(nullptr);
        if (!display)
            return;
        previousHandler = XSetErrorHandler(ignoreXError);
        stateAtom = XInternAtom(display, "_NET_WM_STATE", False);
        fullscreenAtom = XInternAtom(display, "_NET_WM_STATE_FULLSCREEN", False);
        XSelectInput(display, DefaultRootWindow(display), SubstructureNotifyMask);
        XSync(display, False);
    }
    ~XWatch() {
        if (display) {
            XCloseDisplay(display);
            XSetErrorHandler(previousHandler);
        }
    }
    XWatch(const XWatch&) = delete;
    XWatch& operator=(const XWatch&) = delete;

    bool opened() const { return display != nullptr; }

    // Reads events until `done` holds or the limit passes.
    bool waitUntil(const std::function<bool()>& done, int limitMs) {
        for (int waited = 0;; waited += 10) {
            readPending();
            if (done())
                return true;
            if (waited >= limitMs)
                return false;
            pollfd fd = {ConnectionNumber(display), POLLIN, 0};
            ::poll(&fd, 1, 10);
        }
    }

    // Everything the server has queued for us up to now.
    void drain() {
        XSync(display, False);
        readPending();
    }

    // A window manager's close request.
    void requestClose(unsigned long window) {
        XEvent event = {};
        event.xclient.type = ClientMessage;
        event.xclient.window = window;
        event.xclient.message_type = XInternAtom(display, "WM_PROTOCOLS", False);
        event.xclient.format = 32;
        event.xclient.data.l[0] = static_cast<long>(XInternAtom(display, "WM_DELETE_WINDOW", False));
        event.xclient.data.l[1] = CurrentTime;
        XSendEvent(display, window, False, NoEventMask, &event);
        XFlush(display);
    }

    size_t count() const { return seen.size(); }
    const std::vector<Seen>& windows() const { return seen; }

    // A menu (override-redirect) window created from `from` on that is shown now; null if none.
    const Seen* shownMenu(size_t from) const {
        for (size_t i = from; i < seen.size(); ++i)
            if (seen[i].overrideRedirect && seen[i].mapped && !seen[i].gone)
                return &seen[i];
        return nullptr;
    }

private:
    Seen* find(unsigned long id) {
        for (Seen& s : seen)
            if (s.id == id)
                return &s;
        return nullptr;
    }

    void readPending() {
        while (XPending(display)) {
            XEvent event;
            XNextEvent(display, &event);
            if (event.type == CreateNotify) {
                const XCreateWindowEvent& e = event.xcreatewindow;
                seen.push_back({e.window, e.width, e.height, e.override_redirect != 0, false, false, false});
            } else if (event.type == MapNotify) {
                if (Seen* s = find(event.xmap.window))
                    s->mapped = true;
            } else if (event.type == UnmapNotify || event.type == DestroyNotify) {
                if (Seen* s =
                        find(event.type == UnmapNotify ? event.xunmap.window : event.xdestroywindow.window))
                    s->gone = true;
            } else if (event.type == ConfigureNotify) {
                if (Seen* s = find(event.xconfigure.window)) {
                    s->width = event.xconfigure.width;
                    s->height = event.xconfigure.height;
                }
            } else if (event.type == ClientMessage && event.xclient.message_type == stateAtom) {
                // _NET_WM_STATE: l[0] 1 adds the states in l[1] and l[2].
                const auto& l = event.xclient.data.l;
                const long fullscreen = static_cast<long>(fullscreenAtom);
                if (Seen* s = find(event.xclient.window))
                    if (l[0] == 1 && (l[1] == fullscreen || l[2] == fullscreen))
                        s->fullscreenRequested = true;
            }
        }
    }

    Display* display = nullptr;
    XErrorHandler previousHandler = nullptr;
    Atom stateAtom = 0;
    Atom fullscreenAtom = 0;
    std::vector<Seen> seen;
};

class LauncherE2E : public ::testing::Test {
protected:
    void SetUp() override {
        if (std::getenv("DISPLAY") == nullptr)
            GTEST_SKIP() << "no X display";
        ASSERT_EQ(runTool("xdotool version").status, 0) << "xdotool is needed to drive the launcher";
        ASSERT_TRUE(watch.opened());
        folder.writeScript("demoscript.txt", kScript);
    }

    void withLogo() const {
        std::filesystem::create_directories(folder.root() / "resources" / "graphics");
        std::filesystem::copy_file(std::filesystem::path(SHOWCORE_SOURCE_DIR) / VRLGui::logoPath,
                                   folder.root() / VRLGui::logoPath);
    }

    // Starts showcore with no argument at all and waits for its launcher.
    unsigned long startLauncher() {
        showcore = folder.start({});
        unsigned long window = findLauncher();
        EXPECT_NE(window, 0ul) << "the launcher never showed\n---\n" << showcore->output();
        return window;
    }

    DemoFolder folder;
    XWatch watch;
    std::unique_ptr<RunningShowcore> showcore;
};

struct InitiateCase {
    const char* name;
    bool untickFullscreen;
};

void PrintTo(const InitiateCase& c, std::ostream* out) {
    *out << c.name;
}

class LauncherInitiate : public LauncherE2E, public ::testing::WithParamInterface<InitiateCase> {};

// The last mode in the list, picked with the keyboard in the opened menu; the demo then opens a window
// of exactly that size, full screen only while the box stays ticked, and plays to its stop time.
TEST_P(LauncherInitiate, OpensTheChosenModeAndPlays) {
    withLogo();
    // The same display answers the same question for the test as for the launcher.
    const ModeList offered = buildModeList(queryScreenModes());
    ASSERT_FALSE(offered.modes.empty());
    ASSERT_FALSE(offered.windowedOnly) << "this display reports no full-screen mode";
    const size_t pick = offered.modes.size() - 1;
    const ScreenMode mode = offered.modes[pick];

    const unsigned long launcher = startLauncher();
    ASSERT_NE(launcher, 0ul);

    const size_t before = watch.count();
    ASSERT_TRUE(xdotool(at(launcher, kModeChoice) + " click 1"));
    unsigned long menuId = 0;
    ASSERT_TRUE(watch.waitUntil(
        [&] {
            const XWatch::Seen* menu = watch.shownMenu(before);
            menuId = menu ? menu->id : 0;
            return menu != nullptr;
        },
        kXEventLimitMs))
        << "the mode menu did not open";
    // The menu opens with nothing selected: the first Down selects the first entry.
    std::string keys = "key --delay 20";
    for (size_t i = 0; i <= pick; ++i)
        keys += " Down";
    ASSERT_TRUE(xdotool(keys + " Return"));
    ASSERT_TRUE(watch.waitUntil(
        [&] {
            for (const XWatch::Seen& s : watch.windows())
                if (s.id == menuId)
                    return s.gone;
            return false;
        },
        kXEventLimitMs))
        << "the mode menu did not close";

    if (GetParam().untickFullscreen) {
        ASSERT_TRUE(xdotool(at(launcher, kFullscreenBox) + " click 1"));
    }
    const size_t launcherWindows = watch.count();
    ASSERT_TRUE(xdotool(at(launcher, kInitiate) + " click 1"));

    RunResult run = showcore->wait(kDemoLimitMs);
    ASSERT_EQ(run.exitCode, 0) << run.out;
    EXPECT_EQ(run.out.find("VRLGui:"), std::string::npos) << run.out;
    EXPECT_EQ(run.out.find("Quit demo"), std::string::npos) << run.out;
    // The size came from the launcher, so the screen step did not look for one in the script.
    EXPECT_EQ(run.out.find("No screen mode set."), std::string::npos) << run.out;
    EXPECT_TRUE(appearsInOrder(run.out, {"Run demo\n", "[Supported OpenGL Extensions]\n", "[Demo Init]\n",
                                         "Duration : ", "FPS = ", "[Application End]\n"}))
        << run.out;

    watch.drain();
    const XWatch::Seen* demo = nullptr;
    for (size_t i = launcherWindows; i < watch.windows().size(); ++i) {
        const XWatch::Seen& s = watch.windows()[i];
        if (s.mapped && !s.overrideRedirect && s.width == mode.width && s.height == mode.height)
            demo = &s;
    }
    ASSERT_NE(demo, nullptr) << "no window of " << modeEntryText(mode) << " was shown";
    EXPECT_EQ(demo->fullscreenRequested, !GetParam().untickFullscreen);
}

INSTANTIATE_TEST_SUITE_P(Launcher, LauncherInitiate,
                         ::testing::Values(InitiateCase{"windowed", true}, InitiateCase{"fullscreen", false}),
                         [](const ::testing::TestParamInfo<InitiateCase>& info) {
                             return std::string(info.param.name);
                         });

// Exit quits before any demo system exists; without its logo the launcher says so once and still works.
TEST_F(LauncherE2E, ExitQuitsWithoutTheDemo) {
    const unsigned long launcher = startLauncher();
    ASSERT_NE(launcher, 0ul);
    ASSERT_TRUE(xdotool(at(launcher, kExit) + " click 1"));
    RunResult run = showcore->wait(kQuitLimitMs);
    EXPECT_EQ(run.exitCode, 0) << run.out;
    EXPECT_NE(run.out.find("Quit demo\n"), std::string::npos) << run.out;
    EXPECT_EQ(run.out.find("Run demo"), std::string::npos) << run.out;
    const std::string missing = "VRLGui: cannot load 'resources/graphics/guilogo.png', showing no logo\n";
    const size_t first = run.out.find(missing);
    EXPECT_NE(first, std::string::npos) << run.out;
    EXPECT_EQ(run.out.find(missing, first + 1), std::string::npos) << run.out;
}

struct CloseCase {
    const char* name;
    bool
        windowManagerRequest; // WM_DELETE_WINDOW, as a window manager sends; else xdotool destroys the window
};

void PrintTo(const CloseCase& c, std::ostream* out) {
    *out << c.name;
}

class LauncherClose : public LauncherE2E, public ::testing::WithParamInterface<CloseCase> {};

TEST_P(LauncherClose, ClosingTheWindowQuits) {
    withLogo();
    const unsigned long launcher = startLauncher();
    ASSERT_NE(launcher, 0ul);
    if (GetParam().windowManagerRequest) {
        watch.requestClose(launcher);
    } else {
        ASSERT_TRUE(xdotool("windowclose " + std::to_string(launcher)));
    }
    RunResult run = showcore->wait(kQuitLimitMs);
    EXPECT_EQ(run.exitCode, 0) << run.out;
    EXPECT_NE(run.out.find("Quit demo\n"), std::string::npos) << run.out;
    EXPECT_EQ(run.out.find("Run demo"), std::string::npos) << run.out;
}

INSTANTIATE_TEST_SUITE_P(Launcher, LauncherClose,
                         ::testing::Values(CloseCase{"close_request", true},
                                           CloseCase{"window_destroyed", false}),
                         [](const ::testing::TestParamInfo<CloseCase>& info) {
                             return std::string(info.param.name);
                         });

} // namespace
