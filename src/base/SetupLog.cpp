#include "base/SetupLog.h"

#include <iostream>

namespace {

int muteDepth = 0;

// A stream without a buffer: everything written to it is dropped.
std::ostream& dropped() {
    static std::ostream stream(nullptr);
    return stream;
}

} // namespace

namespace SetupLog {

std::ostream& out() {
    return muteDepth > 0 ? dropped() : std::cout;
}

bool muted() {
    return muteDepth > 0;
}

Mute::Mute() {
    ++muteDepth;
}

Mute::~Mute() {
    if (muteDepth > 0)
        --muteDepth;
}

void reset() {
    muteDepth = 0;
}

} // namespace SetupLog
