/*
 * Drives the timeline directly and checks which events fire, in what order and on which update. A
 * typical test adds events under their times, calls init to list them in firing order and reset
 * the play state, then calls update with a time in milliseconds and reads the labels collected so
 * far. Most tests use events that only record themselves; the last one puts real start, stop and
 * modify events on real pools, reached through DemoState::shared, and lets the demo clock supply
 * the time.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "app/ProgramState.h"
#include "runtime/ActionPool.h"
#include "runtime/CurrentPools.h"
#include "runtime/DataEffectPool.h"
#include "runtime/DemoState.h"
#include "runtime/Timeline.h"
#include "show/VRLShowcore.h"
#include "support/RuntimeTestSupport.h"

namespace {

class TimelineTest : public ::testing::Test {
protected:
    void TearDown() override {
        // The replay test leaves plain pointers to these objects in DemoState::shared, so the
        // program state is reset while they still exist.
        resetProgramState();
        CoutCapture quiet; // disposal lines
        // The timeline goes before the registry, because its events may point at effects that the
        // registry's pool owns.
        timeline.reset();
        action.reset();
        registry.reset();
    }

    // Adds a recording event under its time, as the parser does from the event's timestamp.
    void addAt(const std::string& time, const std::string& label) {
        auto event = std::make_unique<RecordingEvent>(label, &fired, &destroyed);
        auto stamp = std::make_unique<Timestamp>(time);
        // The time is read before stamp is given away on the next line; "00:05:000" becomes 5000.
        uint32_t ms = static_cast<uint32_t>(stamp->totalMilliseconds);
        event->setTime(std::move(stamp));
        timeline->addEvent(ms, std::move(event));
    }

    // Events write to both fields through pointers, the counter even while they are being
    // destroyed. Members die in reverse order, so these two must stay declared above the timeline.
    std::vector<std::string> fired;
    int destroyed = 0;
    std::unique_ptr<Timeline> timeline = std::make_unique<Timeline>();
    std::unique_ptr<DataPoolRegistry> registry;
    std::unique_ptr<ActionPool> action;
};

TEST_F(TimelineTest, EqualTimesFireInTheOrderAddedWithinOneUpdate) {
    addAt("00:05:000", "start");
    addAt("00:05:000", "modify");
    addAt("00:04:000", "early");
    addAt("00:05:000", "stop");
    timeline->init();
    // Events at one time do not replace each other: three share 5000 and all four are listed.
    ASSERT_EQ(timeline->firingOrder().size(), 4u);
    timeline->update(5000);
    // "early" was added third, but 4000 sorts before 5000; the other three keep the order in which
    // they were added.
    EXPECT_EQ(fired, (std::vector<std::string>{"early", "start", "modify", "stop"}));
}

TEST_F(TimelineTest, EventFiresInTheFirstFrameAtOrPastItsTimeAndOnlyOnce) {
    addAt("00:05:000", "e5000");
    addAt("00:06:000", "e6000");
    timeline->init();
    timeline->update(4990);
    EXPECT_TRUE(fired.empty());
    // Frames rarely land on an event's time: 4990 is 10 ms short of 5000, and 5020 is the first
    // update past it.
    timeline->update(5020);
    EXPECT_EQ(fired, std::vector<std::string>{"e5000"});
    timeline->update(5500);
    timeline->update(5999);
    EXPECT_EQ(fired, std::vector<std::string>{"e5000"});
    timeline->update(6000); // exactly at the current time fires now
    EXPECT_EQ(fired, (std::vector<std::string>{"e5000", "e6000"}));
    // nextEvent is an index into the firing order, so 2 means that both events are behind it.
    EXPECT_EQ(timeline->nextEvent, 2u);
}

TEST_F(TimelineTest, OneLongFrameFiresEverythingThatFellDueInOrder) {
    addAt("00:01:000", "a");
    addAt("00:02:000", "b");
    addAt("00:03:000", "c");
    addAt("00:09:000", "late");
    timeline->init();
    // One jump to 3500 passes 1000, 2000 and 3000; the event at 9000 has to wait.
    timeline->update(3500);
    EXPECT_EQ(fired, (std::vector<std::string>{"a", "b", "c"}));
    EXPECT_EQ(timeline->lastTime, 3500u);
}

TEST_F(TimelineTest, AfterTheLastEventUpdateReturnsAtOnce) {
    addAt("00:01:000", "only");
    timeline->init();
    timeline->update(1000);
    timeline->update(2000);
    EXPECT_EQ(fired.size(), 1u);
    // Nothing left: not even the time of the update is taken.
    EXPECT_EQ(timeline->lastTime, 1000u);
}

TEST_F(TimelineTest, HaltedTimelineFiresNothing) {
    addAt("00:00:000", "zero");
    timeline->init();
    timeline->halted = true;
    // The time is far past the event at 0, yet a halted update must not skip it either: the later
    // update at 100 still fires it.
    timeline->update(100000);
    EXPECT_TRUE(fired.empty());
    timeline->halted = false;
    timeline->update(100);
    EXPECT_EQ(fired, std::vector<std::string>{"zero"});
}

TEST_F(TimelineTest, UpdateReadsTheDemoClock) {
    addAt("00:10:400", "a");
    addAt("00:10:600", "b");
    timeline->init();
    DemoState::shared.startOffset = 10000;
    DemoState::shared.startTicks = 3000;
    DemoState::shared.currentTicks = 3500; // demo time 10500
    // Without an argument the time is startOffset + (currentTicks - startTicks) = 10000 + (3500 -
    // 3000) = 10500, which lies between the two events.
    timeline->update();
    EXPECT_EQ(fired, std::vector<std::string>{"a"});
    EXPECT_EQ(timeline->lastTime, 10500u);
}

TEST_F(TimelineTest, InitResetsThePlayState) {
    addAt("00:01:000", "a");
    // An index of 7 is past the only event, so nothing could fire if init left it in place.
    timeline->nextEvent = 7;
    timeline->lastTime = 99;
    timeline->init();
    EXPECT_EQ(timeline->nextEvent, 0u);
    EXPECT_EQ(timeline->lastTime, 0u);
    timeline->init(); // a second init does not list the events twice
    EXPECT_EQ(timeline->firingOrder().size(), 1u);
}

TEST_F(TimelineTest, CheckpointsDoNotChangeFiring) {
    addAt("00:02:000", "a");
    EXPECT_FALSE(timeline->hasCheckpoint(2000));
    timeline->addCheckpoint(2000, std::make_unique<Timestamp>("00:02:000"));
    timeline->addCheckpoint(2000, std::make_unique<Timestamp>("00:02:000"));
    timeline->addCheckpoint(1000, std::make_unique<Timestamp>("00:01:000"));
    EXPECT_TRUE(timeline->hasCheckpoint(2000));
    // The second checkpoint at 2000 finds its time taken, so three calls leave two entries.
    EXPECT_EQ(timeline->checkpointCount(), 2u);
    timeline->init();
    // This passes the checkpoint at 1000 without firing anything; "a" fires at 2000 because of its
    // own time.
    timeline->update(1500);
    EXPECT_TRUE(fired.empty());
    timeline->update(2000);
    EXPECT_EQ(fired, std::vector<std::string>{"a"});
}

TEST_F(TimelineTest, DestructorWritesItsLinesAndDestroysEveryEvent) {
    addAt("00:01:000", "a");
    addAt("00:01:000", "b");
    timeline->addCheckpoint(1000, std::make_unique<Timestamp>("00:01:000"));
    timeline->init();
    CoutCapture capture;
    timeline.reset();
    EXPECT_EQ(capture.text(), "[Disposing Timeline Events]\n[Disposing Timeline Checkpoints]\n");
    EXPECT_EQ(destroyed, 2);
}

// The replay before a start position, with real events on real pools.
TEST_F(TimelineTest, ReplayBeforeAStartPositionLeavesTheRightEffectsRunning) {
    std::vector<std::string> journal;
    registry = std::make_unique<DataPoolRegistry>();
    auto pool = std::make_unique<DataEffectPool>();
    auto early = std::make_unique<RecordingEffect>("early", &journal);
    auto late = std::make_unique<RecordingEffect>("late", &journal);
    // The pool takes ownership below, so plain pointers are kept to look at the effects later.
    RecordingEffect* earlyPointer = early.get();
    RecordingEffect* latePointer = late.get();
    pool->addEffect("early", std::move(early));
    pool->addEffect("late", std::move(late));
    registry->addPool("effectPool", std::move(pool));
    action = std::make_unique<ActionPool>();
    // The events get only an effect's name in "object"; the pools and the running effects are
    // reached through this shared state, so it is filled before an event is built.
    DemoState::shared.data = registry.get();
    DemoState::shared.action = action.get();
    DemoState::shared.timeline = timeline.get();

    EventStartEffect startTemplate;
    EventStopEffect stopTemplate;
    EventModifyEffect modifyTemplate;
    auto add = [&](const Event& prototype, const std::string& object, const std::string& time,
                   const std::string& method = "") {
        auto group = std::make_unique<ParameterGroup>();
        group->set("object", object);
        if (!method.empty())
            group->set("method", method);
        // The prototype stays untouched and can serve several calls; the clone takes the
        // parameters and the time.
        std::unique_ptr<Event> event = prototype.clone();
        event->setParameters(std::move(group));
        auto stamp = std::make_unique<Timestamp>(time);
        uint32_t ms = static_cast<uint32_t>(stamp->totalMilliseconds);
        event->setTime(std::move(stamp));
        timeline->addEvent(ms, std::move(event));
    };
    // Seen from 10000, "early" has started and stopped again, "late" is running, "atStart" is due
    // exactly now and "afterStart" comes 1 ms too late for the replay.
    add(startTemplate, "early", "00:02:000");
    add(stopTemplate, "early", "00:08:000");
    add(startTemplate, "late", "00:09:000");
    add(modifyTemplate, "late", "00:10:000", "atStart");
    add(modifyTemplate, "late", "00:10:001", "afterStart");
    timeline->init();

    // What the loader does for a start position of 00:10:000: both ticks are still 0.
    DemoState::shared.startOffset = 10000;
    timeline->nextEvent = 0;
    timeline->lastTime = 0;
    // A single update at 10000 fires the four due events in order and draws nothing, which is why
    // the journal holds only the method call.
    timeline->update();
    EXPECT_EQ(VRLShowcore::demoTime(), 10000u);
    EXPECT_EQ(action->runningKeys(), std::vector<std::string>{"050_late"});
    // Start times come from the events' own timestamps, 2000 and 9000, and not from the 10000 of
    // the update that fired them.
    EXPECT_EQ(earlyPointer->startTime, 2000u);
    EXPECT_EQ(latePointer->startTime, 9000u);
    EXPECT_EQ(latePointer->methodTime, 10000u);
    EXPECT_EQ(journal, std::vector<std::string>{"late.atStart"});

    // The first frame carries on from the start position.
    DemoState::shared.startTicks = 700;
    // The demo time is now 10000 + (701 - 700) = 10001. The update runs before drawAll, so
    // "afterStart" reaches the effect before it is drawn.
    DemoState::shared.currentTicks = 701;
    timeline->update();
    action->drawAll(VRLShowcore::demoTime());
    EXPECT_EQ(journal, (std::vector<std::string>{"late.atStart", "late.afterStart", "late@10001"}));
}

} // namespace
