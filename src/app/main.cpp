// Entry point: reads the command line, runs the launcher or takes the mode from the options,
// then drives the demo system through init, load, run and shutdown.
#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <iostream>
#include <memory>
#include <string>
#include <unistd.h>
#include <vector>

#include "app/CaptureProgress.h"
#include "app/CommandLine.h"
#include "app/EffectRegistry.h"
#include "app/FrameCapture.h"
#include "app/NeonProgressBar.h"
#include "app/VRLGui.h"
#include "core/Music.h"
#include "core/RenderStage.h"
#include "core/ScreenSettings.h"
#include "core/VRLShowcore.h"

namespace {

FrameCapture* activeCapture = nullptr;
const VRLShowcore* capturedShow = nullptr;
bool captureFailed = false;
CaptureProgress* activeProgress = nullptr;
std::chrono::steady_clock::time_point captureStarted;

double secondsSinceCaptureStarted() {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - captureStarted).count();
}

void captureFrame(uint32_t) {
    if (!activeCapture || captureFailed)
        return;
    std::string error;
    if (!activeCapture->writeFrame(capturedShow ? capturedShow->finishedStage() : nullptr, error)) {
        std::cerr << "showcore: " << error << std::endl;
        captureFailed = true;
        VRLShowcore::quitRequested = true;
        return;
    }
    // The clock starts with the first frame, so that loading does not count against the rate.
    if (activeCapture->framesWritten() == 1)
        captureStarted = std::chrono::steady_clock::now();
    else if (activeProgress)
        activeProgress->frameDone(activeCapture->framesWritten(), secondsSinceCaptureStarted());
}

// Only stores the signal: the main loop ends the show at the next frame, the start-up at the next
// phase, and the normal shutdown runs.
void requestStop(int signal) {
    VRLShowcore::stopSignal = signal;
}

void installStopHandlers() {
    struct sigaction action {};
    action.sa_handler = requestStop;
    sigemptyset(&action.sa_mask);
    sigaction(SIGINT, &action, nullptr);
    sigaction(SIGTERM, &action, nullptr);
}

// The shell's convention for a program ended by a signal: 128 + its number.
int exitStatus(bool failed) {
    if (VRLShowcore::stopSignal != 0)
        return 128 + VRLShowcore::stopSignal;
    return failed ? 1 : 0;
}

