#include "base/RepeatedLog.h"

#include <iostream>
#include <map>

namespace {

// Beyond this many different messages the log is not helped by more of them: they are counted.
constexpr size_t maxMessages = 1000;

struct Seen {
    std::map<std::string, uint64_t> repeats; // message -> times it came again
    uint64_t unlisted = 0;                   // messages past the bound, counted only
};

Seen& seen() {
    static Seen state;
    return state;
}

} // namespace

namespace RepeatedLog {

bool write(const std::string& text) {
    Seen& state = seen();
    auto found = state.repeats.find(text);
    if (found != state.repeats.end()) {
        ++found->second;
        return false;
    }
    if (state.repeats.size() >= maxMessages) {
        ++state.unlisted;
        return false;
    }
    state.repeats.emplace(text, 0);
    std::cout << text << std::endl;
    return true;
}

std::string summary() {
    const Seen& state = seen();
    std::string out;
    for (const auto& [text, count] : state.repeats) {
        if (count == 0)
            continue;
        // The first line of a message names it; a report of several lines is shown by it.
        const std::string firstLine = text.substr(0, text.find('\n'));
        out += "  " + std::to_string(count) + " more times: " + firstLine + "\n";
    }
    if (state.unlisted > 0)
        out += "  " + std::to_string(state.unlisted) + " times: further messages of this kind, not shown\n";
    return out.empty() ? out : "Messages written once and then counted:\n" + out;
}

void reset() {
    seen() = Seen();
}

} // namespace RepeatedLog
