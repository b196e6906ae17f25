/*
 * Checks how ActionPool orders, draws and forgets running effects, using RecordingEffect objects
 * that write each draw into a shared journal. Tests start effects by name and layer, draw at a
 * chosen time, then read back the journal, the pool's keys or its text dump. The pool keeps its
 * effects under keys made of layer and name, and an alias table leads from a name to the key of
 * its latest start. The fixture owns the effects, because the pool does not destroy what it is
 * given. The render target tests also need an OpenGL window and are skipped without one.
 */
#include <gtest/gtest.h>

#include "support/ParamNames.h"

#include <memory>
#include <string>
#include <vector>

#include "app/ProgramState.h"
#include "assets/FrameBufferObject.h"
#include "runtime/ActionPool.h"
#include "runtime/CurrentPools.h"
#include "show/VRLShowcore.h"
#include "support/GLWindow.h"
#include "support/RuntimeTestSupport.h"

namespace {

struct Start {
    const char* name;
    int32_t layer;
};

struct OrderCase {
    // Listed in the order of the add calls, which differs from the expected draw order in several
    // cases so that insertion order cannot pass for sorting.
    std::vector<Start> starts;
    std::vector<std::string> drawn; // labels in draw order
};

class ActionPoolTest : public ::testing::Test {
protected:
    void TearDown() override { resetProgramState(); }

    RecordingEffect* effect(const std::string& name) {
        effects.push_back(std::make_unique<RecordingEffect>(name, &journal));
        return effects.back().get();
    }

    // Clears the journal first, so the result holds this one draw. Entries look like "logo@1000",
    // and cutting at the '@' leaves the label "logo".
    std::vector<std::string> drawnAt(uint32_t time) {
        journal.clear();
        pool.drawAll(time);
        std::vector<std::string> labels;
        for (const std::string& entry : journal)
            labels.push_back(entry.substr(0, entry.find('@')));
        return labels;
    }

