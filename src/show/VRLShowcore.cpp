/*
 * Drives a show from start-up to shutdown: init, or check for a run that only tests the script,
 * takes the loader through its phases, load starts the show, run repeats runFrame until a quit is
 * requested, and shutdown reports and releases. The stages share failed and message: after a
 * failure or a stop signal during start-up, init, check, load and run return at once, while
 * shutdown still does its work. Within a frame the order is fixed: ticks, music, events, timeline,
 * drawing, capture, swap.
 */
#include "show/VRLShowcore.h"

#include <GL/glew.h>
#include <SDL/SDL.h>

#include <chrono>
#include <filesystem>
#include <iostream>
#include <system_error>

#include "assets/Camera.h"
#include "assets/GLError.h"
#include "base/RepeatedLog.h"
#include "base/TextUtils.h"
#include "loading/ResourceLoader.h"
#include "music/Music.h"
#include "rehearsal/Rehearsal.h"
#include "runtime/ActionPool.h"
#include "runtime/DemoState.h"
#include "runtime/Effect.h"
#include "runtime/Timeline.h"
#include "script/ParameterGroup.h"
#include "stage/DefaultLight.h"
#include "stage/Screen.h"
#include "stats/FrameProfile.h"

namespace {
uint32_t sdlTicks() {
    return SDL_GetTicks();
}
const char* const defaultScript = "demoscript.txt";
const char* const scriptFolder = "resources/scripts/";
} // namespace

bool VRLShowcore::scriptTakenAsGiven(const std::string& firstArgument, const std::string& folder) {
    // A bare name always means the script folder, even when a file of that name lies at hand.
    if (firstArgument.find('/') == std::string::npos)
        return false;
    const std::filesystem::path given(firstArgument);
    // With an error code, exists answers false for a path it cannot examine instead of throwing.
    std::error_code error;
    return std::filesystem::exists(
        folder.empty() || given.is_absolute() ? given : std::filesystem::path(folder) / given, error);
}

// A name with a folder in it that does not exist gets the prefix too: "shows/a.txt" becomes
// "resources/scripts/shows/a.txt".
std::string VRLShowcore::scriptPathFor(const std::string& firstArgument, const std::string& folder) {
    if (scriptTakenAsGiven(firstArgument, folder))
        return firstArgument;
    return scriptFolder + (firstArgument.empty() ? std::string(defaultScript) : firstArgument);
}

VRLShowcore::VRLShowcore(const std::vector<std::string>& args, EffectRegistration registerEffects)
    : scriptName(defaultScript), scriptDirectory(scriptFolder) {
    if (args.size() > 1 && !args[1].empty())
        scriptName = args[1];
    // Everything later reads scriptDirectory + scriptName, so a path taken as given needs an empty
    // directory in front of it.
    if (scriptTakenAsGiven(scriptName, std::string()))
        scriptDirectory.clear();
    installHooks();
    RepeatedLog::reset();
    loader = std::make_unique<ResourceLoader>(scriptDirectory + scriptName, registerEffects);
    if (!loader->createPools())
        failed = true;
}

// Defined here because the header only declares Rehearsal and FrameProfile, and unique_ptr needs
// the complete types to delete them.
VRLShowcore::~VRLShowcore() = default;

void VRLShowcore::installHooks() {
    // A GL error report ends with the running effects.
    setGLErrorReport(
        [] { return DemoState::shared.action ? DemoState::shared.action->toString() : std::string(); });
}

// Any value but SIGTERM reads as SIGINT, 0 included, so callers test stopSignal first.
const char* VRLShowcore::stopSignalName() {
    return stopSignal == SIGTERM ? "SIGTERM" : "SIGINT";
}

// Records the stop as a failure, which is what makes the later stages return. The signal's text
// replaces the message of the phase before it.
bool VRLShowcore::interrupted() {
    if (stopSignal == 0)
        return false;
    failed = true;
    message = std::string("Loading stopped by ") + stopSignalName();
    return true;
}

// Each step needs the one before it, and a stop signal is looked for between the phases, so a
// signal during a long phase takes effect when that phase returns.
void VRLShowcore::init(ScreenSettings& settings) {
    if (failed || interrupted())
        return;
    if (!phase(loader->parseScript()) || interrupted())
        return;
    // This result does not pass through phase(), so message keeps its earlier text and failed is
    // set by hand.
    if (!loader->setupScreen(settings)) {
        failed = true;
        return;
    }
    // glewInit needs a current GL context, so it follows the screen set-up and comes before the
    // resources are loaded.
    GLenum glewResult = glewInit();
    if (glewResult != GLEW_OK) {
        message = std::string("Error initializing glew\n") +
                  reinterpret_cast<const char*>(glewGetErrorString(glewResult));
        failed = true;
        return;
    }
    if (!GLEW_VERSION_2_0) {
        message =
            "No OpenGL 2.0 support found!\nYour graphics card is probably crappy\nor you are using drivers "
            "from the stoneage.";
        failed = true;
        return;
    }
    if (interrupted() || !phase(loader->loadResources()) || interrupted())
        return;
    if (!phase(loader->setupSound()) || interrupted())
        return;
    if (!phase(loader->createEffectObjects()) || interrupted())
        return;
    // A failed phase skips interrupted(), so the loader's message stays. After a good one the
    // return value does not matter: a late signal has already set failed.
    if (phase(loader->parseTimeline()))
        interrupted();
}

