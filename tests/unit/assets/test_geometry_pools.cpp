/*
 * Checks the binary, animation and object pools on their own, then the loading phases that fill
 * them from files on disk. The pool tests compare exact dump text and the lines printed when a
 * pool is destroyed, so wording, order and spacing all matter. The phase tests share a fixture
 * that points the program's globals at its own pools, parameters and progress bar. A test writes
 * parameter blocks and small files, runs one phase, then compares the console log, the error
 * message, the pool contents and the step count. The blocks must be in place before the phase
 * runs, because the phase receives nothing but the message to fill in.
 */
#include <gtest/gtest.h>

#include "loading/LoadPhases.h"
#include "support/TempDir.h"

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "app/ProgramState.h"
#include "assets/AnimationWriter.h"
#include "assets/DataAnimationPool.h"
#include "assets/DataBinaryPool.h"
#include "assets/DataObjectPool.h"
#include "assets/ObjectWriter.h"
#include "runtime/CurrentPools.h"
#include "runtime/DemoState.h"
#include "script/ParameterGroup.h"
#include "show/VRLShowcore.h"
#include "stage/ProgressBar.h"

namespace {

using ::testing::internal::CaptureStdout;
using ::testing::internal::GetCapturedStdout;

// Counts loading steps without drawing anything.
class CountingBar : public ProgressBar {
public:
    // Stepping needs no window because draw() is empty; the tests read the inherited count to see
    // how many steps a phase made.
    CountingBar() : ProgressBar(100) {}
    void draw() override {}
};

// The byte value 7 has no meaning here: the dumps and checks look at the size alone.
std::unique_ptr<Binary> blob(size_t size) {
    return std::make_unique<Binary>(std::vector<uint8_t>(size, 7));
}

// Keyframes are default-constructed, since the dump shows how many there are and not what they
// hold.
std::unique_ptr<Animation> animationOf(int keyframes) {
    auto animation = std::make_unique<Animation>();
    animation->keyframes.resize(static_cast<size_t>(keyframes));
    return animation;
}

// The dump is compared as one string, so an empty pool must still print its count line. "greets"
// is added last but listed first, which shows that order comes from the names and not from the
// adds.
TEST(BinaryPool, DumpsCountAndEntriesInNameOrder) {
    DataBinaryPool pool;
    EXPECT_EQ(pool.toString(), "DataBinaryPool {\n    num3dObjects = 0\n}\n");
    pool.addBinary("tiles", blob(3));
    pool.addBinary("greets", blob(5100));
    EXPECT_EQ(pool.size(), 2);
    EXPECT_EQ(pool.toString(), "DataBinaryPool {\n    num3dObjects = 2\n    greets = Binary { size = 5100 }\n"
                               "    tiles = Binary { size = 3 }\n}\n");
    EXPECT_TRUE(pool.contains("tiles"));
    // Lookup is case-sensitive, and an unknown name gives a null pointer rather than an error.
    EXPECT_FALSE(pool.contains("Tiles"));
    EXPECT_EQ(pool.getBinary("none"), nullptr);
    EXPECT_EQ(pool.getBinary("tiles")->size(), 3);
}

// size() reports how many adds were made, not how many items are held. Two adds under "map"
// therefore give 2, while the disposal log has a single "map" line because the second blob took
// the place of the first.
TEST(BinaryPool, ReplacingANameKeepsOneItemAndCountsBothAdds) {
    auto pool = std::make_unique<DataBinaryPool>();
    pool->addBinary("map", blob(1));
    pool->addBinary("map", blob(2));
    EXPECT_EQ(pool->getBinary("map")->size(), 2);
    EXPECT_EQ(pool->size(), 2);
    // The capture has to start before reset(), as the destructor itself prints these lines.
    CaptureStdout();
    pool.reset();
    EXPECT_EQ(GetCapturedStdout(), "[Dispose binaryPool]\n -> delete map\n");
}

// The three adds leave two entries: the second "zoom", with 6 keyframes, displaces the one with 4.
// Both the dump and the disposal list put "flight" before "zoom".
TEST(AnimationPool, DumpsAndDisposesInNameOrder) {
    auto pool = std::make_unique<DataAnimationPool>();
    EXPECT_EQ(pool->toString(), "AnimationPool {\n}\n");
    pool->addAnimation("zoom", animationOf(4));
    pool->addAnimation("flight", animationOf(12));
    pool->addAnimation("zoom", animationOf(6));
    EXPECT_EQ(pool->size(), 3); // every add counts
    EXPECT_EQ(pool->toString(), "AnimationPool {\n    flight = Animation { keyframes = 12 }\n"
                                "    zoom = Animation { keyframes = 6 }\n}\n");
    EXPECT_EQ(pool->getAnimation("zoom")->keyframes.size(), 6u);
    EXPECT_EQ(pool->getAnimation("none"), nullptr);
    CaptureStdout();
    pool.reset();
    EXPECT_EQ(GetCapturedStdout(), "[Dispose animationPool]\n -> delete flight\n -> delete zoom\n");
}

// Unlike the other two pools, this dump stays the same with two objects inside, so only size(),
// lookups and the disposal log reveal the contents.
TEST(ObjectPool, ListsNoEntriesButDisposesEach) {
    auto pool = std::make_unique<DataObjectPool>();
    EXPECT_EQ(pool->toString(), "DataObjectPool {\n}\n");
    pool->addObject("tv", std::make_unique<Object3D>());
    pool->addObject("boombox", std::make_unique<Object3D>());
    EXPECT_EQ(pool->size(), 2);
    EXPECT_EQ(pool->toString(), "DataObjectPool {\n}\n");
    EXPECT_TRUE(pool->contains("tv"));
    EXPECT_EQ(pool->getObject("radio"), nullptr);
    CaptureStdout();
    pool.reset();
    EXPECT_EQ(GetCapturedStdout(), "[Dispose objectPool]\n -> delete boombox\n -> delete tv\n");
}

// The phases read the system parameters and fill the current pools.
class GeometryPhaseTest : public ::testing::Test {
protected:
    // Phases reach their inputs and outputs through these globals, so each must point at the
    // fixture's members before a phase is called. The pointers do not own anything; the members
    // belong to the fixture.
    void SetUp() override {
        // The slash matters because a phase joins path and file name with nothing in between.
        directory = folder.string() + "/";
        DemoState::shared.parameters = &parameters;
        ProgressBar::active = &bar;
        CurrentPools::binaries = &binaries;
        CurrentPools::animations = &animations;
        CurrentPools::objects = &objects;
    }
    // gtest calls this before it destroys the fixture, so the members the globals were pointed at
    // still exist while the state is reset.
    void TearDown() override { resetProgramState(); }