    // Effects hold a pointer to the journal and the pool holds pointers to the effects. Members
    // are destroyed in reverse order, so the pool goes first and the journal last.
    std::vector<std::string> journal;
    std::vector<std::unique_ptr<RecordingEffect>> effects;
    ActionPool pool;
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// OrderCase. The first case prints as "b@50 a@50 z@10 ".
void PrintTo(const OrderCase& c, std::ostream* os) {
    for (const Start& start : c.starts)
        *os << start.name << "@" << start.layer << " ";
}

class DrawOrderTest : public ActionPoolTest, public ::testing::WithParamInterface<OrderCase> {};

TEST_P(DrawOrderTest, EffectsDrawByLayerThenName) {
    for (const Start& start : GetParam().starts)
        pool.add(start.name, effect(start.name), start.layer);
    EXPECT_EQ(drawnAt(1000), GetParam().drawn);
}

// Names break ties within a layer, so the first case gives 010_z, 050_a, 050_b. Layers 101, -1 and
// 2147483647 are refused, which leaves "floor" alone. Layers 9 and 10 show why keys are padded: as
// text "10" sorts before "9", but "009" sorts before "010". The last case pins byte order, where
// 'B' is 66, '_' is 95 and 'a' is 97.
INSTANTIATE_TEST_SUITE_P(
    Layers, DrawOrderTest,
    ::testing::Values(OrderCase{{{"b", 50}, {"a", 50}, {"z", 10}}, {"z", "a", "b"}},
                      OrderCase{{{"top", 100}, {"below", 99}}, {"below", "top"}},
                      OrderCase{{{"over", 101}, {"negative", -1}, {"floor", 0}, {"huge", 2147483647}},
                                {"floor"}},
                      OrderCase{{{"late", 9}, {"early", 10}}, {"late", "early"}},
                      OrderCase{{{"B", 20}, {"a", 20}, {"_", 20}}, {"B", "_", "a"}}),
    [](const auto& info) {
        std::string label;
        for (const std::string& drawn : info.param.drawn)
            label += drawn;
        return caseName(info.index, label);
    });

TEST_F(ActionPoolTest, KeysArePaddedLayerAndName) {
    pool.add("tunnel", effect("tunnel"), 7);
    pool.add("logo", effect("logo"), 100);
    pool.add("flash", effect("flash"), 0);
    // Layer 7 becomes "007". Running keys follow the layer, while the alias table below is sorted
    // by name, so there logo on layer 100 stands before tunnel on layer 7.
    EXPECT_EQ(pool.runningKeys(), (std::vector<std::string>{"000_flash", "007_tunnel", "100_logo"}));
    EXPECT_EQ(pool.toString(), "ActionPool {\n"
                               "    Effects:\n"
                               "        000_flash - Effect\n"
                               "        007_tunnel - Effect\n"
                               "        100_logo - Effect\n"
                               "    AliasTable:\n"
                               "        flash - 000_flash\n"
                               "        logo - 100_logo\n"
                               "        tunnel - 007_tunnel\n"
                               "}\n");
}

TEST_F(ActionPoolTest, EmptyPoolDump) {
    EXPECT_EQ(pool.toString(), "ActionPool {\n    Effects:\n    AliasTable:\n}\n");
}

TEST_F(ActionPoolTest, RestartAtTheSameLayerDrawsOnce) {
    RecordingEffect* logo = effect("logo");
    pool.add("logo", logo, 30);
    // The second start produces the same key, 030_logo, and so replaces the first entry instead of
    // adding another. A single remove is then enough to stop the effect.
    pool.add("logo", logo, 30);
    EXPECT_EQ(drawnAt(10), std::vector<std::string>{"logo"});
    pool.remove("logo");
    EXPECT_TRUE(drawnAt(20).empty());
}

TEST_F(ActionPoolTest, RestartAtAnotherLayerDrawsTwiceAndRemoveTakesOnlyTheLastStart) {
    RecordingEffect* logo = effect("logo");
    pool.add("other", effect("other"), 20);
    pool.add("logo", logo, 10);
    // The key 030_logo is new, so 010_logo stays in place and the same effect object is drawn on
    // both layers. The alias for logo is overwritten and now leads to 030_logo.
    pool.add("logo", logo, 30);
    EXPECT_EQ(drawnAt(10), (std::vector<std::string>{"logo", "other", "logo"}));
    EXPECT_EQ(pool.toString(), "ActionPool {\n"
                               "    Effects:\n"
                               "        010_logo - Effect\n"
                               "        020_other - Effect\n"
                               "        030_logo - Effect\n"
                               "    AliasTable:\n"
                               "        logo - 030_logo\n"
                               "        other - 020_other\n"
                               "}\n");

    // Remove goes through the alias, so it takes 030_logo and drops the alias with it. The entry
    // 010_logo keeps running.
    pool.remove("logo");
    EXPECT_EQ(pool.runningKeys(), (std::vector<std::string>{"010_logo", "020_other"}));
    // The first start can no longer be reached by name.
    CoutCapture capture;
    pool.remove("logo");
    EXPECT_EQ(capture.text(), "ERROR: ActionPool - error removing 'logo' from ActonPool\n");
    EXPECT_EQ(pool.runningKeys(), (std::vector<std::string>{"010_logo", "020_other"}));
}

TEST_F(ActionPoolTest, RemovingANameThatIsNotRunningWritesTheErrorLineOnly) {
    pool.add("a", effect("a"), 1);
    std::string before = pool.toString();
    CoutCapture capture;
    // Both an unknown name and an empty one must write the error line, spelling included, and
    // leave the dump as it was.
    pool.remove("b");
    pool.remove("");
    EXPECT_EQ(capture.text(), "ERROR: ActionPool - error removing 'b' from ActonPool\n"
                              "ERROR: ActionPool - error removing '' from ActonPool\n");
    EXPECT_EQ(pool.toString(), before);
}

TEST_F(ActionPoolTest, RefusedLayersAndMissingEffectsLogNothing) {
    CoutCapture capture;
    // Layers 0 to 100 are accepted, both ends included, so 101 and -1 lie just outside. A refused
    // start leaves neither an effect entry nor an alias.
    pool.add("high", effect("high"), 101);
    pool.add("low", effect("low"), -1);
    pool.add("none", nullptr, 5);
    EXPECT_EQ(capture.text(), "");
    EXPECT_EQ(pool.toString(), "ActionPool {\n    Effects:\n    AliasTable:\n}\n");
}

TEST_F(ActionPoolTest, DrawSeesThePreviousDrawTime) {
    RecordingEffect* logo = effect("logo");
    logo->startTime = 40;
    pool.add("logo", logo, 50);
    pool.drawAll(100);
    pool.drawAll(116);
    pool.remove("logo");
    pool.drawAll(133); // not running: not drawn, time not taken
    pool.add("logo", logo, 50);
    pool.drawAll(150);
    // Each draw sees the time of the draw before it, and the first sees 0 rather than startTime.
    // The draw at 150 sees 116, which shows that neither the skipped frame at 133 nor the restart
    // touches lastDrawTime.
    EXPECT_EQ(logo->lastDrawTimesSeen, (std::vector<uint32_t>{0, 100, 116}));
    EXPECT_EQ(logo->lastDrawTime, 150u);
    EXPECT_EQ(journal, (std::vector<std::string>{"logo@100", "logo@116", "logo@150"}));
}

TEST_F(ActionPoolTest, DestroyingThePoolDestroysNoEffect) {
    int destroyed = 0;
    RecordingEffect logo("logo", &journal, &destroyed);
    {
        ActionPool local;
        local.add("logo", &logo, 1);
    }
    // Read while logo is still in scope, so a count above 0 could only come from the pool's
    // destruction.
    EXPECT_EQ(destroyed, 0);
}

// Render targets need a GL context.
class ActionPoolGLTest : public ActionPoolTest {
protected:
    void SetUp() override {
        // A skip here leaves out the test body, but GoogleTest still calls TearDown, which
        // therefore also runs when no window was opened.
        if (!window.open())
            GTEST_SKIP() << "no OpenGL context: " << window.error;
        FBOBindStack::reset();
    }
    void TearDown() override {
        FBOBindStack::reset();
        // The framebuffers are released before the window closes, while their GL context still
        // exists.
        targets.clear();
        window.close();
        ActionPoolTest::TearDown();
    }
    // The fixture keeps ownership and the caller gets a plain pointer, valid until TearDown. The
    // capture keeps any output of the construction out of the test log.
    FrameBufferObject* target() {
        CoutCapture quiet;
        targets.push_back(std::make_unique<FrameBufferObject>(16, 16, true, false));
        return targets.back().get();
    }

