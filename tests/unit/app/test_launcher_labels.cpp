// The launcher: aspect labels, the mode list when SDL has none to give, and the dialog as built
// (layout, logo, callbacks). The dialog tests need an X display.
#include <gtest/gtest.h>

#include "support/ParamNames.h"

#include "support/Retry.h"
#include "support/StdoutCapture.h"
#include "support/TempDir.h"

#include <FL/Fl.H>
#include <FL/Fl_Box.H>
#include <FL/Fl_Button.H>
#include <FL/Fl_Check_Button.H>
#include <FL/Fl_Choice.H>
#include <FL/Fl_RGB_Image.H>
#include <X11/Xlib.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "app/VRLGui.h"
#include "assets/PngLoader.h"

namespace {

// The expected label includes its parentheses; an empty string stands for a size that gets no
// label.
struct LabelCase {
    int width;
    int height;
    const char* label;
};

class AspectLabelTest : public ::testing::TestWithParam<LabelCase> {};

TEST_P(AspectLabelTest, LabelOfMode) {
    EXPECT_EQ(aspectLabel(GetParam().width, GetParam().height), GetParam().label);
}

// The rows sit on the edges between labels. 1366 x 768 is just above 16:9 (1366 * 9 = 12294
// against 768 * 16 = 12288), while 1360 x 768 gives 12240 and drops to 16:10. 720 x 480 is 1.5,
// below 1.6, so it counts as 4:3. Under 5:4 the sizes are divided by their common divisor: 1200 x
// 1000 share 200, which leaves 6:5.
INSTANTIATE_TEST_SUITE_P(Table, AspectLabelTest,
                         ::testing::Values(LabelCase{1280, 720, "(16:9)"}, LabelCase{1920, 1080, "(16:9)"},
                                           LabelCase{1366, 768, "(16:9)"}, LabelCase{864, 486, "(16:9)"},
                                           // Just under 16:9 falls to the next row.
                                           LabelCase{1360, 768, "(16:10)"}, LabelCase{1440, 900, "(16:10)"},
                                           LabelCase{1280, 800, "(16:10)"}, LabelCase{1024, 768, "(4:3)"},
                                           LabelCase{720, 480, "(4:3)"}, LabelCase{1280, 1024, "(5:4)"},
                                           // Below 5:4 every mode names its own reduced ratio.
                                           LabelCase{1024, 1024, "(1:1)"}, LabelCase{1200, 1000, "(6:5)"},
                                           LabelCase{768, 1024, "(3:4)"},
                                           LabelCase{1081, 1000, "(1081:1000)"},
                                           // Not a mode at all: no label rather than a division by zero.
                                           LabelCase{640, 0, ""}, LabelCase{0, 480, ""}),
                         [](const auto& info) {
                             // GoogleTest needs a unique name for each case, so the index goes in
                             // beside the size.
                             return caseName(info.index, std::to_string(info.param.width) + "x" +
                                                             std::to_string(info.param.height));
                         });

TEST(ModeEntryText, WidthXHeightAndLabel) {
    EXPECT_EQ(modeEntryText({1280, 720}), "1280 X 720 (16:9)");
    EXPECT_EQ(modeEntryText({1024, 1024}), "1024 X 1024 (1:1)");
}

// One decision of buildModeList: report is the input, modes and windowedOnly are the expected
// result.
struct ModeListCase {
    const char* name;
    ModeReport report;
    std::vector<ScreenMode> modes;
    bool windowedOnly;
};

class ModeListTest : public ::testing::TestWithParam<ModeListCase> {};

// Comparing the whole vectors checks the order too, which matters because the dialog's entries are
// addressed by index.
TEST_P(ModeListTest, OfferedModes) {
    const ModeList list = buildModeList(GetParam().report);
    EXPECT_EQ(list.modes, GetParam().modes);
    EXPECT_EQ(list.windowedOnly, GetParam().windowedOnly);
}

using Kind = ModeReport::Kind;

// When there is no list to take, the desktop size comes first and is not repeated among the 16:9
// sizes. A 1280 x 1024 desktop drops 1600 x 900 as too wide but keeps 1280 x 720. An empty list is
// handled like no full-screen mode at all, hence windowed only, whereas AnyMode offers the same
// kind of list with full screen allowed.
INSTANTIATE_TEST_SUITE_P(
    Decisions, ModeListTest,
    ::testing::Values(
        // SDL's own list is taken as it comes, in its order.
        ModeListCase{"sdl_list",
                     {Kind::Modes, {{1024, 768}, {1920, 1080}, {800, 600}}, {1920, 1080}},
                     {{1024, 768}, {1920, 1080}, {800, 600}},
                     false},
        // No full-screen mode: the desktop, then the 16:9 sizes that fit, windowed.
        ModeListCase{"none",
                     {Kind::NoMode, {}, {1920, 1080}},
                     {{1920, 1080}, {1600, 900}, {1280, 720}, {1024, 576}, {960, 540}, {640, 360}},
                     true},
        // Any mode possible: the same offer, full screen allowed.
        ModeListCase{"any",
                     {Kind::AnyMode, {}, {1280, 1024}},
                     {{1280, 1024}, {1280, 720}, {1024, 576}, {960, 540}, {640, 360}},
                     false},
        ModeListCase{"empty_list",
                     {Kind::Modes, {}, {1024, 600}},
                     {{1024, 600}, {1024, 576}, {960, 540}, {640, 360}},
                     true},
        // Desktop unknown as well: nothing larger than 1920 x 1080.
        ModeListCase{"nothing_known",
                     {Kind::NoMode, {}, {0, 0}},
                     {{1920, 1080}, {1600, 900}, {1280, 720}, {1024, 576}, {960, 540}, {640, 360}},
                     true}),
    [](const ::testing::TestParamInfo<ModeListCase>& info) { return std::string(info.param.name); });

// FLTK ends the process when it cannot open the display, so look first.
bool haveDisplay() {
    // Without the variable there is nothing to connect to, so the answer is no at once, without
    // any attempt.
    if (std::getenv("DISPLAY") == nullptr)
        return false;
    return retryOnDisplay([] {
        // XOpenDisplay reports failure with a null pointer instead of ending the process, which
        // makes it usable as a probe. The connection is closed again at once, since FLTK opens its
        // own.
        Display* display = XOpenDisplay(nullptr);
        if (display)
            XCloseDisplay(display);
        // Only the null check matters here; the pointer must not be used any more after the close.
        return display != nullptr;
    });
}

// logoPath is relative to the source tree, so the tree's root is put in front to make the tests
// independent of the working folder.
std::string sourceLogo() {
    return std::string(SHOWCORE_SOURCE_DIR) + "/" + VRLGui::logoPath;
}

// The tests pick from this list by index, so its order matters: entry 1 is 1024 x 1024 and entry 2
// is 640 x 480. With windowedOnly false, the dialog starts with its full-screen box ticked.
const ModeList kModes = {{{1920, 1080}, {1024, 1024}, {640, 480}}, false};

// Shared base of the dialog tests. The dialog reports into outcome, so outcome has to outlive it;
// it does, because each test holds the dialog in a local variable that is gone before the
// fixture's members are.
class VRLGuiTest : public ::testing::Test {
protected:
    // A skip raised in SetUp keeps the test body from running, so no dialog is ever built without
    // a display.
    void SetUp() override {
        if (!haveDisplay())
            GTEST_SKIP() << "no X display";
    }

