#pragma once
// Opening the window with its GL context, the letterbox viewport, and the GL implementation report.
#include <string>

#include "core/ScreenSettings.h"

class ParameterGroupSet;

namespace Screen {
// The settings of the open window (null before openScreen); the per-frame viewport,
// the resize handler and the framebuffer unbind all use this one record.
ScreenSettings* settings();
void setSettings(ScreenSettings* settings);

// Text of the last SDL or music failure.
std::string& lastError();

bool setupScreen(ScreenSettings& settings, std::string& message);
bool openScreen(ScreenSettings& settings);
void computeLetterbox(ScreenSettings& settings);
void applyViewport();
// The screen block's `scale`: a number above 0 and at most 1; anything else gives 1 and false.
bool readRenderScale(const std::string& text, float& scale);
// Sizes given in window pixels (line widths, point sizes) times this come out the same on screen
// whatever they are drawn into: the bound viewport's height over the letterbox's (1 without a window).
float pixelScale();

// Reads the extension string into VRLShowcore::glExtensions and logs the implementation values.
void createExtensionTable();
void logImplementation();
} // namespace Screen