    GLTestWindow window;
    std::vector<std::unique_ptr<FrameBufferObject>> targets;
};

TEST_F(ActionPoolGLTest, RenderTargetIsBoundOnlyAroundItsOwnEffect) {
    FrameBufferObject* f = target();
    RecordingEffect* before = effect("before");
    RecordingEffect* inside = effect("inside");
    RecordingEffect* after = effect("after");
    inside->renderTarget = f;
    pool.add("before", before, 4);
    pool.add("inside", inside, 5);
    pool.add("after", after, 5);
    // Two effects share layer 5, so the name decides and the draw order is before, after, inside.
    // That makes the final depth of 0 the check that the target is released behind the last draw.
    pool.drawAll(1000);
    EXPECT_EQ(before->boundTargets, std::vector<FrameBufferObject*>{nullptr});
    EXPECT_EQ(inside->boundTargets, std::vector<FrameBufferObject*>{f});
    EXPECT_EQ(after->boundTargets, std::vector<FrameBufferObject*>{nullptr});
    EXPECT_EQ(FBOBindStack::depth(), 0);
}

TEST_F(ActionPoolGLTest, TheTargetBoundBeforeDrawIsUnboundAfterIt) {
    FrameBufferObject* f = target();
    FrameBufferObject* g = target();
    RecordingEffect* dropper = effect("dropper");
    RecordingEffect* next = effect("next");
    dropper->renderTarget = f;
    // The effect clears its own renderTarget while drawing. The pool must still release f
    // afterwards, so the release cannot depend on reading that field again after the draw.
    dropper->clearTargetInDraw = true;
    pool.add("dropper", dropper, 1);
    pool.add("next", next, 2);
    pool.drawAll(10);
    EXPECT_EQ(FBOBindStack::depth(), 0);
    EXPECT_EQ(next->boundTargets, std::vector<FrameBufferObject*>{nullptr});

    // A target set between frames is the one used in the next frame.
    dropper->clearTargetInDraw = false;
    dropper->renderTarget = g;
    pool.drawAll(20);
    EXPECT_EQ(dropper->boundTargets, (std::vector<FrameBufferObject*>{f, g}));
    EXPECT_EQ(next->boundTargets, (std::vector<FrameBufferObject*>{nullptr, nullptr}));
    EXPECT_EQ(FBOBindStack::depth(), 0);
}

} // namespace
