#pragma once
// The lines that tell how a show is set up ("Creating instance of FadeEffect", "Buffer size = ...",
// the loading phases' headings): written while a show loads, held back while a rehearsal builds the
// show again for a jump or a reload, so that each of those writes one line of its own. Problems
// (errors, warnings) never go through here: they always reach the log.
//
// Usage: SetupLog::out() << "Creating instance of " << name << std::endl;
// and, around a rebuild, a SetupLog::Mute on the stack.
#include <ostream>

namespace SetupLog {

// The log (standard output), or a stream that drops everything while muted.
std::ostream& out();
bool muted();

// Mutes the set-up lines while it lives; nested ones keep them muted until the outermost ends.
class Mute {
public:
    Mute();
    ~Mute();
    Mute(const Mute&) = delete;
    Mute& operator=(const Mute&) = delete;
};

// Unmuted again (a new run, a test).
void reset();

} // namespace SetupLog
