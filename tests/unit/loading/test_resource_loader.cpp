// The loader's own steps without a window: pool creation, the step count of the loading bar,
// the effect phase, the report and the tear-down order.
#include <gtest/gtest.h>

#include "app/EffectRegistry.h"
#include "app/ProgramState.h"
#include "support/TempDir.h"

#include <filesystem>
#include <fstream>

#include "loading/ResourceLoader.h"
#include "runtime/ActionPool.h"
#include "runtime/CurrentPools.h"
#include "runtime/DataEffectPool.h"
#include "runtime/DemoState.h"
#include "runtime/Timeline.h"
#include "show/VRLShowcore.h"
#include "stage/ProgressBar.h"
#include "support/RuntimeTestSupport.h"

namespace fs = std::filesystem;

namespace {

// Counts steps without drawing (no GL context here).
class CountingBar : public ProgressBar {
public:
    void draw() override { ++draws; }
    int draws = 0;
};

class ResourceLoaderTest : public ::testing::Test {
protected:
    // Runs after a failed ASSERT too, so pools are deleted wherever a test stopped. The null check
    // covers tests that already reset the loader themselves.
    void TearDown() override {
        if (loader)
            loader->deletePools();
        loader.reset();
        resetProgramState();
    }

    // Puts the script header and a paths block in front of the body, so a test writes only the
    // blocks it is about; an empty body still gives a script that parses. SHOWCORE_SOURCE_DIR must
    // be a string literal, as it is joined to its neighbours at compile time. Each call uses the
    // same file name.
    std::string writeScript(const std::string& body) {
        temp.write("script.txt", "{VRLDS1}\npaths {\n definition = " SHOWCORE_SOURCE_DIR
                                 "/resources/definitions/;\n}\n" +
                                     body);
        return temp.file("script.txt");
    }

