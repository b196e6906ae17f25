#pragma once
// The "sound" block's bpm: what the timeline picture's grid, the rehearsal's bar keys and the
// overlay's bar.beat count in. No entry, or 0 (the definition file's default), means the show
// gives none. A text that is no number, or a tempo outside 1 to 1000 beats per minute, makes no
// sense: the loader warns about it once and everything treats it as none.
#include <string>

namespace Tempo {

constexpr double lowest = 1.0;
constexpr double highest = 1000.0;

// The beats per minute of a bpm text; 0 for none and for one that makes no sense.
double beatsPerMinute(const std::string& text);
// Why a bpm text makes no sense ("bpm 'fast' is not a number from 1 to 1000"), empty when it is a
// tempo or none.
std::string problem(const std::string& text);

} // namespace Tempo
