/*
 * Checks the start, stop and modify events of the timeline against a real effect pool and action
 * pool, and the pool that holds the event templates. The fixture wires both pools into
 * DemoState::shared, since events reach them through that shared state. A test clones an event
 * from a template, gives it parameters and a time, and fires it. The result shows in the running
 * keys, in the fields of the recorded effect and in the journal. Events with a framebuffer target
 * are tested in a GL window, and skipped if none opens.
 */
#include <gtest/gtest.h>

#include "support/ParamNames.h"

#include <map>
#include <memory>
#include <string>
#include <typeinfo>
#include <vector>

#include "app/ProgramState.h"
#include "assets/DataFBOPool.h"
#include "runtime/ActionPool.h"
#include "runtime/CurrentPools.h"
#include "runtime/DataEffectPool.h"
#include "runtime/DemoState.h"
#include "runtime/Event.h"
#include "show/VRLShowcore.h"
#include "support/GLWindow.h"
#include "support/RuntimeTestSupport.h"

namespace {

// Builds a new group that the caller owns, so every event made from it has parameters of its own.
std::unique_ptr<ParameterGroup> groupOf(const std::map<std::string, std::string>& values) {
    auto group = std::make_unique<ParameterGroup>();
    for (const auto& [name, value] : values)
        group->set(name, value);
    return group;
}

// An event as the timeline parser makes it: cloned from a template, given its group and time.
std::unique_ptr<Event> makeEvent(const Event& prototype, const std::map<std::string, std::string>& values,
                                 const std::string& time) {
    // The template stays unchanged, which lets the fixture's three templates serve any number of
    // events in a test. The registry must be in place by now, as start events already look up
    // their effect before they are fired.
    std::unique_ptr<Event> event = prototype.clone();
    event->setParameters(groupOf(values));
    event->setTime(std::make_unique<Timestamp>(time));
    return event;
}

class EventsTest : public ::testing::Test {
protected:
    void SetUp() override {
        registry = std::make_unique<DataPoolRegistry>();
        auto pool = std::make_unique<DataEffectPool>();
        // The plain pointers to the pool and the effect are taken before ownership moves away.
        // They stay valid as long as the registry lives, unless the entry "logo" is replaced.
        effectPool = pool.get();
        auto effect = std::make_unique<RecordingEffect>("logo", &journal);
        logo = effect.get();
        pool->addEffect("logo", std::move(effect));
        registry->addPool("effectPool", std::move(pool));
        action = std::make_unique<ActionPool>();
        // The shared state only borrows both objects; the fixture owns them.
        DemoState::shared.data = registry.get();
        DemoState::shared.action = action.get();
    }

    void TearDown() override {
        // The shared state is reset while the objects it points to still exist. The action pool
        // then goes before the registry, because it refers to effects that the registry's pool
        // owns.
        resetProgramState();
        CoutCapture quiet; // disposal lines of the pools
        action.reset();
        registry.reset();
    }

