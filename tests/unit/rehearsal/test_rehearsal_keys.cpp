// Where the rehearsal keys send the demo time, the checkpoint a time is closest to, and the bar.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "rehearsal/RehearsalKeys.h"

namespace {

const std::vector<uint32_t> kCheckpoints = {0, 32000, 64000, 96000};
// Later than every checkpoint, unless a case sets its own.
constexpr uint32_t kStop = 180000;

struct Jump {
    RehearsalKey key;
    bool shift;
    uint32_t now;
    int64_t target; // -1: no jump
    uint32_t stop = kStop;
};

TEST(RehearsalKeys, JumpTargets) {
    const Jump cases[] = {
        {RehearsalKey::Forward, false, 10000, 15000},
        {RehearsalKey::Back, false, 10000, 5000},
        {RehearsalKey::Back, false, 3000, 0}, // never before the start
        {RehearsalKey::Forward, true, 10000, 12000},
        {RehearsalKey::Back, true, 10000, 8000},
        {RehearsalKey::Start, false, 70000, 0},
        {RehearsalKey::NextCheckpoint, false, 40000, 64000},
        {RehearsalKey::NextCheckpoint, false, 32000, 64000}, // standing on one goes on to the next
        {RehearsalKey::NextCheckpoint, false, 96000, -1},
        {RehearsalKey::PreviousCheckpoint, false, 40000, 32000},
        {RehearsalKey::PreviousCheckpoint, false, 32000, 0},
        {RehearsalKey::PreviousCheckpoint, false, 0, -1},
        {RehearsalKey::Pause, false, 40000, -1},
        {RehearsalKey::Reload, false, 40000, -1},
        {RehearsalKey::Loop, false, 40000, -1},
        {RehearsalKey::Overlay, false, 40000, -1},
        // Forward goes at most to the stop, and nowhere from it or past it.
        {RehearsalKey::Forward, false, 17000, 20000, 20000},
        {RehearsalKey::Forward, true, 19000, 20000, 20000},
        {RehearsalKey::Forward, false, 15000, 20000, 20000},
        {RehearsalKey::Forward, false, 20000, -1, 20000},
        {RehearsalKey::Forward, true, 20001, -1, 20000},
        {RehearsalKey::Back, false, 20001, 15001, 20000},
        // A checkpoint after the stop is never reached.
        {RehearsalKey::NextCheckpoint, false, 40000, -1, 50000},
        {RehearsalKey::NextCheckpoint, false, 40000, 64000, 64000},
    };
    for (const Jump& c : cases)
        EXPECT_EQ(jumpTarget(c.key, c.shift, c.now, 2000, kCheckpoints, c.stop), c.target)
            << "key " << static_cast<int>(c.key) << " shift " << c.shift << " at " << c.now;
}

TEST(RehearsalKeys, CheckpointJumpsWithoutCheckpointsGoNowhere) {
    EXPECT_EQ(jumpTarget(RehearsalKey::NextCheckpoint, false, 5000, 1000, {}, kStop), -1);
    EXPECT_EQ(jumpTarget(RehearsalKey::PreviousCheckpoint, false, 5000, 1000, {}, kStop), -1);
}

TEST(RehearsalKeys, LoopSpans) {
    struct Case {
        uint32_t now;
        std::vector<uint32_t> checkpoints;
        uint32_t end;
        bool loops;
        uint32_t from;
        uint32_t to;
    };
    const Case cases[] = {
        {40000, kCheckpoints, 200000, true, 32000, 64000},
        {32000, kCheckpoints, 200000, true, 32000, 64000}, // standing on one loops from it
        {63999, kCheckpoints, 200000, true, 32000, 64000},
        {100000, kCheckpoints, 200000, true, 96000, 200000}, // after the last: up to the end
        {5000, {10000, 20000}, 200000, true, 0, 10000},      // before the first: from the start
        {5000, {}, 30000, true, 0, 30000},
        {40000, kCheckpoints, 50000, true, 32000, 50000}, // the end comes before the next one
        {40000, {}, 30000, true, 0, 30000},               // held past the end: the span just played
        {40000, {35000}, 30000, false, 0, 0},             // a checkpoint after the end: no span
    };
    for (const Case& c : cases) {
        uint32_t from = 1, to = 1;
        EXPECT_EQ(loopSpan(c.now, c.checkpoints, c.end, from, to), c.loops) << c.now;
        if (c.loops) {
            EXPECT_EQ(from, c.from) << c.now;
            EXPECT_EQ(to, c.to) << c.now;
        }
    }
}

// Every key the mode takes has a line in the help, and Escape ends it.
TEST(RehearsalKeys, HelpNamesEveryKey) {
    const auto help = rehearsalKeyHelp();
    auto named = [&](const std::string& name) {
        for (const auto& [key, action] : help)
            if (key == name && !action.empty())
                return true;
        return false;
    };
    for (const char* name :
         {"Space", "Left", "Right", "Page Up", "Page Down", "Home", "R", "Tab", "L", "Escape"})
        EXPECT_TRUE(named(name)) << name;
    // As many rows as keys the mode maps, and Escape.
    int mapped = 0;
    RehearsalKey key;
    for (int symbol = 0; symbol < 512; ++symbol)
        mapped += rehearsalKeyOf(symbol, key);
    EXPECT_EQ(static_cast<int>(help.size()), mapped + 1);
}

TEST(RehearsalKeys, NearestCheckpoint) {
    EXPECT_EQ(nearestCheckpoint(40000, kCheckpoints), 32000);
    EXPECT_EQ(nearestCheckpoint(50000, kCheckpoints), 64000);
    EXPECT_EQ(nearestCheckpoint(48000, kCheckpoints), 32000); // a tie goes to the earlier one
    EXPECT_EQ(nearestCheckpoint(500000, kCheckpoints), 96000);
    EXPECT_EQ(nearestCheckpoint(1000, {}), -1);
}

TEST(RehearsalKeys, BarFromBpm) {
    EXPECT_EQ(barLength("120.0"), 2000u);
    EXPECT_EQ(barLength("90.0"), 2667u);
    EXPECT_EQ(barLength("0.0"), 1000u); // the definition's default: none given
    EXPECT_EQ(barLength(""), 1000u);
    EXPECT_EQ(barLength("-60.0"), 1000u);
    // A tempo that makes no sense is none: no bar of 0 ms that Shift+Right would never leave.
    EXPECT_EQ(barLength("1e9"), 1000u);
    EXPECT_EQ(barLength("120 bpm"), 1000u);
}

} // namespace