    TempDir temp{"loader"};
    // An alias of the path inside temp, not a copy, so it is valid only as long as temp is.
    const fs::path& dir = temp.path;
    std::unique_ptr<ResourceLoader> loader;
};

TEST_F(ResourceLoaderTest, CreatesNinePoolsTemplatesAndEvents) {
    // The script name does not matter here: the test stops after createPools and never calls
    // parseScript.
    loader = std::make_unique<ResourceLoader>("unused.txt", registerEffectTemplates);
    CoutCapture log;
    ASSERT_TRUE(loader->createPools());
    // Compares the whole text, so an extra, missing or reordered line from createPools fails the
    // test.
    EXPECT_EQ(log.text(), "[Creating DataPools]\n[Creating Pool objects]\n[Adding effect templates]\n"
                          "[Adding event templates]\n");
    for (const char* name : {"objectPool", "texturePool", "animationPool", "effectTemplatePool", "effectPool",
                             "binaryPool", "eventPool", "shaderPool", "fboPool"})
        EXPECT_NE(DemoState::shared.data->getPool(name), nullptr) << name;
    EXPECT_TRUE(CurrentPools::effectTemplates->contains("DisplayTexture"));
    EXPECT_TRUE(CurrentPools::effectTemplates->contains("FadeEffect"));
    EXPECT_NE(DemoState::shared.action, nullptr);
}

TEST_F(ResourceLoaderTest, StepCountFollowsTheResourceBlocks) {
    struct Case {
        const char* blocks;
        int total;
    };
    // The total is three fixed steps plus one for each entry in the resource blocks: three images
    // give 3 + 3 = 6, two objects give 3 + 2 = 5, and one object, one animation and one
    // framebuffer give 3 + 1 + 1 + 1 = 6. The framebuffer's comma-separated values still count as
    // one entry.
    const Case cases[] = {
        {"", 3},
        {"graphics {\n a = a.png;\n b = b.png;\n c = c.png;\n}\n", 6},
        {"objects {\n a = a.obj;\n b = b.obj;\n}\n", 5},
        {"objects {\n a = a.obj;\n}\nanimation {\n p = p.txt;\n}\nframebuffers {\n f = 8, 8, "
         "COLOR_BUFFER;\n}\n",
         6},
    };
    for (const Case& c : cases) {
        loader = std::make_unique<ResourceLoader>(writeScript(c.blocks), registerEffectTemplates);
        CoutCapture log;
        loader->createPools();
        auto bar = std::make_unique<CountingBar>();
        // The bar has to be in place before parseScript, which sets its total and makes a bar of
        // its own when there is none. release() gives up the unique_ptr's ownership, so the bar
        // outlives this scope.
        ProgressBar::active = bar.release();
        ASSERT_TRUE(loader->parseScript()) << loader->getMessage();
        EXPECT_EQ(ProgressBar::active->total, c.total) << c.blocks;
        // Each round ends with its pools deleted and the current-pool pointers reset, so the next
        // loader's createPools does not start among the previous round's objects. The loader is
        // null after the last round, and TearDown then skips it.
        loader->deletePools();
        loader.reset();
        CurrentPools::reset();
    }
}

TEST_F(ResourceLoaderTest, PlainBarIsMadeWhenNoneExists) {
    loader = std::make_unique<ResourceLoader>(writeScript(""), registerEffectTemplates);
    CoutCapture log;
    // No bar is installed before parsing, unlike in the other tests that parse a script
    // successfully.
    loader->createPools();
    ASSERT_TRUE(loader->parseScript());
    ASSERT_NE(ProgressBar::active, nullptr);
    EXPECT_EQ(ProgressBar::active->total, 3);
}

TEST_F(ResourceLoaderTest, ParseFailureKeepsTheParserText) {
    loader = std::make_unique<ResourceLoader>((dir / "missing.txt").string(), registerEffectTemplates);
    CoutCapture log;
    loader->createPools();
    EXPECT_FALSE(loader->parseScript());
    EXPECT_FALSE(loader->ok);
    // The parser's sentence reaches getMessage unchanged, with the full path that was passed to
    // the constructor.
    EXPECT_EQ(loader->getMessage(), "DemoScriptParser : '" + (dir / "missing.txt").string() + "' not found!");
}

TEST_F(ResourceLoaderTest, EffectsAreMadeInNameOrderAndTimelineErrorsKeepOk) {
    // The script names b before a, so finding a at index 0 below shows that the order comes from
    // the names and not from the script. The timeline names ghost, which no block defines;
    // parseScript still succeeds, because the name is looked up only in parseTimeline.
    loader =
        std::make_unique<ResourceLoader>(writeScript("b*FadeEffect {\n label = b;\n}\na*FadeEffect {\n label "
                                                     "= a;\n}\ntimeline {\n ghost.start(00:00:000);\n}\n"),
                                         registerEffectTemplates);
    CoutCapture log;
    loader->createPools();
    ProgressBar::active = new CountingBar();
    ASSERT_TRUE(loader->parseScript());
    ASSERT_TRUE(loader->createEffectObjects());
    // Both lines read the same, so this shows only that two instances were made; the keyAt checks
    // below show the order.
    EXPECT_NE(log.text().find("[Create effect objects]\nCreating instance of FadeEffect\n"
                              "Creating instance of FadeEffect\n"),
              std::string::npos);
    EXPECT_EQ(CurrentPools::effects->keyAt(0), "a");
    EXPECT_EQ(CurrentPools::effects->keyAt(1), "b");

    EXPECT_FALSE(loader->parseTimeline());
    EXPECT_TRUE(loader->ok); // a timeline failure does not clear the loader's flag
    EXPECT_EQ(loader->getMessage(),
              "Error Pasing Timeline!\nScript object 'ghost' not found\nProbable Cause : Spelling error?");
    // A failed parse leaves no half-built timeline in the shared state.
    EXPECT_EQ(DemoState::shared.timeline, nullptr);
}

// The loader owns what its steps create and the program-wide record points at it: a new timeline
// starts the clock without a start position, a rebuild starts from an empty action pool without a
// timeline, and a loader that ends without deletePools leaves no field pointing at a deleted object.
TEST_F(ResourceLoaderTest, OwnsTheProgramWideObjectsAndClearsTheirFields) {
    loader = std::make_unique<ResourceLoader>(
        writeScript("a*FadeEffect {\n label = a;\n}\ntimeline {\n a.start(00:01:000);\n}\n"),
        registerEffectTemplates);
    CoutCapture log;
    loader->createPools();
    ProgressBar::active = new CountingBar();
    ASSERT_TRUE(loader->parseScript());
    loader->createEffectObjects();
    // A non-zero value, so the zero expected below can only come from parseTimeline.
    DemoState::shared.startOffset = 5000; // the start position of an earlier timeline
    ASSERT_TRUE(loader->parseTimeline());
    EXPECT_EQ(DemoState::shared.startOffset, 0u);
    ASSERT_NE(DemoState::shared.timeline, nullptr);
    // The script starts a at 00:01:000, which is 1000 ms, so an update at exactly the start time
    // must already run it.
    DemoState::shared.timeline->update(1000);
    ASSERT_EQ(DemoState::shared.action->runningKeys(), std::vector<std::string>{"050_a"});

    // Set again because parseTimeline has zeroed it; the check below then tests clearPlayback
    // itself.
    DemoState::shared.startOffset = 7000;
    loader->clearPlayback();
    EXPECT_EQ(DemoState::shared.timeline, nullptr);
    ASSERT_NE(DemoState::shared.action, nullptr);
    EXPECT_TRUE(DemoState::shared.action->runningKeys().empty());
    EXPECT_EQ(DemoState::shared.startOffset, 0u);
    // clearPlayback drops only the playback side: the data pools stay, so a new timeline can use
    // the resources already loaded.
    EXPECT_NE(DemoState::shared.data, nullptr);

    // Ends the loader without deletePools. The shared fields must still become null, and none of
    // the "delete VRLShowcore::" lines that deletePools prints may appear.
    loader.reset();
    EXPECT_EQ(log.text().find("delete VRLShowcore::"), std::string::npos) << log.text();
    EXPECT_EQ(DemoState::shared.parameters, nullptr);
    EXPECT_EQ(DemoState::shared.effects, nullptr);
    EXPECT_EQ(DemoState::shared.data, nullptr);
    EXPECT_EQ(DemoState::shared.action, nullptr);
    EXPECT_EQ(CurrentPools::effects, nullptr);
    // The loader does not delete the bar, so the test frees it. The pointer is cleared at once,
    // before TearDown resets the program state, so that nothing later finds a deleted bar.
    delete ProgressBar::active;
    ProgressBar::active = nullptr;
}

TEST_F(ResourceLoaderTest, ReportAndTearDownInOrder) {
    // Only stop is given; the report must also show start, with its default of 00:00:000.
    loader = std::make_unique<ResourceLoader>(writeScript("system {\n stop = 00:01:000;\n}\n"),
                                              registerEffectTemplates);
    CoutCapture log;
    loader->createPools();
    ProgressBar::active = new CountingBar();
    ASSERT_TRUE(loader->parseScript());
    loader->dumpResources();
    // Called while the capture is still active, so one text holds the report followed by the
    // tear-down lines.
    loader->deletePools();
    const std::string text = log.text();
    // The pieces must appear in this order, but other output may stand between them. The pool
    // sections follow the names the pools are registered under, not their printed titles:
    // DataObjectPool comes after FBOPool because objectPool sorts after fboPool.
    const char* order[] = {"# Resources",
                           "system {\n    start = 00:00:000;\n    stop = 00:01:000;\n}\n",
                           "--------------------- DataPools",
                           "AnimationPool {",
                           "DataBinaryPool {",
                           "EffectPool {",
                           "EventPool {",
                           "FBOPool {",
                           "DataObjectPool {",
                           "ShaderPool {",
                           "DataTexturePool {",
                           "No Data\n####",
                           "[Deleting Pools]\n",
                           "delete VRLShowcore::parameters\n",
                           "delete VRLShowcore::effects\n",
                           "delete VRLShowcore::data\n",
                           "[Dispose animationPool]",
                           "[Dispose binaryPool]",
                           "[Dispose effectPool]",
                           "[Dispose eventPool]",
                           "[Dispose objectPool]",
                           "[Dispose texturePool]",
                           "delete VRLShowcore::action\n"};
    size_t at = 0;
    for (const char* piece : order) {
        size_t found = text.find(piece, at);
        ASSERT_NE(found, std::string::npos) << "missing or out of order: " << piece << "\n" << text;
        // The next search starts at the beginning of this match, not behind it, so a piece listed
        // twice in a row would match the same text twice.
        at = found;
    }
    // No timeline was parsed here, so tear-down must not report deleting one.
    EXPECT_EQ(text.find("delete VRLShowcore::timeline"), std::string::npos);
    EXPECT_EQ(text.find("delete VRLShowcore::glExtensions"), std::string::npos);
    EXPECT_EQ(DemoState::shared.data, nullptr);
    loader.reset();
}

} // namespace
