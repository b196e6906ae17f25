/*
 * Carries the rehearsal mode through each frame. Pause, reload and jump keys only leave a request:
 * beginFrame runs reloads and jumps before anything is drawn, and endFrame turns a wanted pause
 * into a held picture. Jumps, loop turns and successful reloads all go through restartAt, which
 * marks the next picture as fresh so that a paused show draws it once and endFrame grabs it. The
 * clock, the music and the shader pool are shared global state, so most methods check that these
 * exist before touching them.
 */
#include "rehearsal/Rehearsal.h"

#include <SDL/SDL.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <iostream>
#include <optional>
#include <utility>
#include <vector>

#include "assets/DataFBOPool.h"
#include "assets/DataShaderPool.h"
#include "assets/Shader.h"
#include "base/SetupLog.h"
#include "loading/LoadPhases.h"
#include "music/Music.h"
#include "runtime/ActionPool.h"
#include "runtime/CurrentPools.h"
#include "runtime/DemoState.h"
#include "runtime/Effect.h"
#include "script/ParameterGroup.h"
#include "stage/Screen.h"

namespace {

// Milliseconds since `start`, for the log lines that a benchmark reads.
long long millisecondsSince(std::chrono::steady_clock::time_point start) {
    // The cast cuts off the fraction, so 1.9 ms is logged as 1.
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start)
        .count();
}

// The sound block's "bpm" text; empty without one.
std::string showBpm() {
    const ParameterGroupSet* system = DemoState::shared.parameters;
    // Missing parameters and a missing sound block both end in empty text, so callers need no
    // check of their own.
    const ParameterGroup* sound = system ? system->get("sound") : nullptr;
    return sound ? sound->get("bpm") : std::string();
}

} // namespace

// Members are initialised in the order the header declares them, rebuild before files. The path
// may be moved only into the later one; with the two declarations swapped, rebuild would receive a
// moved-from string.
Rehearsal::Rehearsal(ResourceLoader& loader, std::string scriptPath)
    : rebuild(loader, scriptPath), files(std::move(scriptPath)) {}

Rehearsal::~Rehearsal() = default;

// heldTime is written only by endFrame and restartAt, so it stays put between frames while
// beginFrame keeps setting the clock back to it.
uint32_t Rehearsal::showTime() const {
    return paused ? heldTime : DemoState::shared.demoTime();
}

std::string Rehearsal::musicPositionText() const {
    // Where the music stands, so that a log shows it held still while paused.
    uint64_t position = 0;
    // The order of the tests matters: the music system is asked for a position only once it is
    // known to exist. On failure the text is empty, so callers can append it unconditionally.
    if (!Music::musicLoaded || !Music::musicSystem ||
        Music::musicSystem->getPosition(Music::musicChannel, position, audio::TimeUnit::Milliseconds) !=
            audio::Result::Ok)
        return std::string();
    return ", music at " + stampText(static_cast<uint32_t>(position));
}

bool Rehearsal::onSdlKey(int symbol, int modifiers) {
    // Stays unset when the symbol is not one of the mode's keys; the && below then skips onKey, so
    // it is never read.
    RehearsalKey key;
    return rehearsalKeyOf(symbol, key) && onKey(key, (modifiers & KMOD_SHIFT) != 0);
}

bool Rehearsal::onKey(RehearsalKey key, bool shift) {
    switch (key) {
    case RehearsalKey::Pause:
        // The picture to hold is the one this frame finishes: endFrame pauses.
        if (paused)
            resume();
        else
            pausePending = true;
        return true;
    case RehearsalKey::Reload:
        // Several presses before the next beginFrame still make one reload.
        reloadPending = true;
        return true;
    case RehearsalKey::Loop:
        toggleLoop();
        return true;
    case RehearsalKey::Overlay:
        overlay.toggle();
        std::cout << "Rehearsal: overlay " << (overlay.shown() ? "shown" : "hidden") << std::endl;
        return true;
    default: {
        const uint32_t now = showTime();
        const std::vector<uint32_t> checkpoints = showCheckpoints();
        // The target is worked out from the time the show stands at, not from a jump still
        // waiting. Paused at 20000, two Right presses before the next beginFrame both give 25000,
        // and the later one simply replaces the earlier. Target 0 is a real jump, hence the test
        // for >= 0.
        const int64_t target = jumpTarget(key, shift, now, barLength(showBpm()), checkpoints, lastTime());
        if (target >= 0)
            pendingJump = target;
        else
            tellNoJump(key, now, checkpoints);
        return true;
    }
    }
}

