/*
 * Checks the pool that owns effect instances, and the behaviour of the Effect base class it relies
 * on. The pool tests add RecordingEffect objects under names, then compare look-ups, the text dump
 * and the lines written on disposal. Journal entries show which effect was drawn, and counters
 * passed to the effects show when the pool destroys them. Disposal happens in the pool's
 * destructor, so several tests put the pool in an inner block and read the captured output after
 * it.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <typeinfo>
#include <vector>

#include "app/ProgramState.h"
#include "runtime/CurrentPools.h"
#include "runtime/DataEffectPool.h"
#include "show/VRLShowcore.h"
#include "support/RuntimeTestSupport.h"

namespace {

class EffectPoolTest : public ::testing::Test {
protected:
    void TearDown() override { resetProgramState(); }

    std::vector<std::string> journal;
    int destroyed = 0;
};

TEST_F(EffectPoolTest, FallbacksOfThePlainEffectWriteTheirLines) {
    Effect effect;
    CoutCapture capture;
    // Draw and musicEvent write a fallback line each. The init, reset and callMethod calls are
    // silent, so subclasses can leave them out without filling the log.
    effect.draw(1234);
    effect.musicEvent();
    effect.init();
    effect.reset();
    effect.callMethod("anything", nullptr);
    EXPECT_EQ(capture.text(), "Fallback draw method! This should never happen!\n"
                              "Fallback music event method called! This should never happen!\n");
}

TEST_F(EffectPoolTest, CloneOfAConfiguredTemplateIsInConstructorState) {
    RecordingEffect configured("template", &journal);
    ParameterGroup group;
    configured.params = &group;
    configured.startTime = 10;
    configured.methodTime = 20;
    configured.lastDrawTime = 30;
    // Drawing adds an entry to lastDrawTimesSeen, so the check below can tell an empty list in the
    // copy from one that was copied.
    configured.draw(40);

    std::unique_ptr<Effect> copy = configured.clone();
    auto* recording = dynamic_cast<RecordingEffect*>(copy.get());
    ASSERT_NE(recording, nullptr);
    EXPECT_EQ(recording->params, nullptr);
    EXPECT_EQ(recording->startTime, 0u);
    EXPECT_EQ(recording->methodTime, 0u);
    EXPECT_EQ(recording->lastDrawTime, 0u);
    EXPECT_EQ(recording->renderTarget, nullptr);
    // Even the journal pointer is not carried over. A cloned RecordingEffect records nothing until
    // a journal is set on it.
    EXPECT_EQ(recording->journal, nullptr);
    EXPECT_TRUE(recording->lastDrawTimesSeen.empty());

    // The base class clones into a plain Effect.
    Effect plain;
    plain.startTime = 5;
    std::unique_ptr<Effect> plainCopy = plain.clone();
    ASSERT_NE(plainCopy, nullptr);
    EXPECT_EQ(typeid(*plainCopy), typeid(Effect));
    EXPECT_EQ(plainCopy->startTime, 0u);
}

TEST_F(EffectPoolTest, DumpListsEntriesInByteOrderOfNames) {
    DataEffectPool pool;
    pool.addEffect("b", std::make_unique<RecordingEffect>("b", &journal));
    pool.addEffect("a", std::make_unique<RecordingEffect>("a", &journal));
    pool.addEffect("B", std::make_unique<RecordingEffect>("B", &journal));
    // Capitals come before small letters in byte order, so B leads. The class text reads "Effect"
    // for a RecordingEffect too.
    EXPECT_EQ(pool.toString(), "EffectPool {\n"
                               "    B = Effect\n"
                               "    a = Effect\n"
                               "    b = Effect\n"
                               "}\n");
    EXPECT_EQ(pool.size(), 3);
    EXPECT_EQ(pool.keyAt(0), "B");
    EXPECT_EQ(pool.keyAt(2), "b");
    // An index outside 0 to size - 1 gives an empty string on either side instead of failing.
    EXPECT_EQ(pool.keyAt(3), "");
    EXPECT_EQ(pool.keyAt(-1), "");
    pool.getEffect("a")->draw(7);
    EXPECT_EQ(journal, std::vector<std::string>{"a@7"});
}

TEST_F(EffectPoolTest, EmptyPoolDumpAndDisposal) {
    // Declared outside the block so that it is still capturing when the pool's destructor writes
    // its line.
    CoutCapture capture;
    {
        DataEffectPool pool;
        EXPECT_EQ(pool.toString(), "EffectPool {\n}\n");
        EXPECT_EQ(pool.size(), 0);
    }
    EXPECT_EQ(capture.text(), "[Dispose effectPool]\n");
}

TEST_F(EffectPoolTest, MissingNameLeavesAnEmptyEntryThatIsListedButNotDestroyed) {
    CoutCapture capture;
    {
        DataEffectPool pool;
        pool.addEffect("logo", std::make_unique<RecordingEffect>("logo", &journal, &destroyed));
        EXPECT_FALSE(pool.contains("ghost"));
        EXPECT_EQ(pool.size(), 1); // contains creates nothing
        // Unlike contains, getEffect adds the missing name with a null effect, so the size grows
        // from 1 to 2. A caller that only wants to test for a name should use contains.
        EXPECT_EQ(pool.getEffect("ghost"), nullptr);
        EXPECT_TRUE(pool.contains("ghost"));
        EXPECT_EQ(pool.size(), 2);
        EXPECT_EQ(pool.toString(), "EffectPool {\n"
                                   "    ghost = Effect\n"
                                   "    logo = Effect\n"
                                   "}\n");
        EXPECT_EQ(destroyed, 0);
    }
    // The null entry gets its delete line like a real one, but the counter reaches just 1, for
    // logo.
    EXPECT_EQ(capture.text(), "[Dispose effectPool]\n"
                              " -> delete ghost\n"
                              " -> delete logo\n");
    EXPECT_EQ(destroyed, 1);
}

TEST_F(EffectPoolTest, AddingUnderAHeldNameDestroysTheReplacedEffect) {
    CoutCapture capture; // keeps the disposal lines out of the test log
    DataEffectPool pool;
    int firstDestroyed = 0;
    pool.addEffect("fx", std::make_unique<RecordingEffect>("first", &journal, &firstDestroyed));
    auto second = std::make_unique<RecordingEffect>("second", &journal, &destroyed);
    Effect* secondPointer = second.get();
    pool.addEffect("fx", std::move(second));
    // The replaced effect is destroyed during addEffect itself, so pointers to it obtained earlier
    // are invalid from then on. The new effect is kept as the same object, not a copy.
    EXPECT_EQ(firstDestroyed, 1);
    EXPECT_EQ(destroyed, 0);
    EXPECT_EQ(pool.getEffect("fx"), secondPointer);
    EXPECT_EQ(pool.size(), 1);
}

} // namespace
