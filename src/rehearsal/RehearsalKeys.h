#pragma once
// The keys of the rehearsal mode and where they send the demo time, apart from SDL's numbering and
// from the running show, so that the arithmetic can be tested alone.
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

enum class RehearsalKey {
    Pause,
    Back,
    Forward,
    PreviousCheckpoint,
    NextCheckpoint,
    Start,
    Reload,
    Loop,
    Overlay
};

// The key of the mode that an SDL key symbol stands for; false for every other key.
bool rehearsalKeyOf(int sdlSymbol, RehearsalKey& key);
// Every key of the mode, Escape last, as a key name and what it does (for --help).
std::vector<std::pair<std::string, std::string>> rehearsalKeyHelp();

// Where a key sends the demo time: the target of a jump, or none (-1) when the key does not jump
// or there is nowhere to go. `bar` is the step with Shift; `checkpoints` are ascending; `stop` is
// the latest time a jump reaches (a step forward stops there, a checkpoint after it is none).
int64_t jumpTarget(RehearsalKey key, bool shift, uint32_t now, uint32_t bar,
                   const std::vector<uint32_t>& checkpoints, uint32_t stop);
// The span a loop started at `now` repeats: from the last checkpoint at or before it (the start
// without one) to the first after it (`end` without one). False when that span is empty.
bool loopSpan(uint32_t now, const std::vector<uint32_t>& checkpoints, uint32_t end, uint32_t& from,
              uint32_t& to);
// The checkpoint closest to `time` (the earlier one on a tie), or -1 when there is none.
int64_t nearestCheckpoint(uint32_t time, const std::vector<uint32_t>& checkpoints);
// One bar in ms for a "bpm" text of the "sound" block (4 beats); 1000 ms when it gives none.
uint32_t barLength(const std::string& bpm);
// The checkpoints of the running show, ascending; none without a timeline.
std::vector<uint32_t> showCheckpoints();
