#pragma once
// The rehearsal window's title, "Showcore rehearsal 00:12:000, nearest checkpoint 00:12:000, scale
// 0.85, loop 00:12:000 to 00:20:000" (the loop while one runs, and a note for a moment after a key
// found nowhere to go), and the same description of a demo time for
// the rehearsal's log lines.
#include <cstdint>
#include <string>

// A demo time as mm:ss:mmm, or "none" for a negative one.
std::string stampText(int64_t ms);
// A demo time and the show's checkpoint nearest to it.
std::string describeTime(uint32_t time);

class RehearsalTitle {
public:
    // Sets the title for the show standing at `time`, drawn at the screen's present scale; at most
    // every 250 ms of `ticks` unless forced, and only when its text changed.
    void update(uint32_t ticks, uint32_t time, bool paused, const std::string& loop, bool force);
    // A short note ("no checkpoint after 00:20:000") at the title's end for the next 3 s of `ticks`.
    void showNote(const std::string& text, uint32_t ticks);
    // The text of the title; `loop` is "" or the loop's span, "00:12:000 to 00:20:000".
    static std::string text(uint32_t time, bool paused, float scale, const std::string& loop = "",
                            const std::string& note = "");

private:
    uint32_t lastTicks = 0;
    std::string shown;
    std::string note;
    uint32_t noteFrom = 0;
};