    // The effects write into this through a pointer, so it is declared first and outlives the
    // pools.
    std::vector<std::string> journal;
    std::unique_ptr<DataPoolRegistry> registry;
    std::unique_ptr<ActionPool> action;
    DataEffectPool* effectPool = nullptr;
    RecordingEffect* logo = nullptr;
    EventStartEffect startTemplate;
    EventStopEffect stopTemplate;
    EventModifyEffect modifyTemplate;
};

struct LayerCase {
    const char* p2;  // nullptr: no "p2" in the group
    // The full running key, such as "007_logo", so one string covers both the layer and its
    // padding.
    const char* key; // "" when the effect must not run
};

void PrintTo(const LayerCase& c, std::ostream* os) {
    *os << "p2 " << (c.p2 ? c.p2 : "(none)");
}

class StartLayerTest : public EventsTest, public ::testing::WithParamInterface<LayerCase> {};

TEST_P(StartLayerTest, LayerComesFromP2OrDefaultsTo50) {
    std::map<std::string, std::string> values{{"object", "logo"}};
    if (GetParam().p2)
        values["p2"] = GetParam().p2;
    makeEvent(startTemplate, values, "00:05:000")->fire();
    std::vector<std::string> expected;
    // An empty key leaves the expected list empty, which means the start was refused.
    if (*GetParam().key)
        expected.push_back(GetParam().key);
    EXPECT_EQ(action->runningKeys(), expected);
}

// Text that is not a whole number, be it "abc", "7.5" or nothing, falls back to 50, just like a
// missing p2. The values 101 and -1 are valid numbers, so they do not fall back; they reach the
// pool and are refused there.
INSTANTIATE_TEST_SUITE_P(
    Layers, StartLayerTest,
    ::testing::Values(LayerCase{nullptr, "050_logo"}, LayerCase{"abc", "050_logo"}, LayerCase{"", "050_logo"},
                      LayerCase{"7.5", "050_logo"}, LayerCase{"7", "007_logo"}, LayerCase{"0", "000_logo"},
                      LayerCase{"100", "100_logo"}, LayerCase{"101", ""}, LayerCase{"-1", ""}),
    [](const auto& info) { return caseName(info.index, info.param.p2 ? info.param.p2 : "no_p2"); });

TEST_F(EventsTest, StartSetsStartTimeFromItsOwnTimeAndDrawsFromThen) {
    DemoState::shared.currentTicks = 99999; // the frame's time plays no part
    makeEvent(startTemplate, {{"object", "logo"}, {"p2", "10"}}, "01:02:003")->fire();
    // The time reads minutes, seconds, milliseconds: 1 * 60000 + 2 * 1000 + 3 = 62003.
    EXPECT_EQ(logo->startTime, 62003u);
    action->drawAll(62010);
    EXPECT_EQ(journal, std::vector<std::string>{"logo@62010"});
}

TEST_F(EventsTest, StartWithUnknownFramebufferDrawsToTheScreenWithoutComplaint) {
    registry->addPool("fboPool", std::make_unique<DataFBOPool>());
    CoutCapture capture;
    makeEvent(startTemplate, {{"object", "logo"}, {"p3", "nowhere"}}, "00:01:000")->fire();
    EXPECT_EQ(logo->renderTarget, nullptr);
    EXPECT_EQ(action->runningKeys(), std::vector<std::string>{"050_logo"});
    EXPECT_EQ(capture.text(), ""); // looked up with contains, not getFBO

    // Without any framebuffer pool the effect still starts, drawing to the screen.
    std::unique_ptr<Event> again =
        makeEvent(startTemplate, {{"object", "logo"}, {"p3", "nowhere"}}, "00:02:000");
    // Cleared after the event is made and before it fires. The start still reaches logo, so the
    // effect was found while the event was being set up and not at firing time.
    DemoState::shared.data = nullptr;
    again->fire();
    EXPECT_EQ(logo->renderTarget, nullptr);
    EXPECT_EQ(logo->startTime, 2000u);
}

TEST_F(EventsTest, StartOfAnUnknownInstanceDoesNothing) {
    std::unique_ptr<Event> start = makeEvent(startTemplate, {{"object", "ghost"}}, "00:01:000");
    // Already null before the event fires. Firing must accept that and start nothing.
    EXPECT_EQ(static_cast<EventStartEffect*>(start.get())->effect, nullptr);
    start->fire();
    EXPECT_TRUE(action->runningKeys().empty());
    // The lookup leaves an empty entry in the instance pool, as getEffect does.
    EXPECT_TRUE(effectPool->contains("ghost"));
}

TEST_F(EventsTest, StopOfARunningEffectRemovesItAndLeavesItsFields) {
    makeEvent(startTemplate, {{"object", "logo"}}, "00:01:000")->fire();
    makeEvent(stopTemplate, {{"object", "logo"}}, "00:02:000")->fire();
    EXPECT_TRUE(action->runningKeys().empty());
    // Stopping takes the effect out of the action pool without resetting it, so it still carries
    // the start time of its last run.
    EXPECT_EQ(logo->startTime, 1000u);
}

TEST_F(EventsTest, StopOfAnEffectThatIsNotRunningWritesTheErrorLineOnly) {
    auto other = std::make_unique<RecordingEffect>("other", &journal);
    RecordingEffect* otherPointer = other.get();
    effectPool->addEffect("other", std::move(other));
    makeEvent(startTemplate, {{"object", "other"}, {"p2", "3"}}, "00:01:000")->fire();
    std::string before = action->toString();

    CoutCapture capture;
    makeEvent(stopTemplate, {{"object", "logo"}}, "00:02:000")->fire();
    // The effect exists as an instance but was never started, so the complaint comes from the
    // action pool. The running effect "other" must be left alone.
    EXPECT_EQ(capture.text(), "ERROR: ActionPool - error removing 'logo' from ActonPool\n");
    EXPECT_EQ(action->toString(), before);
    EXPECT_EQ(otherPointer->startTime, 1000u);
    EXPECT_EQ(logo->startTime, 0u);
}

TEST_F(EventsTest, ModifyReachesAnEffectThatIsNotRunningWithItsOwnTime) {
    // Fired late, as during the replay before a start position.
    DemoState::shared.currentTicks = 10000;
    std::unique_ptr<Event> modify = makeEvent(
        modifyTemplate, {{"object", "logo"}, {"method", "fadeUp"}, {"p1", "00:03:000"}}, "00:03:250");
    modify->fire();
    // The method time is the event's own time, 3250, and neither the current 10000 nor the 3000
    // given in p1. That parameter is passed on as text for the method to read.
    EXPECT_EQ(logo->methodTime, 3250u);
    EXPECT_EQ(journal, std::vector<std::string>{"logo.fadeUp"});
    // Compares pointers: the effect receives the event's own group, not a copy. The event
    // therefore has to stay alive while lastGroup is read.
    ASSERT_EQ(logo->lastGroup, modify->getParameters());
    EXPECT_EQ(logo->lastGroup->get("p1"), "00:03:000");
    EXPECT_TRUE(action->runningKeys().empty());
}

TEST_F(EventsTest, ModifyWithoutMethodCallsTheEmptyName) {
    makeEvent(modifyTemplate, {{"object", "logo"}}, "00:00:010")->fire();
    // The journal writes a call as name, dot and method, so "logo." stands for a call with an
    // empty method name. The default "<method>" of a new event does not survive a group without
    // that entry.
    EXPECT_EQ(journal, std::vector<std::string>{"logo."});
    // An unknown instance is skipped.
    makeEvent(modifyTemplate, {{"object", "ghost"}, {"method", "x"}}, "00:00:020")->fire();
    EXPECT_EQ(journal.size(), 1u);
}

TEST_F(EventsTest, ClonesAreFreshObjectsOfTheTemplateClass) {
    // Configured on purpose, since a clone of an untouched template could not show whether group,
    // time or layer are carried over.
    EventStartEffect configured;
    configured.setParameters(groupOf({{"object", "logo"}, {"p2", "9"}}));
    configured.setTime(std::make_unique<Timestamp>("00:01:000"));

    std::unique_ptr<Event> start = configured.clone();
    ASSERT_EQ(typeid(*start), typeid(EventStartEffect));
    auto* fresh = static_cast<EventStartEffect*>(start.get());
    EXPECT_EQ(fresh->getParameters(), nullptr);
    EXPECT_EQ(fresh->getTime(), nullptr);
    // The layer is 0 here and not 50, because the default of 50 is applied only when parameters
    // are set.
    EXPECT_EQ(fresh->layer, 0);
    EXPECT_EQ(fresh->objectName, "");
    EXPECT_EQ(fresh->effect, nullptr);

    std::unique_ptr<Event> stop = stopTemplate.clone();
    EXPECT_EQ(typeid(*stop), typeid(EventStopEffect));
    std::unique_ptr<Event> modify = modifyTemplate.clone();
    ASSERT_EQ(typeid(*modify), typeid(EventModifyEffect));
    // A new modify event holds this placeholder until it is given parameters.
    EXPECT_EQ(static_cast<EventModifyEffect*>(modify.get())->methodName, "<method>");

    Event base;
    // The base class has no copy to offer, so code that clones through an Event pointer can get
    // null.
    EXPECT_EQ(base.clone(), nullptr);
    EXPECT_EQ(base.describe(), "Event {...}");
}

TEST_F(EventsTest, DescribeShowsTheGroupOfStartAndModifyOnly) {
    EXPECT_EQ(startTemplate.describe(), "EventStartEffect {  }\n");
    EXPECT_EQ(stopTemplate.describe(), "EventStopEffect {  }\n");
    EXPECT_EQ(modifyTemplate.describe(), "EventModifyEffect {  }\n");

    auto start = makeEvent(startTemplate, {{"object", "logo"}, {"p2", "7"}}, "00:01:000");
    EXPECT_EQ(start->describe(), "EventStartEffect {\nparameters {\n    object = logo;\n    p2 = 7;\n}\n}\n");
    auto stop = makeEvent(stopTemplate, {{"object", "logo"}}, "00:01:000");
    // A stop event prints the empty form even though it has a group, unlike the other two.
    EXPECT_EQ(stop->describe(), "EventStopEffect {  }\n");
    auto modify = makeEvent(modifyTemplate, {{"object", "logo"}, {"method", "go"}}, "00:01:000");
    EXPECT_EQ(modify->describe(),
              "EventModifyEffect {\nparameters {\n    method = go;\n    object = logo;\n}\n}\n");
}

TEST_F(EventsTest, EventPoolDumpLookupAndDisposal) {
    CoutCapture capture;
    {
        DataEventPool pool;
        // An empty pool has a one-line form of its own, which differs from the empty dumps of the
        // effect and action pools.
        EXPECT_EQ(pool.toString(), "EventPool { EMPTY }\n");
        pool.addEventTemplate("start", std::make_unique<EventStartEffect>());
        pool.addEventTemplate("stop", std::make_unique<EventStopEffect>());
        pool.addEventTemplate("modify", std::make_unique<EventModifyEffect>());
        EXPECT_EQ(pool.size(), 3);
        EXPECT_EQ(pool.toString(), "EventPool {\n"
                                   "    modify = EventModifyEffect {  }\n"
                                   "    start = EventStartEffect {  }\n"
                                   "    stop = EventStopEffect {  }\n"
                                   "}\n");
        // Gives null for an unknown name and adds no entry, in contrast to getEffect, so the size
        // check that follows must still read 3.
        EXPECT_EQ(pool.getEventTemplate("pause"), nullptr);
        EXPECT_EQ(pool.size(), 3); // a failed lookup creates nothing
        ASSERT_NE(pool.getEventTemplate("stop"), nullptr);
        EXPECT_EQ(typeid(*pool.getEventTemplate("stop")), typeid(EventStopEffect));

        // Replacing a template destroys the one held before.
        int destroyed = 0;
        // This first replaces the plain stop template, and the next line replaces it in turn,
        // which is what brings the counter to 1.
        pool.addEventTemplate("stop", std::make_unique<RecordingEvent>("old", &journal, &destroyed));
        pool.addEventTemplate("stop", std::make_unique<EventStopEffect>());
        EXPECT_EQ(destroyed, 1);
    }
    // Delete lines come in name order, one for each name still held. Neither the failed look-up
    // nor the two replacements write anything.
    EXPECT_EQ(capture.text(), "[Dispose eventPool]\n"
                              " -> delete modify\n"
                              " -> delete start\n"
                              " -> delete stop\n");
}

// Framebuffer targets need a GL context.
class EventsGLTest : public EventsTest {
protected:
    void SetUp() override {
        // Runs before the window check, because TearDown is called even after a skip and works on
        // the objects made here.
        EventsTest::SetUp();
        if (!window.open())
            GTEST_SKIP() << "no OpenGL context: " << window.error;
    }
    void TearDown() override {
        // Destroys the registry, and with it the framebuffer pool, while the window is still open
        // and the GL context exists.
        EventsTest::TearDown();
        window.close();
    }
    GLTestWindow window;
};

TEST_F(EventsGLTest, StartTakesTheNamedFramebufferAndALaterStartWithoutP3ClearsIt) {
    auto fbos = std::make_unique<DataFBOPool>();
    // Taken before the pool is moved into the registry, which owns it from then on. The pointer
    // remains usable until TearDown.
    DataFBOPool* fboPool = fbos.get();
    {
        CoutCapture quiet;
        fboPool->addFBO("F", std::make_unique<FrameBufferObject>(32, 32, true, false));
    }
    registry->addPool("fboPool", std::move(fbos));
    FrameBufferObject* target = fboPool->getFBO("F");

    makeEvent(startTemplate, {{"object", "logo"}, {"p2", "5"}, {"p3", "F"}}, "00:01:000")->fire();
    // Each start sets the render target afresh. Without p3, or with a name the pool does not hold
    // such as "G", it becomes null, so a target from an earlier start never lingers.
    EXPECT_EQ(logo->renderTarget, target);
    makeEvent(startTemplate, {{"object", "logo"}, {"p2", "5"}}, "00:02:000")->fire();
    EXPECT_EQ(logo->renderTarget, nullptr);
    makeEvent(startTemplate, {{"object", "logo"}, {"p2", "5"}, {"p3", "F"}}, "00:03:000")->fire();
    EXPECT_EQ(logo->renderTarget, target);
    makeEvent(startTemplate, {{"object", "logo"}, {"p2", "5"}, {"p3", "G"}}, "00:04:000")->fire();
    EXPECT_EQ(logo->renderTarget, nullptr);
}

} // namespace
