#include "app/VRLGui.h"

#include <FL/Fl.H>
#include <FL/Fl_Box.H>
#include <FL/Fl_Button.H>
#include <FL/Fl_Check_Button.H>
#include <FL/Fl_Choice.H>
#include <FL/Fl_RGB_Image.H>
#include <FL/x.H>
#include <SDL/SDL.h>

#include <chrono>
#include <iostream>
#include <numeric>
#include <thread>

#include "assets/PngLoader.h"
#include "base/TextUtils.h"

const char* const VRLGui::title = "Vorlane Showcore v.1.0";
const char* const VRLGui::logoPath = "resources/graphics/guilogo.png";

namespace {

// Offered when SDL gives no list to choose from, largest first.
const ScreenMode commonWideModes[] = {{3840, 2160}, {2560, 1440}, {1920, 1080}, {1600, 900},
                                      {1280, 720},  {1024, 576},  {960, 540},   {640, 360}};
// Without a known desktop size, offer nothing larger than this.
const ScreenMode assumedDesktop = {1920, 1080};

// A busy X server now and then refuses a connection that the next attempt gets. FLTK tries only once
// and then ends the program, so connect for it; if every attempt fails, FLTK reports the display and
// exits with status 1.
void connectDisplay() {
    if (fl_display)
        return;
    for (int attempt = 0; attempt < 10; ++attempt) {
        if (Display* display = XOpenDisplay(nullptr)) {
            fl_open_display(display);
            return;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
}

// A window destroyed from outside leaves FLTK freeing a back buffer the X server has already
// dropped; Xlib's default handler would end the program for that. While the dialog lives, an X
// error is reported and survived.
int reportXError(Display* display, XErrorEvent* event) {
    char text[256] = {0};
    XGetErrorText(display, event->error_code, text, sizeof text);
    std::cerr << "showcore: X error in the launcher: " << text << " (request "
              << static_cast<int>(event->request_code) << ")" << std::endl;
    return 0;
}

} // namespace

std::string aspectLabel(int width, int height) {
    if (width <= 0 || height <= 0)
        return std::string();
    const float ratio = static_cast<float>(width) / static_cast<float>(height);
    if (ratio >= 1.7777777777777777)
        return "(16:9)";
    if (ratio >= 1.6)
        return "(16:10)";
    if (ratio >= 1.3333333333333333)
        return "(4:3)";
    if (ratio >= 1.25)
        return "(5:4)";
    // Square and portrait modes: the exact ratio, so no entry borrows another's label.
    const int divisor = std::gcd(width, height);
    return "(" + intToString(width / divisor) + ":" + intToString(height / divisor) + ")";
}

std::string modeEntryText(const ScreenMode& mode) {
    return intToString(mode.width) + " X " + intToString(mode.height) + " " +
           aspectLabel(mode.width, mode.height);
}

ModeList buildModeList(const ModeReport& report) {
    ModeList list;
    if (report.kind == ModeReport::Kind::Modes && !report.modes.empty()) {
        list.modes = report.modes;
        return list;
    }
    list.windowedOnly = report.kind != ModeReport::Kind::AnyMode;
    const bool desktopKnown = report.desktop.width > 0 && report.desktop.height > 0;
    const ScreenMode limit = desktopKnown ? report.desktop : assumedDesktop;
    if (desktopKnown)
        list.modes.push_back(report.desktop);
    for (const ScreenMode& mode : commonWideModes)
        if (mode.width <= limit.width && mode.height <= limit.height && !(mode == report.desktop))
            list.modes.push_back(mode);
    return list;
}

ModeReport queryScreenModes() {
    ModeReport report;
    // The same refused connection as above can make SDL's start fail once.
    bool started = false;
    for (int attempt = 0; attempt < 10 && !started; ++attempt)
        started = SDL_Init(SDL_INIT_VIDEO) == 0;
    if (!started) {
        std::cout << "VRLGui: cannot ask SDL for the screen modes: " << SDL_GetError() << std::endl;
        return report;
    }
    SDL_PixelFormat format{};
    format.BitsPerPixel = 32;
    format.BytesPerPixel = 4;
    SDL_Rect** modes = SDL_ListModes(&format, SDL_FULLSCREEN | SDL_HWSURFACE);
    if (modes == reinterpret_cast<SDL_Rect**>(-1)) {
        report.kind = ModeReport::Kind::AnyMode;
    } else if (modes) {
        report.kind = ModeReport::Kind::Modes;
        for (int i = 0; modes[i]; ++i)
            report.modes.push_back({modes[i]->w, modes[i]->h});
    }
    if (const SDL_VideoInfo* info = SDL_GetVideoInfo())
        report.desktop = {info->current_w, info->current_h};
    // SDL frees its list here, which is why the modes were copied.
    SDL_Quit();
    return report;
}

VRLGui::VRLGui(LauncherChoice& result, const ModeList& offered, const std::string& logoFile)
    : Fl_Double_Window(300, 400, title), outcome(result), modes(offered) {
    connectDisplay();
    color(Fl_Color(0));
    callback(closeCallback, this);

    imageBox = new Fl_Box(0, 0, 300, 200);
    loadLogo(logoFile);

    labelBox = new Fl_Box(68, 210, 90, 23, "Available resolutions:");
    labelBox->labelcolor(FL_CYAN);

    choice = new Fl_Choice(47, 230, 180, 25);
    for (const ScreenMode& mode : modes.modes) {
        // add() would read '/', '&', '_' and '|' in the text as menu syntax; the entries hold none.
        choice->add(modeEntryText(mode).c_str());
    }
    choice->callback(modeCallback, this);

    initiateBtn = new Fl_Button(46, 333, 65, 30, "Initiate");
    initiateBtn->tooltip("Starts the Demo with the chosen resolution.");
    initiateBtn->labelcolor(FL_MAGENTA);
    initiateBtn->color(Fl_Color(0));
    initiateBtn->down_box(FL_FLAT_BOX);
    initiateBtn->callback(initiateCallback, this);

    exitBtn = new Fl_Button(184, 333, 65, 30, "Exit");
    exitBtn->tooltip("Exit without watching the Demo.");
    exitBtn->labelcolor(FL_MAGENTA);
    exitBtn->color(Fl_Color(0));
    exitBtn->down_box(FL_FLAT_BOX);
    exitBtn->callback(exitCallback, this);

    fullscreenCheck = new Fl_Check_Button(46, 273, 90, 30, "Fullscreen");
    fullscreenCheck->tooltip("Enable to view in fullscreen.");
    fullscreenCheck->labelcolor(FL_CYAN);
    fullscreenCheck->color(Fl_Color(0));
    fullscreenCheck->down_box(FL_DOWN_BOX);
    fullscreenCheck->value(modes.windowedOnly ? 0 : 1);
    fullscreenCheck->callback(fullscreenCallback, this);
    outcome.fullscreen = fullscreenCheck->value() != 0;

    end();
    show();
}

VRLGui::~VRLGui() {
    // The box must not point at the image once it is gone.
    if (imageBox)
        imageBox->image(nullptr);
}

void VRLGui::loadLogo(const std::string& file) {
    PngImage png;
    if (!loadPng(file, png) || !png.decoded || png.width <= 0 || png.height <= 0 ||
        (png.bytesPerPixel != 3 && png.bytesPerPixel != 4)) {
        std::cout << "VRLGui: cannot load '" << file << "', showing no logo" << std::endl;
        return;
    }
    // The decoder gives the bottom row first and maybe alpha; FLTK wants the top row first, RGB only.
    // Transparent parts fade to the window's black.
    const size_t width = static_cast<size_t>(png.width);
    const size_t height = static_cast<size_t>(png.height);
    const size_t source = static_cast<size_t>(png.bytesPerPixel);
    logoPixels.resize(width * height * 3);
    for (size_t y = 0; y < height; ++y) {
        const uint8_t* from = png.pixels.data() + (height - 1 - y) * width * source;
        uint8_t* to = logoPixels.data() + y * width * 3;
        for (size_t x = 0; x < width; ++x, from += source, to += 3) {
            const unsigned alpha = source == 4 ? from[3] : 255u;
            for (int c = 0; c < 3; ++c)
                to[c] = static_cast<uint8_t>(from[c] * alpha / 255u);
        }
    }
    logo = std::make_unique<Fl_RGB_Image>(logoPixels.data(), png.width, png.height, 3);
    imageBox->image(logo.get());
}

void VRLGui::modeCallback(Fl_Widget* widget, void* data) {
    auto* gui = static_cast<VRLGui*>(data);
    const int index = static_cast<Fl_Choice*>(widget)->value();
    if (index < 0 || static_cast<size_t>(index) >= gui->modes.modes.size())
        return;
    gui->outcome.width = gui->modes.modes[static_cast<size_t>(index)].width;
    gui->outcome.height = gui->modes.modes[static_cast<size_t>(index)].height;
}

void VRLGui::fullscreenCallback(Fl_Widget* widget, void* data) {
    static_cast<VRLGui*>(data)->outcome.fullscreen = static_cast<Fl_Check_Button*>(widget)->value() != 0;
}

void VRLGui::initiateCallback(Fl_Widget*, void* data) {
    static_cast<VRLGui*>(data)->outcome.quit = false;
    hideAllWindows();
}

void VRLGui::exitCallback(Fl_Widget*, void* data) {
    static_cast<VRLGui*>(data)->outcome.quit = true;
    hideAllWindows();
}

// Closing the window (or Escape) leaves the choice as it is, so quit stays set; a tooltip still
// shown would keep FLTK's loop alive, hence every window goes.
void VRLGui::closeCallback(Fl_Widget*, void*) {
    hideAllWindows();
}

void VRLGui::hideAllWindows() {
    while (Fl_Window* window = Fl::first_window())
        window->hide();
}

LauncherChoice runLauncher() {
    LauncherChoice outcome;
    const ModeList modes = buildModeList(queryScreenModes());
    XErrorHandler previous = XSetErrorHandler(reportXError);
    {
        VRLGui gui(outcome, modes);
        XSetErrorHandler(reportXError); // opening the display may have set FLTK's own
        Fl::run();
    }
    // Let the X server drop the dialog now, not whenever FLTK next talks to it, and take its
    // answers (errors included) before the usual handler comes back.
    Fl::flush();
    if (fl_display)
        XSync(fl_display, False);
    XSetErrorHandler(previous);
    return outcome;
}
