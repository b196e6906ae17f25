#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "app/ProgramState.h"
#include "base/TextUtils.h"
#include "runtime/ActionPool.h"
#include "runtime/DataEffectPool.h"
#include "runtime/DemoState.h"
#include "runtime/Event.h"
#include "runtime/ShowReplay.h"
#include "runtime/Timeline.h"
#include "script/ParameterGroup.h"
#include "support/RuntimeTestSupport.h"

namespace {

// Accumulates over frames as the effects do: a scroll at a speed that a method changes.
class Scroller : public Effect {
public:
    void advanceTo(uint32_t time) override {
        position += frameStep(time) * speed;
        frames.push_back(time);
    }
    void draw(uint32_t time) override { advanceTo(time); }
    void callMethod(std::string method, ParameterGroup* group) override {
        if (method == "speed" && group) {
            speed = toFloat(group->get("p2"));
            calledAt.push_back(DemoState::shared.demoTime());
        }
    }
    std::unique_ptr<Effect> clone() const override { return std::make_unique<Scroller>(); }

    float position = 0.0f;
    float speed = 1.0f;
    std::vector<uint32_t> frames;
    std::vector<uint32_t> calledAt;
};

// A small show on real pools and events: "a" scrolls from 00:00:100, slows at 00:00:400, stops at
// 00:00:600 and runs again from 00:00:700; "b" starts at 00:00:900.
struct Show {
    Show() {
        auto pool = std::make_unique<DataEffectPool>();
        for (const char* name : {"a", "b"}) {
            auto effect = std::make_unique<Scroller>();
            (name[0] == 'a' ? a : b) = effect.get();
            pool->addEffect(name, std::move(effect));
        }
        registry.addPool("effectPool", std::move(pool));
        DemoState::shared.data = &registry;
        DemoState::shared.action = &action;
        DemoState::shared.timeline = &timeline;
        add(EventStartEffect(), "a", "00:00:100");
        add(EventModifyEffect(), "a", "00:00:400", "speed", "0.5");
        add(EventStopEffect(), "a", "00:00:600");
        add(EventStartEffect(), "a", "00:00:700");
        add(EventStartEffect(), "b", "00:00:900");
        timeline.init();
    }
    ~Show() {
        CoutCapture quiet; // disposal lines
        resetProgramState();
    }
    void add(const Event& prototype, const std::string& object, const std::string& time,
             const std::string& method = "", const std::string& value = "") {
        auto group = std::make_unique<ParameterGroup>();
        group->set("object", object);
        group->set("p1", time);
        if (!method.empty()) {
            group->set("method", method);
            group->set("p2", value);
        }
        std::unique_ptr<Event> event = prototype.clone();
        event->setParameters(std::move(group));
        auto stamp = std::make_unique<Timestamp>(time);
        const uint32_t ms = static_cast<uint32_t>(stamp->totalMilliseconds);
        event->setTime(std::move(stamp));
        timeline.addEvent(ms, std::move(event));
    }
    // The show played frame by frame at 60 frames/s, as a capture draws it, up to the frame at `to`.
    void play(uint32_t to) {
        for (uint32_t k = 0;; ++k) {
            const uint32_t t = k * 1000u / 60u;
            if (t >= to)
                break;
            DemoState::shared.setDemoTime(t);
            timeline.update(t);
            action.drawAll(t);
        }
        DemoState::shared.setDemoTime(to);
        timeline.update(to);
    }

    DataPoolRegistry registry;
    ActionPool action;
    Timeline timeline;
    Scroller* a = nullptr;
    Scroller* b = nullptr;
};

class ShowReplayTest : public ::testing::TestWithParam<uint32_t> {};

// Rebuilt without drawing, the show holds what it holds when played from the start.
TEST_P(ShowReplayTest, HoldsWhatTheShowPlayedFromTheStartHolds) {
    const uint32_t target = GetParam();
    auto played = std::make_unique<Show>();
    played->play(target);
    const std::vector<std::string> keys = played->action.runningKeys();
    const float positionA = played->a->position, positionB = played->b->position;
    const std::vector<uint32_t> framesA = played->a->frames, calledA = played->a->calledAt;
    const uint32_t fired = played->timeline.nextEvent;
    played.reset();

    Show rebuilt; // the same show again, from its constructor state
    const uint32_t frames = ShowReplay::replayTo(rebuilt.timeline, rebuilt.action, target, nullptr);
    EXPECT_EQ(frames, (target * 60u + 999u) / 1000u) << "one frame per 1000/60 ms below the target";
    EXPECT_EQ(DemoState::shared.demoTime(), target);
    EXPECT_EQ(rebuilt.action.runningKeys(), keys);
    EXPECT_EQ(rebuilt.timeline.nextEvent, fired);
    EXPECT_EQ(rebuilt.a->frames, framesA);
    EXPECT_EQ(rebuilt.a->calledAt, calledA);
    EXPECT_FLOAT_EQ(rebuilt.a->position, positionA);
    EXPECT_FLOAT_EQ(rebuilt.b->position, positionB);
}

INSTANTIATE_TEST_SUITE_P(Targets, ShowReplayTest, ::testing::Values(0u, 400u, 650u, 1000u));

TEST(ShowReplay, StepsAt60FramesASecondAndFiresEventsWhereTheyFall) {
    Show show;
    ShowReplay::replayTo(show.timeline, show.action, 1000, nullptr);
    // "a" ran from its start on the frame at 100 ms to the last frame before its stop, then
    // from 700 on; the method call came on the frame at 400 ms, before that frame's step.
    ASSERT_FALSE(show.a->frames.empty());
    EXPECT_EQ(show.a->frames.front(), 100u);
    EXPECT_EQ(show.a->calledAt, std::vector<uint32_t>{400u});
    EXPECT_FLOAT_EQ(show.a->speed, 0.5f);
    for (uint32_t t : show.a->frames)
        EXPECT_TRUE(t < 600u || t >= 700u) << "a stepped at " << t << " while stopped";
    EXPECT_EQ(show.b->frames, (std::vector<uint32_t>{900u, 916u, 933u, 950u, 966u, 983u}));
    EXPECT_EQ(show.action.runningKeys(), (std::vector<std::string>{"050_a", "050_b"}));
    // The frame at the target is the first one drawn: nothing stepped there yet.
    EXPECT_EQ(show.a->lastDrawTime, 983u);
}

} // namespace