int runDemo(const CommandLine& options, const char* programName) {
    ScreenSettings settings;
    if (options.window || options.fullscreen || options.check) {
        // An explicit mode on the command line stands for the launcher's choice.
        settings.fullscreen = options.fullscreen;
        settings.width = options.width;
        settings.height = options.height;
    } else {
        LauncherChoice choice = runLauncher();
        settings.height = choice.height;
        settings.width = choice.width;
        settings.fullscreen = choice.fullscreen;
        if (choice.quit) {
            std::cout << "Quit demo" << std::endl;
            return 0;
        }
    }
    settings.fullscreenFixed = true;
    installStopHandlers();

    std::cout << "Run demo" << std::endl;
    std::vector<std::string> args = {programName};
    if (!options.script.empty())
        args.push_back(options.script);
    VRLShowcore showcore(args, registerEffectTemplates);
    if (!options.start.empty())
        showcore.setSystemOverride("start", options.start);
    if (!options.stop.empty())
        showcore.setSystemOverride("stop", options.stop);
    if (!options.check)
        VRLShowcore::progressBar = new NeonProgressBar();

    if (options.check) {
        showcore.check();
        showcore.shutdown();
        return exitStatus(showcore.hasFailed());
    }

    const bool capturing = !options.capture.empty();
    FrameCapture capture(options.capture, options.captureToVideo(), options.fps);
    if (capturing) {
        // A target that cannot be written is reported before seconds of loading, not after.
        std::string error;
        if (!capture.checkTarget(error)) {
            std::cerr << "showcore: " << error << std::endl;
            showcore.shutdown();
            return 1;
        }
    }
    // While capturing, the music follows the fixed-step demo clock instead of the sound card.
    Music::setOffline(capturing);
    showcore.init(settings);
    std::string soundTrack;
    std::unique_ptr<CaptureProgress> progress;
    if (capturing && !showcore.hasFailed()) {
        std::string error;
        const bool video = options.captureToVideo();
        bool opened = video || capture.open(settings.width, settings.height, std::string(), error);
        uint32_t from = 0, to = 0;
        if (opened && Music::musicLoaded && showcore.captureSpan(options.fps, from, to)) {
            soundTrack = video ? options.capture + ".music.wav" : options.capture + "/music.wav";
            if (!Music::writeMusicWav(soundTrack, from, to)) {
                std::cerr << "showcore: cannot write the music of the capture to " << soundTrack << std::endl;
                soundTrack.clear();
            }
        }
        int stageWidth = 0, stageHeight = 0;
        const bool staged = RenderStage::plannedSize(settings, stageWidth, stageHeight);
        // A show drawn into a stage goes to the encoder at the stage's size; it scales it up.
        if (video && staged)
            capture.readFromStage(stageWidth, stageHeight, settings.viewportX, settings.viewportY,
                                  settings.viewportWidth, settings.viewportHeight);
        // Unless the frames are read from the window after a stage's scale-up (PNG files of a
        // scaled show), the window only previews the capture, four of its frames a second of demo
        // time: each preview costs a copy to the X server (and a scale-up), a good part of a frame.
        if (video || !staged)
            VRLShowcore::windowShowsEvery = std::max(1, options.fps / 4);
        if (opened && video)
            opened = capture.open(settings.width, settings.height, soundTrack, error);
        if (!opened) {
            std::cerr << "showcore: " << error << std::endl;
            showcore.shutdown();
            return 1;
        }
        FrameCapture::installClock(options.fps);
        uint32_t first = 0, last = 0;
        const int frames =
            showcore.captureSpan(options.fps, first, last)
                ? static_cast<int>((static_cast<uint64_t>(last - first) * options.fps + 500) / 1000)
                : 0;
        // On standard error, so that the log on standard output keeps only the show's lines.
        progress = std::make_unique<CaptureProgress>(std::cerr, ::isatty(2) == 1, frames);
        activeProgress = progress.get();
        activeCapture = &capture;
        capturedShow = &showcore;
        VRLShowcore::frameHook = captureFrame;
    }
    if (options.rehearse)
        showcore.enableRehearsal();
    showcore.load();
    showcore.run();
    bool failed = showcore.hasFailed();
    showcore.shutdown();

    if (activeCapture) {
        if (activeProgress && capture.framesWritten() > 1)
            activeProgress->finish(secondsSinceCaptureStarted());
        activeProgress = nullptr;
        activeCapture = nullptr;
        capturedShow = nullptr;
        VRLShowcore::frameHook = nullptr;
        VRLShowcore::windowShowsEvery = 1;
        std::string error;
        bool closed = capture.close(error);
        if (options.captureToVideo() && !soundTrack.empty())
            std::remove(soundTrack.c_str());
        if (!closed) {
            std::cerr << "showcore: " << error << std::endl;
            return 1;
        }
        if (captureFailed)
            return 1;
        if (VRLShowcore::stopSignal != 0)
            std::cout << "Capture stopped by " << VRLShowcore::stopSignalName() << " after "
                      << capture.framesWritten() << " frames" << std::endl;
        std::cout << "Captured " << capture.framesWritten() << " frames to " << options.capture << std::endl;
    }
    return exitStatus(failed);
}

} // namespace

int main(int argc, char** argv) {
    CommandLine options;
    std::string error;
    if (!parseCommandLine(argc, argv, options, error)) {
        std::cerr << "showcore: " << error << "\n"
                  << "Try 'showcore --help'." << std::endl;
        return 2;
    }
    if (options.help) {
        std::cout << usageText();
        return 0;
    }
    if (options.version) {
        std::cout << "showcore " << SHOWCORE_VERSION << std::endl;
        return 0;
    }
    return runDemo(options, argc > 0 ? argv[0] : "showcore");
}
