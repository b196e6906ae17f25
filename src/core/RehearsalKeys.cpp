/*
 * Holds the arithmetic behind the rehearsal keys: from SDL symbol to key, from key and time to a
 * jump target, from checkpoints to a loop, and from a bpm text to a bar length. Apart from
 * showCheckpoints, which reads the shared timeline, the results depend on the arguments alone.
 * Checkpoint lists must be ascending, since the searches stop at the first match.
 */
#include "core/RehearsalKeys.h"

#include <SDL/SDL.h>

#include <cmath>
#include <cstdlib>
#include <map>

#include "runtime/DemoState.h"
#include "runtime/Timeline.h"

namespace {
constexpr uint32_t kStepMs = 5000;
} // namespace

bool rehearsalKeyOf(int sdlSymbol, RehearsalKey& key) {
    static const std::map<int, RehearsalKey> keys = {
        {SDLK_SPACE, RehearsalKey::Pause},
        {SDLK_LEFT, RehearsalKey::Back},
        {SDLK_RIGHT, RehearsalKey::Forward},
        {SDLK_PAGEUP, RehearsalKey::PreviousCheckpoint},
        {SDLK_PAGEDOWN, RehearsalKey::NextCheckpoint},
        {SDLK_HOME, RehearsalKey::Start},
        {SDLK_r, RehearsalKey::Reload},
        {SDLK_l, RehearsalKey::Loop},
        {SDLK_TAB, RehearsalKey::Overlay},
    };
    const auto it = keys.find(sdlSymbol);
    if (it == keys.end())
        return false;
    key = it->second;
    return true;
}

int64_t jumpTarget(RehearsalKey key, bool shift, uint32_t now, uint32_t bar,
                   const std::vector<uint32_t>& checkpoints) {
    const uint32_t step = shift ? bar : kStepMs;
    switch (key) {
    case RehearsalKey::Back:
        // Compared before subtracting because the times are unsigned: 3000 with a step of 5000
        // gives 0 instead of wrapping round.
        return now > step ? now - step : 0;
    case RehearsalKey::Forward:
        return static_cast<int64_t>(now) + step;
    case RehearsalKey::Start:
        return 0;
    case RehearsalKey::PreviousCheckpoint:
        // Strictly earlier, so standing exactly on a checkpoint goes to the one before it.
        for (auto it = checkpoints.rbegin(); it != checkpoints.rend(); ++it)
            if (*it < now)
                return *it;
        return -1;
    case RehearsalKey::NextCheckpoint:
        for (uint32_t c : checkpoints)
            if (c > now)
                return c;
        return -1;
    default:
        return -1;
    }
}

// With checkpoints 1000, 5000 and 9000 and an end of 8000, a time of 6000 gives 5000 to 8000. At
// 9500 the start would be 9000, past the end, and the result is false.
bool loopSpan(uint32_t now, const std::vector<uint32_t>& checkpoints, uint32_t end, uint32_t& from,
              uint32_t& to) {
    from = 0;
    to = end;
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
        if (best < 0 || distance < std::llabs(best - static_cast<int64_t>(time)))
            best = c;
    }
    return best;
}

uint32_t barLength(const std::string& bpm) {
    const float beats = std::strtof(bpm.c_str(), nullptr);
    // Written as a negation so that NaN is caught as well. A bpm of 120 gets past it and gives
    // 2000 ms.
    if (!(beats > 0.0f) || !std::isfinite(beats))
        return 1000;
    return static_cast<uint32_t>(std::lround(4.0 * 60000.0 / beats));
}

std::vector<uint32_t> showCheckpoints() {
    const Timeline* timeline = DemoState::shared.timeline;
    return timeline ? timeline->checkpointTimes() : std::vector<uint32_t>();
}
