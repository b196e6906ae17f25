// The rehearsal window's title: the demo time, the nearest checkpoint (none without a timeline),
// whether the show is paused, the scale it is drawn at and the loop.
#include <gtest/gtest.h>

#include "app/ProgramState.h"
#include "rehearsal/RehearsalTitle.h"

TEST(RehearsalTitle, ShowsTheTimeAndTheScale) {
    resetProgramState();
    struct Case {
        uint32_t time;
        bool paused;
        float scale;
        const char* loop;
        const char* title;
        const char* note = "";
    };
    const Case cases[] = {
        {12000, false, 1.0f, "", "Showcore rehearsal 00:12:000, nearest checkpoint none, scale 1"},
        {61500, true, 0.85f, "",
         "Showcore rehearsal 01:01:500, nearest checkpoint none (paused), scale 0.85"},
        {0, false, 0.5f, "", "Showcore rehearsal 00:00:000, nearest checkpoint none, scale 0.5"},
        {3000, false, 1.0f, "00:01:000 to 00:04:000",
         "Showcore rehearsal 00:03:000, nearest checkpoint none, scale 1, loop 00:01:000 to 00:04:000"},
        {20000, true, 1.0f, "",
         "Showcore rehearsal 00:20:000, nearest checkpoint none (paused), scale 1: no checkpoint after "
         "00:20:000",
         "no checkpoint after 00:20:000"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(RehearsalTitle::text(c.time, c.paused, c.scale, c.loop, c.note), c.title);
}
