/*
 * Checks how a DataPoolRegistry stores, finds, dumps, replaces and destroys the pools it owns.
 * Small test pools print a line when they die, and the tests capture std::cout to see which pool
 * was destroyed and when. The filled fixture registers nine pools in a mixed order, so that the
 * sorted order of dump and disposal comes from the registry and not from the calls. Pools are
 * handed over as unique_ptr, and lookups give back plain pointers that the registry still owns.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "app/ProgramState.h"
#include "assets/DataPool.h"
#include "runtime/CurrentPools.h"
#include "runtime/DataEffectPool.h"
#include "runtime/Event.h"
#include "show/VRLShowcore.h"
#include "support/RuntimeTestSupport.h"

namespace {

// A pool with its own dump and disposal line, counting its items in the base counter.
class NamedPool : public DataPool {
public:
    // The item count goes into the base class's count, set in the body because a base member
    // cannot stand in this initializer list.
    explicit NamedPool(std::string label, int items = 0) : label(std::move(label)) { count = items; }
    // This line on std::cout is what the disposal tests read, so its text is part of their
    // expected output.
    ~NamedPool() override { std::cout << "[Dispose " << label << "]" << std::endl; }
    std::string toString() const override { return label + " dump\n"; }

private:
    std::string label;
};

// A pool that keeps the base dump.
class CountingPool : public DataPool {
public:
    void add() { ++count; }
};

class DataPoolRegistryTest : public ::testing::Test {
protected:
    void TearDown() override { resetProgramState(); }
};

TEST_F(DataPoolRegistryTest, BaseDumpShowsTheCount) {
    CountingPool pool;
    EXPECT_EQ(pool.toString(), "DataPool { size = 0 }\n");
    pool.add();
    pool.add();
    EXPECT_EQ(pool.toString(), "DataPool { size = 2 }\n");
    EXPECT_EQ(pool.size(), 2);
}

// The registry as createPools fills it, with the pools that exist here standing in for the rest.
class FilledRegistryTest : public DataPoolRegistryTest {
protected:
    // Fills the registry in an order that is not alphabetical, then puts effects and events into
    // the pools that can hold them.
    void SetUp() override {
        registry = std::make_unique<DataPoolRegistry>();
        const char* order[] = {"objectPool",         "texturePool", "animationPool",
                               "effectTemplatePool", "effectPool",  "binaryPool",
                               "eventPool",          "shaderPool",  "fboPool"};
        for (const char* name : order) {
            std::string n = name;
            // These two names get the same class, so later tests can tell the pools apart only by
            // their contents.
            if (n == "effectTemplatePool" || n == "effectPool")
                registry->addPool(n, std::make_unique<DataEffectPool>());
            else if (n == "eventPool")
                registry->addPool(n, std::make_unique<DataEventPool>());
            else
                registry->addPool(n, std::make_unique<NamedPool>(n));
        }
        // The cast succeeds because the loop above stored a DataEffectPool under this name. The
        // pointer is borrowed; the registry keeps the pool.
        auto* templates = dynamic_cast<DataEffectPool*>(registry->getPool("effectTemplatePool"));
        // FadeEffect goes in before DisplayTexture, yet the dump lists DisplayTexture first: the
        // pool sorts its own entries too.
        templates->addEffect("FadeEffect", std::make_unique<Effect>());
        templates->addEffect("DisplayTexture", std::make_unique<Effect>());
        auto* instances = dynamic_cast<DataEffectPool*>(registry->getPool("effectPool"));
        instances->addEffect("logo", std::make_unique<Effect>());
        auto* events = dynamic_cast<DataEventPool*>(registry->getPool("eventPool"));
        addStandardEventTemplates(*events);
    }
    void TearDown() override {
        // Swallows the disposal lines printed by the reset below, so they don't clutter the test
        // output.
        CoutCapture quiet;
        registry.reset();
        DataPoolRegistryTest::TearDown();
    }

    std::unique_ptr<DataPoolRegistry> registry;
};

// In byte order effectPool comes before effectTemplatePool, since 'P' (0x50) is less than 'T'
// (0x54). Both print the heading EffectPool, so the logo entry shows which one came first.
TEST_F(FilledRegistryTest, DumpConcatenatesThePoolsInByteOrderOfTheirNames) {
    EXPECT_EQ(registry->toString(), "animationPool dump\n"
                                    "binaryPool dump\n"
                                    "EffectPool {\n"
                                    "    logo = Effect\n"
                                    "}\n"
                                    "EffectPool {\n"
                                    "    DisplayTexture = Effect\n"
                                    "    FadeEffect = Effect\n"
                                    "}\n"
                                    "EventPool {\n"
                                    "    modify = EventModifyEffect {  }\n"
                                    "    start = EventStartEffect {  }\n"
                                    "    stop = EventStopEffect {  }\n"
                                    "}\n"
                                    "fboPool dump\n"
                                    "objectPool dump\n"
                                    "shaderPool dump\n"
                                    "texturePool dump\n");
}

TEST_F(FilledRegistryTest, DestructionDisposesThePoolsInNameOrder) {
    CoutCapture capture;
    // Destroys the registry while the capture is active. The second reset in TearDown then finds a
    // null pointer and does nothing.
    registry.reset();
    // Both effect pools announce themselves as effectPool whatever name they were registered
    // under; the deleted entries below each line tell them apart.
    EXPECT_EQ(capture.text(), "[Dispose animationPool]\n"
                              "[Dispose binaryPool]\n"
                              "[Dispose effectPool]\n"
                              " -> delete logo\n"
                              "[Dispose effectPool]\n"
                              " -> delete DisplayTexture\n"
                              " -> delete FadeEffect\n"
                              "[Dispose eventPool]\n"
                              " -> delete modify\n"
                              " -> delete start\n"
                              " -> delete stop\n"
                              "[Dispose fboPool]\n"
                              "[Dispose objectPool]\n"
                              "[Dispose shaderPool]\n"
                              "[Dispose texturePool]\n");
}

TEST_F(FilledRegistryTest, LookupOfAMissingNameReturnsNoneSilentlyAndChangesNothing) {
    std::string before = registry->toString();
    CoutCapture capture;
    EXPECT_EQ(registry->getPool("soundPool"), nullptr);
    // EffectPool is the heading the dump prints, not a registered name.
    EXPECT_EQ(registry->getPool("EffectPool"), nullptr); // names are case-sensitive
    EXPECT_EQ(capture.text(), "");
    EXPECT_EQ(registry->toString(), before);
    EXPECT_NE(registry->getPool("effectPool"), registry->getPool("effectTemplatePool"));
}

TEST_F(DataPoolRegistryTest, AddingUnderARegisteredNameReplacesAndDestroysTheOldPool) {
    // Declared before the registry, so it outlives it and also catches the line printed when the
    // second pool dies at the end of the test.
    CoutCapture capture;
    DataPoolRegistry registry;
    registry.addPool("objectPool", std::make_unique<NamedPool>("first"));
    auto second = std::make_unique<NamedPool>("second");
    // The address has to be taken before the move, which leaves second empty.
    DataPool* secondPointer = second.get();
    registry.addPool("objectPool", std::move(second));
    // Only the first pool is gone at this point; the second is alive inside the registry.
    EXPECT_EQ(capture.text(), "[Dispose first]\n");
    EXPECT_EQ(registry.getPool("objectPool"), secondPointer);
    EXPECT_EQ(registry.toString(), "second dump\n");
}

TEST_F(DataPoolRegistryTest, EmptyRegistryDumpsNothing) {
    DataPoolRegistry registry;
    EXPECT_EQ(registry.toString(), "");
}

} // namespace
