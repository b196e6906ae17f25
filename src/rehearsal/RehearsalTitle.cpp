/*
 * Composes the window caption from the demo time, scale, loop and note, and hands it to SDL only
 * when the text differs from the one last set. showNote merely stores a note; the next update that
 * gets past the interval check shows it. Both must take their ticks from the same clock, since
 * update subtracts one from the other.
 */
#include "rehearsal/RehearsalTitle.h"

#include <SDL/SDL.h>

#include "base/TextUtils.h"
#include "base/Timestamp.h"
#include "rehearsal/RehearsalKeys.h"
#include "stage/Screen.h"

namespace {
constexpr uint32_t kTitleEveryMs = 250;
constexpr uint32_t kNoteMs = 3000;
} // namespace

std::string stampText(int64_t ms) {
    return ms < 0 ? std::string("none") : Timestamp(static_cast<uint32_t>(ms)).text();
}

std::string describeTime(uint32_t time) {
    // `time` widens to int64_t and so never reads as "none"; only a negative checkpoint does.
    return stampText(time) + ", nearest checkpoint " + stampText(nearestCheckpoint(time, showCheckpoints()));
}

std::string RehearsalTitle::text(uint32_t time, bool paused, float scale, const std::string& loop,
                                 const std::string& note) {
    return "Showcore rehearsal " + describeTime(time) + (paused ? " (paused)" : "") + ", scale " +
           floatToString(scale) + (loop.empty() ? "" : ", loop " + loop) + (note.empty() ? "" : ": " + note);
}

void RehearsalTitle::showNote(const std::string& text, uint32_t ticks) {
    note = text;
    noteFrom = ticks;
}

void RehearsalTitle::update(uint32_t ticks, uint32_t time, bool paused, const std::string& loop, bool force) {
    // Unsigned subtraction keeps the interval right when the tick counter wraps.
    if (!force && !shown.empty() && ticks - lastTicks < kTitleEveryMs)
        return;
    lastTicks = ticks;
    // A note set at tick 1000 still shows at 3999 and is cleared by an update at 4000.
    if (!note.empty() && ticks - noteFrom >= kNoteMs)
        note.clear();
    const ScreenSettings* screen = Screen::settings();
    std::string title = text(time, paused, screen ? screen->renderScale : 1.0f, loop, note);
    if (title != shown) {
        shown = std::move(title);
        SDL_WM_SetCaption(shown.c_str(), nullptr);
    }
}