uint32_t Rehearsal::lastTime() const {
    const int64_t stop = DemoState::shared.stopTime.totalMilliseconds;
    // A negative stop counts as 0. With a stop of 20000 and music of 18500 ms the result is 18500;
    // a music length of 0 is ignored, as it would pin every jump to the start.
    uint32_t last = static_cast<uint32_t>(std::clamp<int64_t>(stop, 0, UINT32_MAX));
    // Music plays only up to its end: a jump beyond it would find none.
    if (Music::musicLoaded && Music::musicLengthMs() > 0)
        last = std::min(last, Music::musicLengthMs());
    return last;
}

std::string Rehearsal::lastTimeText() const {
    const uint32_t last = lastTime();
    return (static_cast<int64_t>(last) < DemoState::shared.stopTime.totalMilliseconds
                ? "the end of the music "
                : "the stop ") +
           stampText(last);
}

// Back and Start always have a target, so only the three keys below produce a note. The checkpoint
// list is ascending, so its last entry tells whether a later checkpoint exists but lies out of
// reach: at 15000, with one at 19000 and a limit of 18500, the note adds "up to" and that limit.
void Rehearsal::tellNoJump(RehearsalKey key, uint32_t now, const std::vector<uint32_t>& checkpoints) {
    std::string note;
    if (key == RehearsalKey::Forward)
        note = "Right goes no further than " + lastTimeText();
    else if (key == RehearsalKey::NextCheckpoint)
        note =
            "no checkpoint after " + stampText(now) +
            (!checkpoints.empty() && checkpoints.back() > now ? " up to " + lastTimeText() : std::string());
    else if (key == RehearsalKey::PreviousCheckpoint)
        note = "no checkpoint before " + stampText(now);
    if (note.empty())
        return;
    std::cout << "Rehearsal: " << note << std::endl;
    title.showNote(note, DemoState::shared.currentTicks);
    updateTitle(true);
}

// A jump made while paused has moved heldTime, so the music is started from there instead of only
// being unpaused. Clock and music then continue from the same time.
void Rehearsal::resume() {
    paused = false;
    std::cout << "Rehearsal: resume at " << stampText(heldTime) << musicPositionText() << std::endl;
    holdClockAt(heldTime);
    if (Music::musicLoaded)
        Music::playMusicFrom(heldTime);
    updateTitle(true);
}

void Rehearsal::holdClockAt(uint32_t time) {
    // A show without a timeline (a reload that failed) keeps no start position.
    if (DemoState::shared.timeline)
        DemoState::shared.setDemoTime(time);
}

void Rehearsal::beginFrame() {
    // A fresh picture counts for one frame only. This must come before the steps below, which may
    // set it again.
    freshPicture = false;
    if (!showBroken)
        for (const FileWatch::ShaderEdit& edit : files.editedShaders())
            recompile(edit);
    const std::string changed = files.changes(DemoState::shared.currentTicks);
    if (!changed.empty())
        reload("changed " + changed);
    if (reloadPending) {
        reloadPending = false;
        reload("R pressed");
    }
    // After the reloads, so that the jump lands in the rebuilt show. The request is dropped even
    // when jumpTo refuses it because the show is broken.
    if (pendingJump >= 0) {
        jumpTo(static_cast<uint32_t>(pendingJump));
        pendingJump = -1;
    }
    // Checked after the jump, which ends a loop it leaves. With a loop from 12000 to 20000, a jump
    // to 25000 would otherwise be pulled straight back to 12000.
    if (looping && !paused && !showBroken && DemoState::shared.demoTime() >= loopTo)
        loopBack();
    // Last of the time changes, because a jump or reload above may have given heldTime a new
    // value.
    if (paused)
        holdClockAt(heldTime);
    updateTitle(false);
}

