#include "stage/Screen.h"

#include "assets/FrameBufferObject.h"

#include <GL/glew.h>
#include <SDL/SDL.h>

#include <algorithm>
#include <cstdlib>
#include <iostream>
#include <set>

#include "assets/GLError.h"
#include "base/TextUtils.h"
#include "runtime/DemoState.h"
#include "script/ParameterGroup.h"
#include "stage/ProgressBar.h"

namespace {
ScreenSettings* currentSettings = nullptr;
std::string lastErrorText;
SDL_Surface* surface = nullptr;
int implementationValues[8] = {};
} // namespace

namespace Screen {

ScreenSettings* settings() {
    return currentSettings;
}
// The framebuffer stack returns to the letterbox viewport of these settings.
void setSettings(ScreenSettings* s) {
    currentSettings = s;
    FBOBindStack::setScreenReturn(s ? applyViewport : nullptr);
}
std::string& lastError() {
    return lastErrorText;
}

void readScreenBlock(ScreenSettings& s, std::ostream& log) {
    ParameterGroupSet* parameters = DemoState::shared.parameters;
    ParameterGroup* screen = parameters ? parameters->get("screen") : nullptr;
    if (screen) {
        if (screen->contains("fullscreen") && !s.fullscreenFixed)
            s.fullscreen = toInt(screen->get("fullscreen")) != 0;
        if (screen->contains("near"))
            s.near = toFloat(screen->get("near"));
        if (screen->contains("far"))
            s.far = toFloat(screen->get("far"));
        if (screen->contains("scale") && !s.scaleFixed &&
            !readScaleSetting(screen->get("scale"), s.renderScale, s.autoScale))
            log << "Warning : screen scale '" << clipEcho(screen->get("scale"))
                << "' is not auto or a number above 0 and at most 1; drawing at full size" << std::endl;
        if (screen->contains("target_fps")) {
            const std::string rate = trim(screen->get("target_fps"));
            const float value = isFloat(rate) || isInteger(rate) ? toFloat(rate) : 0.0f;
            if (value > 0.0f && value <= 1000.0f)
                s.targetFrameRate = value;
            else
                log << "Warning : screen target_fps '" << clipEcho(screen->get("target_fps"))
                    << "' is not a number above 0 and at most 1000; holding " << s.targetFrameRate
                    << " frames per second" << std::endl;
        }
        if (s.width == 0 || s.height == 0) {
            log << "No screen mode set. Attempting to read from demoscript" << std::endl;
            if (screen->contains("width") && screen->contains("height")) {
                s.width = toInt(screen->get("width"));
                s.height = toInt(screen->get("height"));
            } else {
                log << "No screen mode defined in demoscript. Doing fallback screenmode." << std::endl;
                s.width = 640;
                s.height = 480;
            }
        }
    }
}

bool setupScreen(ScreenSettings& s, std::string& message,
                 std::unique_ptr<std::set<std::string>>& extensions) {
    readScreenBlock(s, std::cout);

    if (!openScreen(s)) {
        message =
            "Failed to open screen : " + intToString(s.width) + "x" + intToString(s.height) + lastErrorText;
        return false;
    }
    computeLetterbox(s);
    applyViewport();
    if (ProgressBar::active)
        ProgressBar::active->setup();
    std::cout << "[Supported OpenGL Extensions]" << std::endl;
    extensions = createExtensionTable();
    logImplementation(extensions.get());
    if (ProgressBar::active)
        ProgressBar::active->draw();
    return true;
}

bool openScreen(ScreenSettings& s) {
    // Also installs the framebuffer stack's return to the letterbox viewport.
    setSettings(&s);
    // The compatibility layer that serves SDL 1.2 on current systems would otherwise hand us a
    // framebuffer of its own and copy it to the window on every swap: a whole extra screen-sized
    // pass per frame, which on a software renderer costs about as much as an effect. We draw the
    // letterbox ourselves and need none of its scaling. A value the user set is kept.
    setenv("SDL12COMPAT_OPENGL_SCALING", "0", 0);
    // A busy X server now and then refuses the first connection; a moment later it takes it.
    int started = -1;
    for (int attempt = 0; attempt < 5 && started == -1; ++attempt) {
        if (attempt > 0)
            SDL_Delay(100);
        started = SDL_Init(SDL_INIT_VIDEO);
    }
    if (started == -1) {
        lastErrorText = std::string("Failed to initialize SDL!\n") + SDL_GetError();
        return false;
    }
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    // The show draws into a stage and the window only takes its picture, which needs no depth; a
    // depth buffer on it would keep the software renderer off its fast path for that copy, which
    // every frame makes.
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 0);
    // A window of 0 x 0 or a negative size is not a mode SDL can give; let it fail with its own text.
    Uint32 flags = SDL_OPENGL | (s.fullscreen ? SDL_FULLSCREEN : 0);
    surface = SDL_SetVideoMode(s.width, s.height, 32, flags);
    if (!s.fullscreen)
        SDL_WM_SetCaption(nullptr, nullptr);
    SDL_ShowCursor(SDL_DISABLE);
    if (!surface) {
        lastErrorText = std::string("Failed to set screenmode!\n") + SDL_GetError();
        std::cout << lastErrorText << std::endl;
        return false;
    }
    return true;
}

