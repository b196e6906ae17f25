// Entry point: reads the command line, runs the launcher or takes the mode from the options,
// then drives the demo system through init, load, run and shutdown.
#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <filesystem>
#include <iostream>
#include <limits>
#include <memory>
#include <string>
#include <unistd.h>
#include <vector>

#include "app/CommandLine.h"
#include "app/DataFolder.h"
#include "app/EffectRegistry.h"
#include "app/NeonProgressBar.h"
#include "app/VRLGui.h"
#include "audio/Sound.h"
#include "capture/CaptureProgress.h"
#include "capture/FrameCapture.h"
#include "chart/TimelineChart.h"
#include "chart/TimelineSvg.h"
#include "music/Music.h"
#include "runtime/DemoState.h"
#include "script/ParameterGroup.h"
#include "show/VRLShowcore.h"
#include "stage/ProgressBar.h"
#include "stage/RenderStage.h"
#include "stage/Screen.h"
#include "stage/ScreenSettings.h"

namespace {

FrameCapture* activeCapture = nullptr;
const VRLShowcore* capturedShow = nullptr;
bool captureFailed = false;
int captureFrames = 0; // the frames of the span; the show ends after the last of them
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
        DemoState::shared.quitRequested = true;
        return;
    }
    // A live show draws one frame past its stop; a capture holds only the frames of its span.
    if (activeCapture->framesWritten() >= captureFrames)
        DemoState::shared.quitRequested = true;
    // The clock starts with the first frame, so that loading does not count against the rate.
    if (activeCapture->framesWritten() == 1)
        captureStarted = std::chrono::steady_clock::now();
    else if (activeProgress)
        activeProgress->frameDone(activeCapture->framesWritten(), secondsSinceCaptureStarted());
}

// A capture that did not succeed leaves the target as it was.
void reportUnfinishedCapture(const FrameCapture& capture) {
    std::cerr << "showcore: the capture is unfinished after " << capture.framesWritten() << " frames; '"
              << capture.folder() << "' is left as it was" << std::endl;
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
    // A file beyond the size limit is a failed write, reported and cleaned up, not the end.
    std::signal(SIGXFSZ, SIG_IGN);
}

// The shell's convention for a program ended by a signal: 128 + its number.
int exitStatus(bool failed) {
    if (VRLShowcore::stopSignal != 0)
        return 128 + VRLShowcore::stopSignal;
    return failed ? 1 : 0;
}

bool stopRequested() {
    return VRLShowcore::stopSignal != 0;
}

// The checked script's timeline drawn beside its music, into path. A stop signal ends it at its
// next step, leaving the file as it was.
bool writeTimelinePicture(const std::string& path, const std::string& scriptPath) {
    if (!DemoState::shared.timeline) {
        std::cerr << "showcore: no timeline to draw" << std::endl;
        return false;
    }
    auto stopped = [&path] {
        if (!stopRequested())
            return false;
        std::cout << "Timeline picture stopped by " << VRLShowcore::stopSignalName() << ": " << path
                  << " is not written" << std::endl;
        return true;
    };
    const ParameterGroup* sound =
        DemoState::shared.parameters ? DemoState::shared.parameters->get("sound") : nullptr;
    std::unique_ptr<audio::Sound> music;
    // The check has decoded it once already; a file that fails now only loses the waveform.
    if (sound && sound->get("play") == "1")
        audio::decodeSoundFile(Music::musicPath(), music);
    if (stopped())
        return false;
    const TimelineChart chart =
        TimelineChart::build(*DemoState::shared.timeline, DemoState::shared.effects,
                             DemoState::shared.parameters, music ? music->lengthMs() : 0);
    if (stopped())
        return false;
    const TimelineSvg picture(chart, music.get(), std::filesystem::path(scriptPath).filename().string());
    std::string error;
    if (!picture.write(path, error, stopRequested)) {
        if (!stopped())
            std::cerr << "showcore: " << error << std::endl;
        return false;
    }
    std::cout << "Timeline picture written to " << path << " (" << chart.rows.size() << " effect instances, "
              << chart.eventCount << " events, " << chart.checkpoints.size() << " checkpoints)" << std::endl;
    return true;
}