void VRLShowcore::check(const ScreenSettings& window) {
    if (failed || interrupted())
        return;
    // The && chain stops at the first phase that fails or is interrupted, leaving that one's
    // message for the report.
    if (phase(loader->parseScript()) && !interrupted() && phase(loader->checkFiles()) && !interrupted() &&
        phase(loader->checkWithGL()) && !interrupted() && phase(loader->checkFramebuffers(window)) &&
        !interrupted() && phase(loader->parseTimeline()))
        interrupted();
}

void VRLShowcore::enableRehearsal() {
    // The rehearsal works on this loader, so shutdown drops it before the loader's pools go.
    if (!failed)
        rehearsal = std::make_unique<Rehearsal>(*loader, scriptDirectory + scriptName);
}

void VRLShowcore::setSystemOverride(const std::string& name, const std::string& value) {
    loader->setSystemOverride(name, value);
}

// Counts frames instead of dividing, so that the rounding matches the capture's clock. At 25 fps
// from 0 with a stop at 100 ms, the frames fall at 0, 40 and 80; the next would be at 120, so
// frames is 3 and to is 120. When the stop lies at or before the start position, count stays 1.
// The outputs are left untouched when it returns false.
bool VRLShowcore::captureSpan(int fps, uint32_t& from, uint32_t& to, int& frames) const {
    if (failed || !DemoState::shared.parameters || fps < 1)
        return false;
    ParameterGroup* system = DemoState::shared.parameters->get("system");
    ParameterGroup* sound = DemoState::shared.parameters->get("sound");
    Timestamp start(system ? system->get("start") : std::string());
    // The start position only applies when the music plays, as in startDemo.
    uint64_t offset =
        sound && sound->get("play") == "1" && start.totalMilliseconds > 0 ? start.totalMilliseconds : 0;
    // Without a stop entry the show ends after 1800000 ms, 30 minutes, the same default as in
    // run().
    int64_t stop =
        system && system->contains("stop") ? Timestamp(system->get("stop")).totalMilliseconds : 1800000;
    // Frame k shows offset + k * 1000 / fps, as the capture's clock counts.
    uint64_t count = 1;
    // The product is taken before the division, so the fraction lost per frame does not add up: at
    // 60 fps frame 3 falls at 50 ms, not at 3 * 16 = 48.
    while (static_cast<int64_t>(offset + count * 1000 / fps) < stop)
        ++count;
    from = static_cast<uint32_t>(offset);
    to = static_cast<uint32_t>(offset + count * 1000 / fps);
    frames = static_cast<int>(count);
    return true;
}

void VRLShowcore::load() {
    if (failed)
        return;
    glClearColor(0.0f, 0.0f, 0.0f, 0.0f);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glMatrixMode(GL_MODELVIEW);
    glEnable(GL_DEPTH_TEST);
    // Off before the start position replays its events, so that a camera flight started before
    // the start position keeps flying.
    DemoState::shared.cameraActive = false;
    // A show that cannot start as asked is a failed start-up, reported at shutdown.
    if (!interrupted())
        phase(loader->startDemo());
}

void VRLShowcore::run() {
    if (failed)
        return;
    prepareRunState();

    // A source set beforehand, such as a capture's fixed step, is kept; SDL's clock only fills the
    // gap.
    if (!tickSource)
        tickSource = sdlTicks;
    // Taken from the same source as each frame's currentTicks, since the frame rate is worked out
    // from their difference.
    DemoState::shared.startTicks = tickSource();

    ParameterGroup* system =
        DemoState::shared.parameters ? DemoState::shared.parameters->get("system") : nullptr;
    if (system && system->contains("stop"))
        DemoState::shared.stopTime = Timestamp(system->get("stop"));
    else
        DemoState::shared.stopTime = Timestamp(1800000u);

    if (ScreenSettings* screen = Screen::settings(); screen && screen->autoScale) {
        // The controller picks the first scale itself, and it has to reach the settings before the
        // first frame begins its stage.
        scaleController = std::make_unique<ScaleController>(screen->targetFrameRate);
        screen->renderScale = scaleController->scale();
    }

    if (profiling)
        profile = std::make_unique<FrameProfile>(DemoState::shared.timeline
                                                     ? DemoState::shared.timeline->checkpointTimes()
                                                     : std::vector<uint32_t>());

    // The flag is tested between frames only, so a frame that sets it is still drawn and shown.
    while (!DemoState::shared.quitRequested)
        runFrame();
    if (stopSignal != 0)
        std::cout << "Stopped by " << stopSignalName() << " at " << Timestamp(demoTime()).format()
                  << std::endl;

    std::cout << "Duration : " << Timestamp(demoTime()).format() << std::endl;
    std::cout << "FPS = " << framesPerSecond() << std::endl;
    std::cout << frameStats.summary() << (scaleController ? ", " + scaleController->usageText() : "")
              << std::endl;
    if (profile)
        std::cout << profile->report() << std::flush;
}