void Rehearsal::endFrame() {
    // Worked out before pausePending is cleared. It covers the frame that starts a pause and a
    // frame redrawn during one; other paused frames leave the kept picture alone.
    const bool grab = pausePending || (paused && freshPicture);
    if (pausePending) {
        pausePending = false;
        paused = true;
        // Read here and not at the key press, so that the held time belongs to the picture just
        // finished.
        heldTime = DemoState::shared.demoTime();
        if (Music::musicLoaded && Music::musicSystem)
            Music::musicSystem->setPaused(Music::musicChannel, true);
        std::cout << "Rehearsal: pause at " << stampText(heldTime) << musicPositionText() << std::endl;
        updateTitle(true);
    }
    if (grab) {
        // SDL owns this surface, so it is not freed here.
        if (const SDL_Surface* surface = SDL_GetVideoSurface())
            still.grab(surface->w, surface->h);
    }
}

void Rehearsal::reachedStop() {
    // Without this, each further call while the show is held at its stop would log again and ask
    // for another pause.
    if (paused || pausePending)
        return;
    pausePending = true;
    std::cout << "Rehearsal: the show reached its stop at " << stampText(DemoState::shared.demoTime())
              << ", paused (Escape ends)" << std::endl;
}

void Rehearsal::jumpTo(uint32_t time) {
    if (showBroken)
        return;
    const auto began = std::chrono::steady_clock::now();
    if (!restartAt(time, true))
        return;
    std::cout << "Rehearsal: jump to " << describeTime(time)
              << (time == lastTime() ? ", " + lastTimeText() : "") << " (" << millisecondsSince(began)
              << " ms)" << std::endl;
    // The loop's end is outside its span: in a loop from 12000 to 20000 a jump to 12000 keeps it,
    // while one to 20000 ends it.
    if (looping && (time < loopFrom || time >= loopTo))
        endLoop("the jump left it");
}

void Rehearsal::toggleLoop() {
    if (looping) {
        endLoop("L pressed");
        return;
    }
    const uint32_t now = showTime();
    const int64_t stop = DemoState::shared.stopTime.totalMilliseconds;
    // With no positive stop the end is 0, and loopSpan then finds no span, since no checkpoint
    // lies below 0.
    const uint32_t end = stop > 0 ? static_cast<uint32_t>(std::min<int64_t>(stop, UINT32_MAX)) : 0;
    // loopFrom and loopTo are overwritten even when this fails; only `looping` says whether they
    // mean anything.
    if (!loopSpan(now, showCheckpoints(), end, loopFrom, loopTo)) {
        std::cout << "Rehearsal: no loop at " << stampText(now) << ": no span between checkpoints there"
                  << std::endl;
        return;
    }
    looping = true;
    std::cout << "Rehearsal: loop " << loopText() << std::endl;
    updateTitle(true);
}

void Rehearsal::endLoop(const std::string& why) {
    // Cleared before updateTitle, which takes its loop text from this flag.
    looping = false;
    std::cout << "Rehearsal: loop ended at " << stampText(showTime()) << " (" << why << ")" << std::endl;
    updateTitle(true);
}

// Restarts exactly at loopFrom: a frame that ran past the end, say at 20013 for an end of 20000,
// does not carry the 13 ms over. The quiet restart keeps each turn to one log line.
void Rehearsal::loopBack() {
    const auto began = std::chrono::steady_clock::now();
    if (restartAt(loopFrom, true))
        std::cout << "Rehearsal: loop back to " << describeTime(loopFrom) << musicPositionText() << " ("
                  << millisecondsSince(began) << " ms)" << std::endl;
}

std::string Rehearsal::loopText() const {
    return looping ? stampText(loopFrom) + " to " + stampText(loopTo) : std::string();
}

bool Rehearsal::restartAt(uint32_t time, bool quiet) {
    {
        // A jump writes its own line: the set-up lines were written by the load before it.
        std::optional<SetupLog::Mute> mute;
        // The mute lives only inside this block, so it also ends on the early return and the
        // callers' own lines are written.
        if (quiet)
            mute.emplace();
        if (!rebuild.restartAt(time, paused))
            return false;
    }
    // Reached only on success, so a failed restart keeps the old held time. While the show runs
    // this value is not read, and endFrame sets it anew before a pause.
    heldTime = time;
    freshPicture = true;
    updateTitle(true);
    return true;
}