// Takes the data from beside the binary when the working directory has none; output paths given
// relative to the working directory keep pointing there.
void findData(CommandLine& options) {
    std::error_code error;
    const std::string workingDirectory = std::filesystem::current_path(error).string();
    const DataFolder data =
        DataFolder::find(options.script, workingDirectory, DataFolder::runningProgramDirectory());
    if (data.place == DataFolder::Place::Nowhere) {
        std::cerr << "showcore: " << data.nowhereText() << std::endl;
        return;
    }
    if (data.place != DataFolder::Place::BesideProgram)
        return;
    for (std::string* path : {&options.capture, &options.timeline})
        if (!path->empty())
            *path = std::filesystem::absolute(*path, error).string();
    if (::chdir(data.programDirectory.c_str()) != 0) {
        std::cerr << "showcore: cannot change to the data folder " << data.programDirectory << std::endl;
        return;
    }
    std::cout << "Data : " << data.programDirectory << " (beside the program; the working directory has no "
              << data.scriptPath << ")" << std::endl;
}

int runDemo(const CommandLine& options, const char* programName) {
    ScreenSettings settings;
    const bool checkOnly = options.check || !options.timeline.empty();
    if (options.window || options.fullscreen || checkOnly) {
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
    if (!checkOnly)
        ProgressBar::active = new NeonProgressBar();

    const bool capturing = !options.capture.empty();
    // --scale decides over the screen block; without it a capture draws at full size: every frame
    // as sharp as the video's size allows, none scaled up.
    if (!options.scale.empty() || capturing) {
        settings.scaleFixed = true;
        settings.renderScale = 1.0f;
        settings.autoScale = false;
        if (!options.scale.empty())
            Screen::readScaleSetting(options.scale, settings.renderScale, settings.autoScale);
    }

    if (checkOnly) {
        // A target that cannot take the picture is reported before the check, not after.
        std::string error;
        if (!options.timeline.empty() && !TimelineSvg::checkTarget(options.timeline, error)) {
            std::cerr << "showcore: " << error << std::endl;
            showcore.shutdown();
            return 1;
        }
        showcore.check(settings);
        bool failed = showcore.hasFailed();
        if (!failed && !options.timeline.empty())
            failed = !writeTimelinePicture(options.timeline, VRLShowcore::scriptPathFor(options.script));
        showcore.shutdown();
        // Last, and on standard error: the one thing to fix, after the log's long report.
        std::cerr << showcore.failureSummary(true) << std::flush;
        return exitStatus(failed);
    }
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
        int frames = 0;
        const bool spanKnown = showcore.captureSpan(options.fps, from, to, frames);
        if (opened && Music::musicLoaded && spanKnown) {
            soundTrack = capture.musicTrack();
            // A video without its music is no capture of the show.
            if (!Music::writeMusicWav(soundTrack, from, to)) {
                error = "cannot write the music of the capture of '" + options.capture + "'";
                soundTrack.clear();
                opened = false;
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
            capture.finish(false, error);
            reportUnfinishedCapture(capture);
            return 1;
        }
        FrameCapture::installClock(options.fps);
        captureFrames = spanKnown ? frames : std::numeric_limits<int>::max();
        // On standard error, so that the log on standard output keeps only the show's lines.
        progress = std::make_unique<CaptureProgress>(std::cerr, ::isatty(2) == 1, frames);
        activeProgress = progress.get();
        activeCapture = &capture;
        capturedShow = &showcore;
        VRLShowcore::frameHook = captureFrame;
    }
    if (options.rehearse)
        showcore.enableRehearsal();
    if (options.profile)
        showcore.enableProfile();
    showcore.load();
    showcore.run();
    bool failed = showcore.hasFailed();
    showcore.shutdown();
    std::cerr << showcore.failureSummary(false) << std::flush;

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
        if (!closed)
            std::cerr << "showcore: " << error << std::endl;
        // A capture ended by a signal keeps what it has; one whose start-up failed has nothing.
        const bool succeeded = closed && !captureFailed && !failed && capture.framesWritten() > 0;
        if (!capture.finish(succeeded, error)) {
            std::cerr << "showcore: " << error << std::endl;
            reportUnfinishedCapture(capture);
            return 1;
        }
        if (!succeeded) {
            reportUnfinishedCapture(capture);
            return failed ? exitStatus(failed) : 1;
        }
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
    findData(options);
    return runDemo(options, argc > 0 ? argv[0] : "showcore");
}
