#pragma once
// Opening the window with its GL context, the letterbox viewport, and the GL implementation report.
#include <iosfwd>
#include <memory>
#include <set>
#include <string>

#include "stage/ScreenSettings.h"

class ParameterGroupSet;

namespace Screen {
// The settings of the open window (null before openScreen); the per-frame viewport,
// the resize handler and the framebuffer unbind all use this one record.
ScreenSettings* settings();
void setSettings(ScreenSettings* settings);

// Text of the last SDL or music failure.
std::string& lastError();

// The screen block's settings as the screen step reads them, and its mode when none was given;
// what it has to say goes to `log`.
void readScreenBlock(ScreenSettings& settings, std::ostream& log);
// Opens the window and reads the extension table into `extensions` (the loader's to keep).
bool setupScreen(ScreenSettings& settings, std::string& message,
                 std::unique_ptr<std::set<std::string>>& extensions);
bool openScreen(ScreenSettings& settings);
// The letterbox: the largest 16:9 rectangle centred in the window (at least a pixel each way).
void computeLetterbox(ScreenSettings& settings);
void applyViewport();
// The screen block's `scale`: a number above 0 and at most 1; anything else gives 1 and false.
bool readRenderScale(const std::string& text, float& scale);
// `scale` or --scale: "auto" (scale 1 to start with) or a number as readRenderScale takes it.
bool readScaleSetting(const std::string& text, float& scale, bool& autoScale);
// The height in pixels of the bound viewport (of whatever is drawn into now).
int viewportHeight();
// Sizes given in window pixels (line widths, point sizes) times this come out the same on screen
// whatever they are drawn into: the bound viewport's height over the letterbox's (1 without a window).
float pixelScale();

// Reads the extension string into a table and queries the implementation values.
std::unique_ptr<std::set<std::string>> createExtensionTable();
// Logs the implementation values and the extensions of the table (none without one).
void logImplementation(const std::set<std::string>* extensions);
} // namespace Screen