// One pass of the main loop. The profile's steps follow each other, each closing the span since
// the one before, so moving work across an endEngineStep call books it under another name.
void VRLShowcore::runFrame() {
    const auto frameStart = std::chrono::steady_clock::now();
    DemoState::shared.currentTicks = tickSource();
    if (profile)
        profile->beginFrame(demoTime());
    if (rehearsal)
        rehearsal->beginFrame();
    Music::updateMusic();
    // A frame exactly at the stop time does not end the show, only one past it does. captureSpan
    // is stricter and leaves out a frame at the stop.
    if (static_cast<int64_t>(demoTime()) > DemoState::shared.stopTime.totalMilliseconds) {
        // A rehearsal holds at the stop: only Escape or a signal ends the session.
        if (rehearsal)
            rehearsal->reachedStop();
        else
            DemoState::shared.quitRequested = true;
    }

    ScreenSettings* screen = Screen::settings();
    // The stage begins before the viewport and the clear, so that both act on the target this
    // frame is drawn into.
    if (screen)
        stage.begin(*screen);
    Screen::applyViewport();
    glLoadIdentity();
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    pollEvents();
    // SIGINT and SIGTERM end the show as Escape does: this frame is still finished and shown.
    if (stopSignal != 0)
        DemoState::shared.quitRequested = true;
    // After the events and before any drawing, so the effects and camera used below are the ones
    // the timeline has set for this moment.
    if (DemoState::shared.timeline)
        DemoState::shared.timeline->update();
    if (profile)
        profile->endEngineStep("engine: clock, music, events, clear", false);
    if (rehearsal && !rehearsal->drawsEffects()) {
        // The held picture is a copy of the window: it goes back there one to one.
        if (screen)
            stage.end(*screen);
        rehearsal->drawStill();
        if (profile)
            profile->endEngineStep("rehearsal: the held picture", false);
    } else {
        // The camera acts on the identity matrix loaded above, so it has to come before the
        // effects draw.
        if (DemoState::shared.cameraActive)
            Camera::shared.apply();
        if (DemoState::shared.action && profile)
            DemoState::shared.action->drawAll(demoTime(), [this](const std::string& key,
                                                                 const Effect& effect) {
                // The key is the layer in three digits and the name: "007_tunnel".
                const std::string className = effect.params ? effect.params->get("class") : std::string();
                // "007_tunnel" gives the name "tunnel" from position 4 and layer 7 from "007". A
                // key without three leading digits would make stoi throw, and one shorter than
                // four characters substr.
                profile->endEffectStep(key.substr(4) + " (" + className + ")", std::stoi(key.substr(0, 3)));
            });
        else if (DemoState::shared.action)
            DemoState::shared.action->drawAll(demoTime());
    }
    // With windowShowsEvery at 4, frames 0, 4 and 8 reach the window. frameCount goes up only at
    // the end of the frame, so the first frame is shown. The test for 1 or less also keeps 0 out
    // of the remainder.
    const bool intoWindow =
        windowShowsEvery <= 1 || DemoState::shared.frameCount % static_cast<uint32_t>(windowShowsEvery) == 0;
    if (screen)
        stage.end(*screen, intoWindow);
    // Waits until GL has carried out the frame's commands; without it the drawn time below would
    // cover little more than queuing them.
    glFinish();
    if (profile)
        profile->endEngineStep("engine: stage into the window", true);
    const std::chrono::duration<double, std::milli> drawn = std::chrono::steady_clock::now() - frameStart;
    if (rehearsal)
        rehearsal->endFrame();
    if (frameHook) {
        frameHook(demoTime());
        if (profile)
            profile->endEngineStep("engine: capture (read-back, the encoder's queue)", true);
    }
    // Over the finished frame at the window's size: never in a held picture or a capture.
    if (rehearsal && intoWindow)
        rehearsal->drawOverlay();
    // A frame the window does not preview is not shown either: a capture has read it above.
    if (intoWindow)
        SDL_GL_SwapBuffers();
    if (profile) {
        profile->endEngineStep("engine: swap", true);
        profile->endFrame();
    }
    ++DemoState::shared.frameCount;
    // Unlike drawn, this time also holds the capture hook, the overlay and the swap, and with it
    // any wait for the display. The scale controller gets both.
    const std::chrono::duration<double, std::milli> took = std::chrono::steady_clock::now() - frameStart;
    frameStats.add(took.count(), demoTime());
    if (rehearsal)
        rehearsal->frameTook(took.count());
    // A held picture says nothing about what the show costs.
    if (scaleController && (!rehearsal || rehearsal->drawsEffects()))
        adaptScale(took.count(), drawn.count());
}

