#pragma once
// Messages that would come again every frame (a missing uniform, a path sampled past its end, a
// bind-stack error): the first time the line is written, after that it is only counted, and the
// shutdown report says how often each came again.
#include <cstdint>
#include <string>

namespace RepeatedLog {

// Writes `text` and a line end the first time it comes; later only counts it. True when written.
bool write(const std::string& text);
// One line per message that came again, with how often, under a heading; "" when none did.
std::string summary();
// Forgets every message (a new run, a test).
void reset();

} // namespace RepeatedLog
