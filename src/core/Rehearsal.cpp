/*
 * Runs the rehearsal controls mostly as requests: a key sets a flag or a jump target, beginFrame
 * carries out reloads and jumps before drawing, and endFrame carries out a pause once the picture
 * is finished. Resuming is the exception and happens at once. While paused, heldTime is the show's
 * time and beginFrame puts the clock back to it every frame. A jump or reload then lets one fresh
 * picture through, which endFrame grabs as the new still.
 */
#include "core/Rehearsal.h"

#include <SDL/SDL.h>

#include <chrono>
#include <iostream>
#include <utility>

#include "core/Music.h"
#include "core/VRLShowcore.h"
#include "runtime/DemoState.h"
#include "script/ParameterGroup.h"

namespace {

// Milliseconds since `start`, for the log lines that a benchmark reads.
long long millisecondsSince(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start)
        .count();
}

} // namespace

Rehearsal::Rehearsal(ResourceLoader& loader, std::string scriptPath)
    : rebuild(loader, scriptPath), files(std::move(scriptPath)) {}

Rehearsal::~Rehearsal() = default;

uint32_t Rehearsal::showTime() const {
    return paused ? heldTime : VRLShowcore::demoTime();
}

std::string Rehearsal::musicPositionText() const {
    // Where the music stands, so that a log shows it held still while paused.
    uint64_t position = 0;
    // The tests run left to right, so getPosition is not reached with a null music system. Without
    // a position the text is empty, and callers can append it unconditionally.
    if (!Music::musicLoaded || !Music::musicSystem ||
        Music::musicSystem->getPosition(Music::musicChannel, position, audio::TimeUnit::Milliseconds) !=
            audio::Result::Ok)
        return std::string();
    return ", music at " + stampText(static_cast<uint32_t>(position));
}

bool Rehearsal::onSdlKey(int symbol, int modifiers) {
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
        reloadPending = true;
        return true;
    default: {
        const ParameterGroupSet* system = DemoState::shared.parameters;
        const ParameterGroup* sound = system ? system->get("sound") : nullptr;
        const uint32_t bar = barLength(sound ? sound->get("bpm") : std::string());
        // showTime() is heldTime during a pause, so jumps made while paused count from the held
        // picture. A key without a target gives -1 and leaves a jump already waiting in place.
        const int64_t target = jumpTarget(key, shift, showTime(), bar, showCheckpoints());
        if (target >= 0)
            pendingJump = target;
        return true;
    }
    }
}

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

// Reloads come before the jump, so that the jump lands in the rebuilt show. The clock is held last
// because a restart may have changed heldTime.
void Rehearsal::beginFrame() {
    freshPicture = false;
    const std::string changed = files.changes(VRLShowcore::currentTicks);
    if (!changed.empty())
        reload("changed " + changed);
    if (reloadPending) {
        reloadPending = false;
        reload("R pressed");
    }
    if (pendingJump >= 0) {
        jumpTo(static_cast<uint32_t>(pendingJump));
        pendingJump = -1;
    }
    if (paused)
        holdClockAt(heldTime);
    updateTitle(false);
}

void Rehearsal::endFrame() {
    // Worked out before pausePending is cleared below. A pause that merely continues grabs
    // nothing, as its still is already the right picture.
    const bool grab = pausePending || (paused && freshPicture);
    if (pausePending) {
        pausePending = false;
        paused = true;
        heldTime = VRLShowcore::demoTime();
        if (Music::musicLoaded && Music::musicSystem)
            Music::musicSystem->setPaused(Music::musicChannel, true);
        std::cout << "Rehearsal: pause at " << stampText(heldTime) << musicPositionText() << std::endl;
        updateTitle(true);
    }
    if (grab) {
        if (const SDL_Surface* surface = SDL_GetVideoSurface())
            still.grab(surface->w, surface->h);
    }
}

void Rehearsal::reachedStop() {
    // A stop reported again while the pause is waiting or in force must not log or pause twice.
    if (paused || pausePending)
        return;
    pausePending = true;
    std::cout << "Rehearsal: the show reached its stop at " << stampText(VRLShowcore::demoTime())
              << ", paused (Escape ends)" << std::endl;
}

void Rehearsal::jumpTo(uint32_t time) {
    // After a failed rebuild there is no whole show to move within, so the jump is dropped.
    if (showBroken)
        return;
    const auto began = std::chrono::steady_clock::now();
    if (restartAt(time))
        std::cout << "Rehearsal: jump to " << describeTime(time) << " (" << millisecondsSince(began) << " ms)"
                  << std::endl;
}

bool Rehearsal::restartAt(uint32_t time) {
    if (!rebuild.restartAt(time, paused))
        return false;
    // Changed only after the rebuild succeeded; a failed restart leaves the held time as it was.
    heldTime = time;
    freshPicture = true;
    updateTitle(true);
    return true;
}

void Rehearsal::reload(const std::string& cause) {
    // The time is read before the rebuild touches the show, so that the reloaded one resumes at
    // the same place. An error from checkAside() returns before reloadAll(), and the running show
    // carries on.
    const uint32_t time = showTime();
    const auto began = std::chrono::steady_clock::now();
    const std::string error = rebuild.checkAside();
    if (!error.empty()) {
        std::cout << "Rehearsal: reload failed (" << cause << "), the show goes on at " << describeTime(time)
                  << std::endl;
        std::cout << error << std::endl;
        return;
    }
    // Set before the old show is replaced and cleared only when both the reload and the restart
    // succeed, which keeps jumpTo out in between and after a failure.
    showBroken = true;
    std::string failure;
    if (rebuild.reloadAll(failure) && restartAt(time)) {
        showBroken = false;
        std::cout << "Rehearsal: reload at " << describeTime(time)
                  << ", reloaded script, definitions, shaders and resources (" << cause << ", "
                  << millisecondsSince(began) << " ms)" << std::endl;
        return;
    }
    std::cout << "Rehearsal: reload failed (" << cause << "), no show until the next good save" << std::endl;
    if (!failure.empty())
        std::cout << failure << std::endl;
}

void Rehearsal::updateTitle(bool force) {
    title.update(VRLShowcore::currentTicks, showTime(), paused, force);
}