void VRLShowcore::adaptScale(double frameMs, double drawMs) {
    ScreenSettings* screen = Screen::settings();
    const std::optional<ScaleController::Change> change = scaleController->frame(frameMs, drawMs);
    // No change is the usual answer. This frame is already drawn, so a new scale shows from the
    // next stage.begin on.
    if (!change || !screen)
        return;
    screen->renderScale = change->to;
    std::cout << "Scale " << change->from << " -> " << change->to << " at " << Timestamp(demoTime()).text()
              << ": " << change->reason << std::endl;
}

void VRLShowcore::pollEvents() {
    SDL_Event event;
    while (SDL_PollEvent(&event)) {
        // Escape (27) is tested before the rehearsal's keys, so it ends a rehearsal too and never
        // reaches onSdlKey.
        if (event.type == SDL_KEYDOWN && event.key.keysym.sym == 27) {
            DemoState::shared.quitRequested = true;
        } else if (event.type == SDL_KEYDOWN && rehearsal) {
            rehearsal->onSdlKey(event.key.keysym.sym, event.key.keysym.mod);
        } else if (event.type == SDL_VIDEORESIZE) {
            std::cout << "Screen resize (" << event.resize.w << "," << event.resize.h << ")" << std::endl;
            if (ScreenSettings* s = Screen::settings()) {
                s->width = event.resize.w;
                s->height = event.resize.h;
                // The letterbox is worked out from width and height, so it follows both
                // assignments.
                Screen::computeLetterbox(*s);
            }
        }
    }
}

// Runs after a failed start-up as well. Whatever holds GL objects is released before SDL_Quit
// takes the GL context away, and the resources are listed before deletePools empties the pools.
void VRLShowcore::shutdown() {
    std::cout << "[Shutting Down]" << std::endl;
    bool loaderReport = false;
    if (!loader->ok) {
        // The report's heading starts a line of its own, also after a text without a line end.
        if (!message.empty() && message.back() != '\n')
            message += "\n";
        message += "ResourceLoader:\n";
        message += "Message :\n";
        message += loader->getMessage();
        message += "\n";
        std::cout << message << std::endl;
        loaderReport = true;
    }
    if (failed || loaderReport)
        showError(message);
    std::cout << RepeatedLog::summary() << std::flush;
    rehearsal.reset(); // its picture goes while the GL context still exists
    stage.release();
    loader->dumpResources();
    loader->deletePools();
    std::cout << "VRLShowcore::shutdown()" << std::endl;
    Music::stopMusic();
    SDL_Quit();
    std::cout << "[Application End]" << std::endl;
}

// A loader that is still ok means the failure lies outside it, in GLEW for example, so the text
// comes from message; otherwise the loader's own message is used, without the headings shutdown
// adds.
std::string VRLShowcore::failureSummary(bool checking) const {
    if (!failed || stopSignal != 0)
        return std::string();
    // The report's lines in one: the log keeps them as they are.
    std::string what;
    StringTokenizer lines(loader->ok ? message : loader->getMessage(), "\n");
    while (lines.hasMoreTokens()) {
        const std::string line = trim(lines.nextToken());
        // Blank lines drop out and the others join with one space: "Error initializing glew\nNo
        // display" becomes "Error initializing glew No display".
        if (!line.empty())
            what += (what.empty() ? "" : " ") + line;
    }
    constexpr size_t longest = 300;
    if (what.size() > longest)
        what = what.substr(0, longest) + " ...";
    std::string where;
    if (!loader->failedFile().empty()) {
        where = loader->failedFile();
        if (loader->failedLine() > 0)
            where += ", line " + intToString(loader->failedLine());
        where += ": ";
    }
    std::string summary = std::string("showcore: ") +
                          (checking ? "the check failed: " : "start-up failed: ") + where + what + "\n";
    if (!loader->expectedForm().empty())
        summary += "showcore: expected " + loader->expectedForm() + "\n";
    return summary;
}

// Overwrites failed instead of adding to it, so a good phase would wipe out an earlier failure.
// Callers must therefore return on failed before they start another phase.
bool VRLShowcore::phase(bool result) {
    message = loader->getMessage();
    failed = !result;
    return result;
}

void VRLShowcore::showError(const std::string& text) {
    std::cout << text << std::endl;
}
