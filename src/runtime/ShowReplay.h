#pragma once
// A start position rebuilds what was running: the show is played from demo time 0 up to the start
// position without drawing, at the steps of a capture at 60 frames/s, so that every effect holds
// what it would hold had the show been played from the start.
#include <cstdint>
#include <functional>

class Timeline;
class ActionPool;

namespace ShowReplay {

// Plays the frames at 0, 1000/60, 2000/60, ... ms (whole ms, as a capture at 60 frames/s has
// them) below `target`: at each, `atFrame` (may be empty: the music is put at that time), the
// timeline fires what fell due and every running effect advances. Then the events up to and
// including `target` fire and the clock reads `target`, ready for the frame drawn there. The
// timeline is replayed from its first event. Returns the number of frames stepped.
uint32_t replayTo(Timeline& timeline, ActionPool& action, uint32_t target,
                  const std::function<void(uint32_t)>& atFrame);

} // namespace ShowReplay
