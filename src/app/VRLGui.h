#pragma once
// The launcher dialog: logo, the screen modes of the display, a Fullscreen check box, "Initiate" and "Exit".
#include <FL/Fl_Double_Window.H>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class Fl_Box;
class Fl_Button;
class Fl_Check_Button;
class Fl_Choice;
class Fl_RGB_Image;
class Fl_Widget;

// What the viewer decided. Anything but "Initiate" leaves quit set.
struct LauncherChoice {
    int32_t width = 0; // 0 until a mode is picked: the demo script decides
    int32_t height = 0;
    bool fullscreen = true;
    bool quit = true;

    void reset() { *this = LauncherChoice(); }
};

struct ScreenMode {
    int width = 0;
    int height = 0;
    bool operator==(const ScreenMode&) const = default;
};

// What SDL said about the full-screen modes.
struct ModeReport {
    enum class Kind { Modes, NoMode, AnyMode };
    Kind kind = Kind::NoMode;
    std::vector<ScreenMode> modes; // Kind::Modes: in SDL's order
    ScreenMode desktop;            // 0 x 0 when unknown
};

// The entries the dialog offers.
struct ModeList {
    std::vector<ScreenMode> modes;
    bool windowedOnly = false; // no full-screen mode exists: start with "Fullscreen" unticked
};

// "(16:9)", "(16:10)", "(4:3)", "(5:4)" by the float ratio; narrower modes get their reduced ratio, "(1:1)".
std::string aspectLabel(int width, int height);
// "1280 X 720 (16:9)"
std::string modeEntryText(const ScreenMode& mode);
// SDL's list as it stands; with no list or "any mode", the desktop size and the common 16:9 sizes that fit.
ModeList buildModeList(const ModeReport& report);
// Starts SDL's video subsystem for the query only and quits it again.
ModeReport queryScreenModes();

class VRLGui : public Fl_Double_Window {
public:
    static const char* const title;
    static const char* const logoPath;

    // Builds and shows the window; the callbacks write into `result`, which must outlive the dialog.
    VRLGui(LauncherChoice& result, const ModeList& offered, const std::string& logoFile = logoPath);
    ~VRLGui() override;
    VRLGui(const VRLGui&) = delete;
    VRLGui& operator=(const VRLGui&) = delete;

    // For tests: the widgets as built.
    Fl_Box* logoBox() const { return imageBox; }
    Fl_Box* resolutionLabel() const { return labelBox; }
    Fl_Choice* modeChoice() const { return choice; }
    Fl_Check_Button* fullscreenButton() const { return fullscreenCheck; }
    Fl_Button* initiateButton() const { return initiateBtn; }
    Fl_Button* exitButton() const { return exitBtn; }
    const ModeList& offeredModes() const { return modes; }

private:
    static void modeCallback(Fl_Widget* widget, void* data);
    static void fullscreenCallback(Fl_Widget* widget, void* data);
    static void initiateCallback(Fl_Widget* widget, void* data);
    static void exitCallback(Fl_Widget* widget, void* data);
    static void closeCallback(Fl_Widget* widget, void* data);
    static void hideAllWindows();

    void loadLogo(const std::string& file);

    LauncherChoice& outcome;
    ModeList modes;
    std::vector<uint8_t> logoPixels; // the image only points at these
    std::unique_ptr<Fl_RGB_Image> logo;
    // Owned by the window's group.
    Fl_Box* imageBox = nullptr;
    Fl_Box* labelBox = nullptr;
    Fl_Choice* choice = nullptr;
    Fl_Button* initiateBtn = nullptr;
    Fl_Button* exitBtn = nullptr;
    Fl_Check_Button* fullscreenCheck = nullptr;
};

// Shows the dialog, runs FLTK's loop until no window is shown and returns the viewer's choice.
LauncherChoice runLauncher();