    // Builds a whole group first and then hands its ownership to the set. Calling it again with
    // the same name makes the later group the one a phase reads, which the broken-object test
    // relies on.
    void block(const std::string& name, const std::vector<std::pair<std::string, std::string>>& entries) {
        auto group = std::make_unique<ParameterGroup>();
        for (const auto& [key, value] : entries)
            group->set(key, value);
        parameters.insert(name, std::move(group));
    }

    // Binary mode keeps the bytes untranslated on every platform. The stream closes on return, so
    // the file is complete before a phase opens it.
    void writeBytes(const std::string& name, const std::vector<uint8_t>& bytes) {
        std::ofstream out(directory + name, std::ios::binary);
        out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    }

    // Must stay above the reference below, which binds to its path: members are initialised in
    // declaration order.
    TempDir temp{"unit"};
    const std::filesystem::path& folder = temp.path;
    std::string directory;
    ParameterGroupSet parameters;
    CountingBar bar;
    // Pools are silenced at the end of each test by the capture of their disposal.
    DataBinaryPool binaries;
    DataAnimationPool animations;
    DataObjectPool objects;
};

// The entries are given as b, a, yet the log shows a's file first. The bar stays at 0 because this
// phase, unlike the animation and object phases, makes no step per file.
TEST_F(GeometryPhaseTest, BinaryPhaseLoadsInNameOrderWithoutSteps) {
    block("paths", {{"misc", directory}});
    block("binary", {{"b", "second.bin"}, {"a", "first.bin"}});
    writeBytes("first.bin", {1, 2, 3});
    writeBytes("second.bin", {9});
    std::string message;
    CaptureStdout();
    EXPECT_TRUE(loadBinaryPhase(message));
    EXPECT_EQ(GetCapturedStdout(), "[Loading Binary Data]\nLoading binary : '" + directory +
                                       "first.bin'\nLoading binary : '" + directory + "second.bin'\n");
    EXPECT_EQ(binaries.size(), 2);
    EXPECT_EQ(binaries.getBinary("a")->size(), 3);
    EXPECT_EQ(bar.count, 0);
}

// With a present, b missing and c present, loading ends at b. What was loaded before the failure
// stays in the pool, so a is held and c is not.
TEST_F(GeometryPhaseTest, BinaryPhaseStopsAtTheFirstMissingFile) {
    block("paths", {{"misc", directory}});
    block("binary", {{"a", "first.bin"}, {"b", "missing.bin"}, {"c", "third.bin"}});
    writeBytes("first.bin", {1});
    writeBytes("third.bin", {3});
    std::string message;
    CaptureStdout();
    EXPECT_FALSE(loadBinaryPhase(message));
    GetCapturedStdout();
    EXPECT_EQ(message, "Failed to binary data!\nFile : '" + directory + "missing.bin'");
    EXPECT_TRUE(binaries.contains("a"));
    EXPECT_FALSE(binaries.contains("c"));
}

// The file does exist inside the folder, but the phase looks for the folder's name with
// "first.bin" stuck to its end, and the message shows that joined path.
TEST_F(GeometryPhaseTest, APathWithoutSeparatorIsGluedToTheName) {
    block("paths", {{"misc", folder.string()}});
    block("binary", {{"a", "first.bin"}});
    writeBytes("first.bin", {1});
    std::string message;
    CaptureStdout();
    EXPECT_FALSE(loadBinaryPhase(message));
    GetCapturedStdout();
    EXPECT_EQ(message, "Failed to binary data!\nFile : '" + folder.string() + "first.bin'");
}

// An animation without keyframes is a valid file and earns a step like the other, hence 2 steps
// for 2 files. The log line names the alias as well as the path.
TEST_F(GeometryPhaseTest, AnimationPhaseLoadsLogsAndSteps) {
    block("paths", {{"misc", directory}});
    block("animation", {{"zcam", "z.ani"}, {"acam", "a.ani"}});
    ASSERT_TRUE(writeAnimationFile(directory + "a.ani", {{1, 2, 3, 4, 5}, {6, 7, 8, 9, 10}}));
    ASSERT_TRUE(writeAnimationFile(directory + "z.ani", {}));
    std::string message;
    CaptureStdout();
    EXPECT_TRUE(loadAnimationPhase(message)) << message;
    EXPECT_EQ(GetCapturedStdout(), "[Loading Animation Data]\nLoaded '" + directory +
                                       "a.ani' using alias acam\n" + "Loaded '" + directory +
                                       "z.ani' using alias zcam\n");
    EXPECT_EQ(animations.size(), 2);
    EXPECT_EQ(animations.getAnimation("acam")->keyframes.size(), 2u);
    EXPECT_EQ(bar.count, 2);
}

// The header promises 2 frames but a single pos/rot pair follows, so the loader counts 1. No
// "Loaded" line appears, since it is written only after success, and good.ani is never reached:
// pool and bar both stay at 0.
TEST_F(GeometryPhaseTest, AnimationPhaseFailsWithTheLoaderMessage) {
    block("paths", {{"misc", directory}});
    block("animation", {{"a", "bad.ani"}, {"b", "good.ani"}});
    std::ofstream(directory + "bad.ani") << "VRLANI1\nframes 2\npos 0 0 0\nrot 0 0\n";
    ASSERT_TRUE(writeAnimationFile(directory + "good.ani", {}));
    std::string message;
    CaptureStdout();
    EXPECT_FALSE(loadAnimationPhase(message));
    EXPECT_EQ(GetCapturedStdout(), "[Loading Animation Data]\n");
    EXPECT_EQ(message, "Error while loading animation data\nFile : '" + directory +
                           "bad.ani' declares 2 keyframes but holds only 1\n");
    EXPECT_EQ(animations.size(), 0);
    EXPECT_EQ(bar.count, 0);
}

// A file with no meshes still yields an object with a root node, so callers can tell an empty
// object from a failed load.
TEST_F(GeometryPhaseTest, ObjectPhaseLoadsAndSteps) {
    block("paths", {{"object", directory}});
    block("objects", {{"empty", "empty.obj"}});
    ASSERT_TRUE(writeObjectFile(directory + "empty.obj", {}));
    std::string message;
    CaptureStdout();
    EXPECT_TRUE(loadObjectPhase(message)) << message;
    EXPECT_EQ(GetCapturedStdout(), "[Loading 3D Objects]\nLoading : '" + directory + "empty.obj'\n");
    ASSERT_NE(objects.getObject("empty"), nullptr);
    EXPECT_NE(objects.getObject("empty")->root, nullptr);
    EXPECT_EQ(bar.count, 1);
}

// Here the "Loading" line comes before the attempt, so it is logged even for a file that is not
// there. Neither failure may add to the pool or move the bar.
TEST_F(GeometryPhaseTest, ObjectPhaseFailsOnAMissingOrBrokenFile) {
    block("paths", {{"object", directory}});
    block("objects", {{"a", "missing.obj"}});
    std::string message;
    CaptureStdout();
    EXPECT_FALSE(loadObjectPhase(message));
    EXPECT_EQ(GetCapturedStdout(), "[Loading 3D Objects]\nLoading : '" + directory + "missing.obj'\n");
    EXPECT_EQ(message, "Object '" + directory + "missing.obj' not found");

    block("objects", {{"a", "negative.obj"}});
    // An empty mesh list with a declared count of -3: the loader has to reject the number itself.
    // The same message string is used again, so the phase must overwrite the earlier text.
    writeBytes("negative.obj", objectBytes({}, -3));
    CaptureStdout();
    EXPECT_FALSE(loadObjectPhase(message));
    GetCapturedStdout();
    EXPECT_EQ(message, "Object '" + directory + "negative.obj' has a negative mesh count (-3)");
    EXPECT_EQ(objects.size(), 0);
    EXPECT_EQ(bar.count, 0);
}

} // namespace