void Rehearsal::reload(const std::string& cause) {
    // Taken before anything is torn down, so the show comes back to where it stood.
    const uint32_t time = showTime();
    const auto began = std::chrono::steady_clock::now();
    const std::string error = rebuild.checkAside();
    if (!error.empty()) {
        std::cout << "Rehearsal: reload failed (" << cause << "), the show goes on at " << describeTime(time)
                  << std::endl;
        std::cout << error << std::endl;
        return;
    }
    // Set before the teardown and cleared only when both steps succeed. While it is set, jumps,
    // loop turns and shader recompiles are skipped; a later reload that succeeds clears it.
    showBroken = true;
    std::string failure;
    // A reload is a new load: its set-up lines are written as a start-up writes them.
    if (rebuild.reloadAll(failure) && restartAt(time, false)) {
        showBroken = false;
        std::cout << "Rehearsal: reload at " << describeTime(time)
                  << ", reloaded script, definitions, shaders and resources (" << cause << ", "
                  << millisecondsSince(began) << " ms)" << std::endl;
        return;
    }
    std::cout << "Rehearsal: reload failed (" << cause << "), no show until the next good save" << std::endl;
    // Empty when reloadAll worked but the restart failed, which reports its own errors.
    if (!failure.empty())
        std::cout << failure << std::endl;
}

void Rehearsal::recompile(const FileWatch::ShaderEdit& edit) {
    Shader* running = CurrentPools::shaders ? CurrentPools::shaders->getShader(edit.name) : nullptr;
    // An edited shader that the running show has not loaded has nothing to replace.
    if (!running)
        return;
    const auto began = std::chrono::steady_clock::now();
    std::string error;
    std::unique_ptr<Shader> compiled = compileShaderPair(blockDirectory("shaders"), edit.pair, error);
    if (!compiled) {
        std::cout << "Rehearsal: shader '" << edit.name << "' does not compile (changed " << edit.files
                  << "), the last good program stays on screen" << std::endl;
        std::cout << error << std::endl;
        return;
    }
    // Into the same pool entry: every effect keeps its pointer and draws the new program.
    running->takeProgram(*compiled);
    std::cout << "Rehearsal: shader '" << edit.name << "' compiled again at " << stampText(showTime())
              << " (changed " << edit.files << ", " << millisecondsSince(began) << " ms)" << std::endl;
    // A held picture is drawn again with it.
    if (paused)
        freshPicture = true;
}

void Rehearsal::updateTitle(bool force) {
    title.update(DemoState::shared.currentTicks, showTime(), paused, loopText(), force);
}

void Rehearsal::frameTook(double ms) {
    overlay.recordFrame(DemoState::shared.currentTicks, ms);
}

OverlayFacts Rehearsal::overlayFacts() const {
    OverlayFacts facts;
    facts.time = showTime();
    facts.paused = paused;
    facts.bpm = showBpm();
    facts.checkpoints = showCheckpoints();
    facts.looping = looping;
    facts.loopFrom = loopFrom;
    facts.loopTo = loopTo;
    if (const ScreenSettings* screen = Screen::settings())
        facts.scale = screen->renderScale;
    if (const ActionPool* action = DemoState::shared.action) {
        // For the key "012_tunnel" the layer is 12 and the name "tunnel"; a key of four characters
        // or fewer is shown whole as the name.
        for (const auto& [key, effect] : action->entries()) {
            OverlayFacts::Running running;
            // Keys are the layer in three digits, "_" and the instance's name.
            running.layer = std::atoi(key.substr(0, 3).c_str());
            running.name = key.size() > 4 ? key.substr(4) : key;
            running.className = effect->params ? effect->params->get("class") : std::string();
            if (!effect->renderTarget)
                running.target = "screen";
            else if (CurrentPools::fbos)
                running.target = CurrentPools::fbos->nameOf(effect->renderTarget);
            // Covers both a missing framebuffer pool and a target without a name in it.
            if (running.target.empty())
                running.target = "a framebuffer";
            facts.running.push_back(std::move(running));
        }
    }
    return facts;
}

void Rehearsal::drawOverlay() {
    // Tested before overlayFacts, which copies names and checkpoints that a hidden overlay would
    // not use.
    if (!overlay.shown())
        return;
    const SDL_Surface* surface = SDL_GetVideoSurface();
    const ScreenSettings* screen = Screen::settings();
    if (!surface)
        return;
    // The time one frame may take: 50 frames a second give 20 ms. Without a positive rate, 60 a
    // second is assumed, about 16.7 ms.
    const double target =
        screen && screen->targetFrameRate > 0.0f ? 1000.0 / screen->targetFrameRate : 1000.0 / 60.0;
    overlay.draw(overlayFacts(), surface->w, surface->h, target);
}