    // Builds the dialog and keeps what it wrote to the log.
    std::unique_ptr<VRLGui> build(const ModeList& modes, const std::string& logo) {
        // The text is copied out right after construction, so logText holds only what the
        // constructor wrote, not what later callbacks print.
        CoutCapture log;
        auto gui = std::make_unique<VRLGui>(outcome, modes, logo);
        logText = log.text();
        return gui;
    }

    // Written by the dialog on construction and from its callbacks, and read by the tests without
    // asking the dialog.
    LauncherChoice outcome;
    std::string logText;
};

// Positions are relative to the dialog's window, as FLTK keeps them for children. The checks do
// not stop at the first mismatch, so one run shows every wrong number.
void expectBox(const Fl_Widget* widget, int x, int y, int w, int h) {
    EXPECT_EQ(widget->x(), x);
    EXPECT_EQ(widget->y(), y);
    EXPECT_EQ(widget->w(), w);
    EXPECT_EQ(widget->h(), h);
}

TEST_F(VRLGuiTest, LayoutAsDesigned) {
    auto gui = build(kModes, sourceLogo());
    // The constructor itself shows the window; no test calls show().
    EXPECT_TRUE(gui->shown());
    EXPECT_STREQ(gui->label(), "Vorlane Showcore v.1.0");
    EXPECT_EQ(gui->w(), 300);
    EXPECT_EQ(gui->h(), 400);
    EXPECT_EQ(gui->color(), Fl_Color(0));

    expectBox(gui->logoBox(), 0, 0, 300, 200);
    expectBox(gui->resolutionLabel(), 68, 210, 90, 23);
    EXPECT_STREQ(gui->resolutionLabel()->label(), "Available resolutions:");
    EXPECT_EQ(gui->resolutionLabel()->labelcolor(), FL_CYAN);
    expectBox(gui->modeChoice(), 47, 230, 180, 25);
    // The caption is a separate box above the list, so the list must carry no label of its own.
    EXPECT_EQ(gui->modeChoice()->label(), nullptr);

    // One row per button, so that all three go through the same checks. The tick box fits in as an
    // Fl_Button, its base class.
    struct ButtonCase {
        Fl_Button* button;
        int x, y, w, h;
        const char* label;
        const char* tooltip;
        Fl_Color labelColour;
        Fl_Boxtype downBox;
    };
    const ButtonCase buttons[] = {
        {gui->initiateButton(), 46, 333, 65, 30, "Initiate", "Starts the Demo with the chosen resolution.",
         FL_MAGENTA, FL_FLAT_BOX},
        {gui->exitButton(), 184, 333, 65, 30, "Exit", "Exit without watching the Demo.", FL_MAGENTA,
         FL_FLAT_BOX},
        {gui->fullscreenButton(), 46, 273, 90, 30, "Fullscreen", "Enable to view in fullscreen.", FL_CYAN,
         FL_DOWN_BOX},
    };
    for (const ButtonCase& c : buttons) {
        // Adds the button's label to any failure below, including those inside expectBox, which
        // would otherwise not say which button was wrong.
        SCOPED_TRACE(c.label);
        expectBox(c.button, c.x, c.y, c.w, c.h);
        EXPECT_STREQ(c.button->label(), c.label);
        EXPECT_STREQ(c.button->tooltip(), c.tooltip);
        EXPECT_EQ(c.button->labelcolor(), c.labelColour);
        EXPECT_EQ(c.button->color(), Fl_Color(0));
        EXPECT_EQ(c.button->down_box(), c.downBox);
    }
    // The tick box and the outcome must agree from the start: a viewer who never touches the box
    // triggers no callback that could bring them together.
    EXPECT_EQ(gui->fullscreenButton()->value(), 1);
    EXPECT_TRUE(outcome.fullscreen);
}

// All three texts are read after the whole list is built, so entries that shared one text buffer
// would show up as equal labels.
TEST_F(VRLGuiTest, EntriesCarryTheirOwnLabels) {
    auto gui = build(kModes, sourceLogo());
    Fl_Choice* choice = gui->modeChoice();
    // Stops here on a wrong count, because the lines below index into the entries.
    ASSERT_EQ(choice->size(), 4); // three entries and the terminator
    EXPECT_STREQ(choice->text(0), "1920 X 1080 (16:9)");
    EXPECT_STREQ(choice->text(1), "1024 X 1024 (1:1)");
    EXPECT_STREQ(choice->text(2), "640 X 480 (4:3)");
    EXPECT_EQ(choice->value(), -1); // nothing chosen until the viewer picks
}

// The logo is shown top row first (the decoder gives the bottom row first), as 240 x 240 RGB.
TEST_F(VRLGuiTest, LogoShownUpright) {
    auto gui = build(kModes, sourceLogo());
    EXPECT_EQ(logText, "");
    // image() returns the base class Fl_Image; the cast both checks the kind of image and gives
    // access to its pixel array.
    auto* image = dynamic_cast<Fl_RGB_Image*>(gui->logoBox()->image());
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(image->w(), 240);
    EXPECT_EQ(image->h(), 240);
    EXPECT_EQ(image->d(), 3);

    PngImage png;
    ASSERT_TRUE(loadPng(sourceLogo(), png));
    ASSERT_TRUE(png.decoded);
    ASSERT_EQ(png.bytesPerPixel, 3);
    const size_t rowBytes = 240 * 3;
    // Both buffers are taken as tightly packed rows of 720 bytes. The decoder's last row starts at
    // 239 * 720 = 172080 and has to equal the first row shown.
    const uint8_t* top = png.pixels.data() + 239 * rowBytes; // the file's first row
    const uint8_t* shown = image->array;
    // Going down in the shown image means going back in the decoded one: shown row 120 is compared
    // with decoded row 239 - 120 = 119.
    for (size_t row : {size_t(0), size_t(120)})
        EXPECT_EQ(0, std::memcmp(shown + row * rowBytes, top - row * rowBytes, rowBytes)) << "row " << row;
}

struct BadLogoCase {
    const char* name;
    const char* content; // null: no file at all
};

// WithParamInterface adds only the parameter. TestWithParam would bring in a second
// ::testing::Test base next to the one from VRLGuiTest.
class BadLogoTest : public VRLGuiTest, public ::testing::WithParamInterface<BadLogoCase> {};

TEST_P(BadLogoTest, EmptyBoxAndOneLine) {
    TempDir dir("logo");
    const std::string path = dir.file("guilogo.png");
    // In the missing case nothing is written, so the path points to no file inside an existing
    // folder.
    if (GetParam().content)
        dir.write("guilogo.png", GetParam().content);
    auto gui = build(kModes, path);

    EXPECT_EQ(gui->logoBox()->image(), nullptr);
    const std::string line = "VRLGui: cannot load '" + path + "', showing no logo\n";
    const size_t first = logText.find(line);
    EXPECT_NE(first, std::string::npos) << logText;
    // Looks for a second message after the first. If the first was not found, npos + 1 wraps to 0
    // and the search simply covers the whole log.
    EXPECT_EQ(logText.find("VRLGui:", first + 1), std::string::npos) << logText;
    // The dialog still works.
    gui->modeChoice()->value(2);
    // In FLTK, value() changes the selection without running the callback, so the test runs it as
    // a click would.
    gui->modeChoice()->do_callback();
    gui->initiateButton()->do_callback();
    EXPECT_EQ(outcome.width, 640);
    EXPECT_FALSE(outcome.quit);
}

// The cases fail at different depths: no file, a file of the wrong kind, and a file that begins
// like a PNG but ends after its signature. The signature contains no null byte, so a C string can
// carry it whole.
INSTANTIATE_TEST_SUITE_P(Logo, BadLogoTest,
                         ::testing::Values(BadLogoCase{"missing", nullptr},
                                           BadLogoCase{"not_a_png", "this is no picture"},
                                           BadLogoCase{"signature_only", "\x89PNG\r\n\x1a\n"}),
                         [](const ::testing::TestParamInfo<BadLogoCase>& info) {
                             return std::string(info.param.name);
                         });

// Follows windowedOnly from the mode list into the dialog: NoMode must leave both the tick box and
// the outcome at windowed before anything is clicked.
TEST_F(VRLGuiTest, NoFullscreenModeStartsWindowed) {
    auto gui = build(buildModeList({ModeReport::Kind::NoMode, {}, {1280, 1024}}), sourceLogo());
    EXPECT_EQ(gui->fullscreenButton()->value(), 0);
    EXPECT_FALSE(outcome.fullscreen);
    EXPECT_STREQ(gui->modeChoice()->text(0), "1280 X 1024 (5:4)");
}

enum class Press { Initiate, Exit, Close };

// A viewer's actions in order (pick, untick, press) and the outcome they must leave. The expected
// values are width, height, fullscreen and quit.
struct CallbackCase {
    const char* name;
    int entry; // -1: no mode picked
    bool untick;
    Press press;
    LauncherChoice expected;
};

class CallbackTest : public VRLGuiTest, public ::testing::WithParamInterface<CallbackCase> {};

TEST_P(CallbackTest, OutcomeAndAllWindowsHidden) {
    const CallbackCase& c = GetParam();
    auto gui = build(kModes, sourceLogo());
    // A negative entry skips the pick altogether, so the outcome keeps the size it started with.
    if (c.entry >= 0) {
        gui->modeChoice()->value(c.entry);
        gui->modeChoice()->do_callback();
    }
    if (c.untick) {
        gui->fullscreenButton()->value(0);
        gui->fullscreenButton()->do_callback();
    }
    switch (c.press) {
    case Press::Initiate:
        gui->initiateButton()->do_callback();
        break;
    case Press::Exit:
        gui->exitButton()->do_callback();
        break;
    case Press::Close:
        gui->do_callback(); // what FLTK does on a close request or Escape
        break;
    }
    EXPECT_EQ(outcome.width, c.expected.width);
    EXPECT_EQ(outcome.height, c.expected.height);
    EXPECT_EQ(outcome.fullscreen, c.expected.fullscreen);
    EXPECT_EQ(outcome.quit, c.expected.quit);
    EXPECT_EQ(Fl::first_window(), nullptr); // so Fl::run returns
}

// Leaving by Exit or by closing sets quit but does not clear the earlier picks: entry 2 still
// reports 640 x 480. Pressing Initiate without a pick leaves 0 x 0 with quit false, so the size
// alone tells that no mode was chosen.
INSTANTIATE_TEST_SUITE_P(
    Callbacks, CallbackTest,
    ::testing::Values(CallbackCase{"initiate_windowed", 1, true, Press::Initiate, {1024, 1024, false, false}},
                      CallbackCase{
                          "initiate_fullscreen", 0, false, Press::Initiate, {1920, 1080, true, false}},
                      CallbackCase{"initiate_without_mode", -1, false, Press::Initiate, {0, 0, true, false}},
                      CallbackCase{"exit", 2, false, Press::Exit, {640, 480, true, true}},
                      CallbackCase{"close", 2, true, Press::Close, {640, 480, false, true}}),
    [](const ::testing::TestParamInfo<CallbackCase>& info) { return std::string(info.param.name); });

} // namespace
