#pragma once
// The demo system: runs the start-up phases, owns the demo clock and the main loop,
// and reports and releases everything at shutdown.
#include <csignal>
#include <cstdint>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "base/Timestamp.h"
#include "loading/ResourceLoader.h"
#include "stage/RenderStage.h"
#include "stage/ScaleController.h"
#include "stats/FrameStats.h"

class FrameProfile;
class Rehearsal;
struct ScreenSettings;

// Where the clock gets its ticks: SDL's millisecond count while playing live,
// a fixed step per frame while capturing.
using TickSource = uint32_t (*)();
// Called once per frame after the frame is finished and before it is shown (frame capture).
using FrameHook = void (*)(uint32_t demoTime);

class VRLShowcore {
public:
    // registerEffects adds the effect classes when the loader creates the template pool.
    explicit VRLShowcore(const std::vector<std::string>& args, EffectRegistration registerEffects = nullptr);
    ~VRLShowcore();
    VRLShowcore(const VRLShowcore&) = delete;
    VRLShowcore& operator=(const VRLShowcore&) = delete;

    void init(ScreenSettings& settings);
    void load();
    void run();
    void shutdown();
    // The --check run: parse, check that the named files open, parse the timeline; no window.
    // Framebuffers are read at the stage of `window` (the mode and scale the command line gave).
    void check(const ScreenSettings& window);
    void setSystemOverride(const std::string& name, const std::string& value);
    // Rehearsal mode: the keys pause, seek, jump and reload, and changed files reload (before run).
    void enableRehearsal();
    // --profile: every frame times each effect's draw and the engine's own steps; the end of the
    // run prints a table per checkpoint span (before run).
    void enableProfile() { profiling = true; }
    // What a capture at `fps` frames per second shows: the frames whose demo time lies from the
    // start position up to, not including, the stop time (at least one), and their music span
    // [from, to) in ms.
    bool captureSpan(int fps, uint32_t& from, uint32_t& to, int& frames) const;

    // The stage holding the frame just finished (for the frame hook), or null when the frame was
    // drawn straight into the window (an incomplete stage).
    const FrameBufferObject* finishedStage() const { return stage.finishedFrame(); }

    // Where the script named by the first argument is read from, relative to `folder` (the working
    // directory when empty): a name with a folder in it as given when that file exists there;
    // any other name (and the default script, for an empty one) from resources/scripts/.
    static std::string scriptPathFor(const std::string& firstArgument, const std::string& folder = "");
    // Whether scriptPathFor takes the first argument as given.
    static bool scriptTakenAsGiven(const std::string& firstArgument, const std::string& folder);

    bool hasFailed() const { return failed; }
    // After a failed start-up or check: one or two lines for standard error that say what failed
    // and where (the script file and line when the parser knows them), with the expected form of a
    // call when it has one. Empty when nothing failed or a signal ended the start-up.
    std::string failureSummary(bool checking) const;
    const std::string& getMessage() const { return message; }

    // What the lower layers call back into: the GL error check reports the running effects.
    // The constructor installs it; resetProgramState removes it.
    static void installHooks();
    static uint32_t demoTime();
    static float framesPerSecond();

    // The demo system's own program-wide values; the shared records (the objects the loader fills,
    // the clock, the stop time, the camera flag) are DemoState::shared's.
    static TickSource tickSource;
    static FrameHook frameHook;
    // The window shows one frame in this many; the others stay in the stage or in the window's
    // back buffer (for a capture that reads the frames from there, the window is a preview, and
    // scaling up and showing every frame would cost as much as a small effect).
    static int windowShowsEvery;
    // The number of a SIGINT or SIGTERM that asked the show to end, 0 while none did. The signal
    // handler only stores it; the main loop and the start-up read it.
    static volatile std::sig_atomic_t stopSignal;
    // "SIGINT" or "SIGTERM" for the stored signal.
    static const char* stopSignalName();

    // Puts the demo system's own program-wide values back to their start state (frees nothing);
    // resetProgramState resets these and every other program-wide record.
    static void resetOwnState();

private:
    // Takes over the loader's message after a phase and records its outcome.
    bool phase(bool result);
    // At a phase boundary: when a stop signal came, ends the start-up with a message.
    bool interrupted();
    void showError(const std::string& text);
    void pollEvents();
    void runFrame();
    // `scale = auto`: hands the frame's times to the controller and applies its change from the
    // next frame on.
    void adaptScale(double frameMs, double drawMs);

    std::unique_ptr<ResourceLoader> loader;
    std::unique_ptr<Rehearsal> rehearsal;
    RenderStage stage;
    FrameStats frameStats;
    std::unique_ptr<ScaleController> scaleController; // live play with `scale = auto` only
    bool profiling = false;
    std::unique_ptr<FrameProfile> profile; // from run() on with --profile
    std::string scriptName;
    std::string scriptDirectory;
    std::string message;
    bool failed = false;
};