void computeLetterbox(ScreenSettings& s) {
    s.frustumHalfWidth = 1.0f;
    s.frustumHalfHeight = 0.5625f;
    // The largest 16:9 rectangle the window holds, centred: as wide as a window of 16:9 or taller
    // (bands above and below), as high as a wider one (bands left and right). The other side is
    // rounded to the nearest pixel, which never passes the window and is at least one pixel.
    const int64_t w = std::max(0, s.width), h = std::max(0, s.height);
    if (w * 9 <= h * 16) {
        s.viewportWidth = static_cast<int32_t>(w);
        s.viewportHeight = static_cast<int32_t>((w * 9 + 8) / 16);
    } else {
        s.viewportWidth = static_cast<int32_t>((h * 16 + 4) / 9);
        s.viewportHeight = static_cast<int32_t>(h);
    }
    s.viewportX = static_cast<int32_t>((w - s.viewportWidth) / 2);
    s.viewportY = static_cast<int32_t>((h - s.viewportHeight) / 2);
}

void applyViewport() {
    if (!currentSettings)
        return;
    const ScreenSettings& s = *currentSettings;
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    if (s.stageWidth > 0)
        glViewport(0, 0, s.stageWidth, s.stageHeight);
    else
        glViewport(s.viewportX, s.viewportY, s.viewportWidth, s.viewportHeight);
    glFrustum(-s.frustumHalfWidth, s.frustumHalfWidth, -s.frustumHalfHeight, s.frustumHalfHeight, s.near,
              s.far);
    glMatrixMode(GL_MODELVIEW);
}

bool readRenderScale(const std::string& text, float& scale) {
    // The script language's own number forms, as the definition files check them.
    const std::string number = trim(text);
    const float value = isFloat(number) || isInteger(number) ? toFloat(number) : 0.0f;
    const bool valid = value > 0.0f && value <= 1.0f;
    scale = valid ? value : 1.0f;
    return valid;
}

int viewportHeight() {
    GLint viewport[4] = {0, 0, 0, 0};
    glGetIntegerv(GL_VIEWPORT, viewport);
    return viewport[3];
}

bool readScaleSetting(const std::string& text, float& scale, bool& autoScale) {
    autoScale = trim(text) == "auto";
    if (autoScale) {
        scale = 1.0f;
        return true;
    }
    return readRenderScale(text, scale);
}

float pixelScale() {
    if (!currentSettings || currentSettings->viewportHeight <= 0)
        return 1.0f;
    const int height = viewportHeight();
    return height > 0 ? static_cast<float>(height) / static_cast<float>(currentSettings->viewportHeight)
                      : 1.0f;
}

std::unique_ptr<std::set<std::string>> createExtensionTable() {
    auto extensions = std::make_unique<std::set<std::string>>();
    const char* text = reinterpret_cast<const char*>(glGetString(GL_EXTENSIONS));
    StringTokenizer names(text ? text : "", " ");
    while (names.hasMoreTokens())
        extensions->insert(names.nextToken());

    const GLenum queries[8] = {GL_MAX_VERTEX_ATTRIBS,
                               GL_MAX_VERTEX_UNIFORM_COMPONENTS,
                               GL_MAX_VARYING_FLOATS,
                               GL_MAX_VERTEX_TEXTURE_IMAGE_UNITS,
                               GL_MAX_COMBINED_TEXTURE_IMAGE_UNITS,
                               GL_MAX_TEXTURE_COORDS,
                               GL_MAX_FRAGMENT_UNIFORM_COMPONENTS,
                               GL_MAX_TEXTURE_SIZE};
    for (int i = 0; i < 8; ++i) {
        implementationValues[i] = 0;
        glGetIntegerv(queries[i], &implementationValues[i]);
    }
    checkGLError("getImplementationIndependentAPIValues");
    return extensions;
}

void logImplementation(const std::set<std::string>* extensions) {
    std::string list;
    if (extensions)
        for (const std::string& name : *extensions)
            list += name + " ";
    list += "\n";

    const char* labels[10] = {
        "GL_MAX_VERTEX_ATTRIBS ................... ", "GL_MAX_VERTEX_UNIFORM_COMPONENTS_ARB .... ",
        "GL_MAX_VARYING_FLOATS_ARB ............... ", "GL_MAX_VERTEX_TEXTURE_IMAGE_UNITS_ARB ... ",
        "GL_MAX_COMBINED_TEXTURE_IMAGE_UNITS_ARB . ", "GL_MAX_TEXTURE_COORDS_ARB ............... ",
        "GL_MAX_FRAGMENT_UNIFORM_COMPONENTS_ARB .. ", "GL_MAX_TEXTURE_SIZE ..................... ",
        "GL_MAX_VERTEX_SHADER_INSTRUCTIONS_EXT ... ", "GL_MAX_FRAGMENT_LIGHTS_EXT .............. "};
    std::cout << "--- Implementation Independent API Values ---" << std::endl;
    for (int i = 0; i < 10; ++i)
        std::cout << labels[i] << (i < 8 ? implementationValues[i] : 0) << std::endl;
    std::cout << "---------------------------------------------" << std::endl;
    std::cout << list << std::endl;
}

} // namespace Screen
