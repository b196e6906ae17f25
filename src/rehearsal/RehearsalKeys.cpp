/*
 * Maps SDL keys to the mode's actions and works out where a jump or a loop lands. One table feeds
 * both the key lookup and the help text. Times are unsigned milliseconds, while targets are signed
 * 64-bit so that -1 can mean none and 0 stays a valid time. Only showCheckpoints reads the running
 * show.
 */
#include "rehearsal/RehearsalKeys.h"

#include <SDL/SDL.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "runtime/DemoState.h"
#include "runtime/Timeline.h"
#include "script/Tempo.h"

namespace {

// The help texts below spell this out as "5 s", so the two must change together.
constexpr uint32_t kStepMs = 5000;

// One row per key: what it is to SDL, to the mode and to the reader of --help.
struct KeyRow {
    int sdlSymbol;
    RehearsalKey key;
    const char* name;
    const char* action;
};

// The help lists the rows in this order. A new RehearsalKey needs a row here, or no key press can
// produce it.
const KeyRow kKeys[] = {
    {SDLK_SPACE, RehearsalKey::Pause, "Space", "pause and resume"},
    {SDLK_LEFT, RehearsalKey::Back, "Left", "5 s back (with Shift one bar, from bpm)"},
    {SDLK_RIGHT, RehearsalKey::Forward, "Right", "5 s forward, at most to the stop (with Shift one bar)"},
    {SDLK_PAGEUP, RehearsalKey::PreviousCheckpoint, "Page Up", "the previous checkpoint"},
    {SDLK_PAGEDOWN, RehearsalKey::NextCheckpoint, "Page Down", "the next checkpoint"},
    {SDLK_HOME, RehearsalKey::Start, "Home", "the start"},
    {SDLK_r, RehearsalKey::Reload, "R", "reload (also when a file of the show changes on disk)"},
    {SDLK_TAB, RehearsalKey::Overlay, "Tab", "show or hide the overlay"},
    {SDLK_l, RehearsalKey::Loop, "L", "loop the checkpoint span the show is in; L again ends the loop"},
};

} // namespace

bool rehearsalKeyOf(int sdlSymbol, RehearsalKey& key) {
    for (const KeyRow& row : kKeys)
        if (row.sdlSymbol == sdlSymbol) {
            key = row.key;
            return true;
        }
    return false;
}

std::vector<std::pair<std::string, std::string>> rehearsalKeyHelp() {
    std::vector<std::pair<std::string, std::string>> rows;
    for (const KeyRow& row : kKeys)
        rows.emplace_back(row.name, row.action);
    // The main loop's own key, as in a plain run.
    rows.emplace_back("Escape", "end the session");
    return rows;
}

int64_t jumpTarget(RehearsalKey key, bool shift, uint32_t now, uint32_t bar,
                   const std::vector<uint32_t>& checkpoints, uint32_t stop) {
    const uint32_t step = shift ? bar : kStepMs;
    switch (key) {
    case RehearsalKey::Back:
        // The comparison keeps the unsigned subtraction from wrapping: 3000 less 5000 gives 0.
        return now > step ? now - step : 0;
    case RehearsalKey::Forward:
        // Past the stop the show would only pause again, beyond the end of its music.
        return now < stop ? std::min<int64_t>(static_cast<int64_t>(now) + step, stop) : -1;
    case RehearsalKey::Start:
        return 0;
    case RehearsalKey::PreviousCheckpoint:
        // Strictly before `now`: at 12040 this finds a checkpoint at 12000, but at exactly 12000
        // it finds the one before.
        for (auto it = checkpoints.rbegin(); it != checkpoints.rend(); ++it)
            if (*it < now)
                return *it;
        return -1;
    case RehearsalKey::NextCheckpoint:
        // Only the first later checkpoint matters; if it lies past the stop, so do the rest.
        for (uint32_t c : checkpoints)
            if (c > now)
                return c <= stop ? static_cast<int64_t>(c) : -1;
        return -1;
    default:
        return -1;
    }
}

bool loopSpan(uint32_t now, const std::vector<uint32_t>& checkpoints, uint32_t end, uint32_t& from,
              uint32_t& to) {
    from = 0;
    to = end;
    // With checkpoints 5000, 12000 and 20000, now 13000 and end 18000, the span is 12000 to 18000,
    // because 20000 lies past the end.
    for (uint32_t c : checkpoints) {
        if (c <= now)
            from = c;
        else if (c < to) {
            to = c;
            break;
        }
    }
    return to > from;
}

int64_t nearestCheckpoint(uint32_t time, const std::vector<uint32_t>& checkpoints) {
    int64_t best = -1;
    for (uint32_t c : checkpoints) {
        const int64_t distance = std::llabs(static_cast<int64_t>(c) - time);
        // The strict comparison keeps the earlier checkpoint on a tie: 10000 between 8000 and
        // 12000 gives 8000.
        if (best < 0 || distance < std::llabs(best - static_cast<int64_t>(time)))
            best = c;
    }
    return best;
}

uint32_t barLength(const std::string& bpm) {
    const double beats = Tempo::beatsPerMinute(bpm);
    if (beats <= 0.0)
        return 1000;
    // At 120 beats a minute a bar is 2000 ms; at 130 it is 1846.15, rounded to 1846.
    return static_cast<uint32_t>(std::lround(4.0 * 60000.0 / beats));
}

std::vector<uint32_t> showCheckpoints() {
    const Timeline* timeline = DemoState::shared.timeline;
    return timeline ? timeline->checkpointTimes() : std::vector<uint32_t>();
}
