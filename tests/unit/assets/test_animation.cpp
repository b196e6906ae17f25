/*
 * Checks keyframe paths from text file to camera. AnimationLoader turns text into an Animation or
 * leaves a message, Animation::sample maps a position along the path to a current keyframe by
 * linear or spline interpolation, and AnimationPlayer converts a time into that position and
 * copies the result to the shared Camera. Camera::advance then builds the rotation matrix and
 * moves the camera along its forward direction. Camera::shared is global, so the fixtures for
 * files and for the player reset the program state before and after each test.
 */
#include <gtest/gtest.h>

#include "support/ParamNames.h"

#include "app/ProgramState.h"
#include "support/TempDir.h"

#include <cmath>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "assets/Animation.h"
#include "assets/AnimationWriter.h"
#include "assets/Camera.h"

namespace {

// Each field grows at its own rate, so swapped fields show up as wrong values. Keyframe 1 is (10,
// -2, 0.5, 15, -7.5) and keyframe 2 is (20, -4, 2, 30, -15), in the order x, y, z, pitch, yaw.
std::vector<Keyframe> path(int n) {
    std::vector<Keyframe> keyframes;
    for (int k = 0; k < n; ++k)
        keyframes.push_back({k * 10.0f, -2.0f * k, 0.5f * k * k, 15.0f * k, -7.5f * k});
    return keyframes;
}

// Compares with GoogleTest's tolerance of a few units in the last place, since sampled values come
// out of float arithmetic.
void expectKeyframe(const Keyframe& actual, const Keyframe& expected) {
    EXPECT_FLOAT_EQ(actual.x, expected.x);
    EXPECT_FLOAT_EQ(actual.y, expected.y);
    EXPECT_FLOAT_EQ(actual.z, expected.z);
    EXPECT_FLOAT_EQ(actual.pitch, expected.pitch);
    EXPECT_FLOAT_EQ(actual.yaw, expected.yaw);
}

class AnimationFileTest : public ::testing::Test {
protected:
    void SetUp() override { resetProgramState(); }
    void TearDown() override { resetProgramState(); }

    std::string write(const std::string& name, const std::string& text) {
        const std::string file = (folder / name).string();
        // The stream is a temporary, so the file is flushed and closed at the end of this
        // statement, before a loader opens it. Binary mode keeps line ends exactly as given.
        std::ofstream(file, std::ios::binary) << text;
        return file;
    }

    TempDir temp{"unit"};
    // Refers to a member of temp, so it has to stay declared after it.
    const std::filesystem::path& folder = temp.path;
};

TEST_F(AnimationFileTest, WriterOutputReadsBackExactly) {
    const std::string file = (folder / "flight.ani").string();
    std::vector<Keyframe> keyframes = path(5);
    // 0.1 and -123.456789 have no exact binary form, so they survive only if the writer prints
    // enough digits; nine significant ones are enough for a float. The comparisons below are
    // therefore exact, without tolerance.
    keyframes[3].x = 0.1f;
    keyframes[4].yaw = -123.456789f;
    ASSERT_TRUE(writeAnimationFile(file, keyframes));

    AnimationLoader loader(file);
    std::unique_ptr<Animation> animation = loader.load();
    ASSERT_NE(animation, nullptr) << loader.message;
    EXPECT_TRUE(loader.loaded);
    ASSERT_EQ(animation->keyframes.size(), keyframes.size());
    for (size_t k = 0; k < keyframes.size(); ++k) {
        EXPECT_EQ(animation->keyframes[k].x, keyframes[k].x);
        EXPECT_EQ(animation->keyframes[k].yaw, keyframes[k].yaw);
        EXPECT_EQ(animation->keyframes[k].pitch, keyframes[k].pitch);
    }
    // The file was written from keyframes alone, and a loaded path starts out in linear mode.
    EXPECT_EQ(animation->mode, Animation::Linear);
    EXPECT_EQ(animation->toString(), "Animation { keyframes = 5 }\n");
}

// The expected keyframe is the last one, which also shows where reading stopped.
struct TextCase {
    const char* title;
    const char* text;
    int keyframes;
    Keyframe last;
};

class AnimationTextTable : public ::testing::TestWithParam<TextCase> {};

TEST_P(AnimationTextTable, Loads) {
    // parse works on the text alone; the path is not opened and serves only to name the file in
    // messages.
    AnimationLoader loader("misc/path.ani");
    std::unique_ptr<Animation> animation = loader.parse(GetParam().text);
    ASSERT_NE(animation, nullptr) << loader.message;
    ASSERT_EQ(static_cast<int>(animation->keyframes.size()), GetParam().keyframes);
    // Calling back() on an empty vector is undefined, so paths without keyframes are checked by
    // their count only.
    if (GetParam().keyframes > 0)
        expectKeyframe(animation->keyframes.back(), GetParam().last);
}

// The count decides how much is read: with n 1 a second p and r pair is ignored, and with no count
// line the result is an empty path rather than a failure. A line with too few numbers fills the
// rest with zero, so "p 6" gives (6, 0, 0).
INSTANTIATE_TEST_SUITE_P(
    Files, AnimationTextTable,
    ::testing::Values(
        TextCase{"TrailingBlanksAfterMagic", "VRLANI1  \t\nn 1\np 1 2 3\nr 4 5\n", 1, {1, 2, 3, 4, 5}},
        TextCase{"CarriageReturns", "VRLANI1\r\nn 1\r\np 1.5 -2 3\r\nr 4 5\r\n", 1, {1.5f, -2, 3, 4, 5}},
        TextCase{"BlankLinesAreSkipped",
                 "\n  \nVRLANI1\n\nn   2\n p 0 0 0\nr 0 0\n\n\tp 7 8 9\n   \nr 1 2\n",
                 2,
                 {7, 8, 9, 1, 2}},
        TextCase{"MissingFieldsReadAsZero", "VRLANI1\nn 1\np 6\nr\n", 1, {6, 0, 0, 0, 0}},
        TextCase{"LinesAfterTheLastKeyframeAreIgnored",
                 "VRLANI1\nn 1\np 1 1 1\nr 2 2\np 9 9 9\nr 9 9\n",
                 1,
                 {1, 1, 1, 2, 2}},
        TextCase{"ZeroCount", "VRLANI1\nn 0\n", 0, {}}, TextCase{"NoCountLine", "VRLANI1\n", 0, {}}),
    [](const auto& info) { return std::string(info.param.title); });

struct FailureCase {
    const char* title;
    const char* text;
    const char* message;
};

class AnimationFailureTable : public ::testing::TestWithParam<FailureCase> {};

// The message is compared whole, line ends included, so a change of wording in the loader has to
// be made here too.
TEST_P(AnimationFailureTable, FailsWithItsMessage) {
    AnimationLoader loader("misc/path.ani");
    EXPECT_EQ(loader.parse(GetParam().text), nullptr);
    EXPECT_FALSE(loader.loaded);
    EXPECT_EQ(loader.message, GetParam().message);
}

// A keyframe counts only when both its p and its r line are there: three p lines with two r lines
// make 2, not 3. The huge count is the largest 32-bit int and must end in the same message as any
// other count the lines cannot meet. An empty file fails at the header check.
INSTANTIATE_TEST_SUITE_P(
    Files, AnimationFailureTable,
    ::testing::Values(
        FailureCase{"WrongMagic", "VRLANI2\nn 0\n",
                    "Error while loading animation data\nFile : 'misc/path.ani' have invalid header\n"},
        FailureCase{"NegativeCount", "VRLANI1\nn -5\n",
                    "Error while loading animation data\nFile : 'misc/path.ani' declares a negative keyframe "
                    "count (-5)\n"},
        FailureCase{"EmptyFile", "",
                    "Error while loading animation data\nFile : 'misc/path.ani' have invalid header\n"},
        FailureCase{
            "CountBeyondTheLines", "VRLANI1\nn 3\np 1 2 3\nr 0 0\np 1 2 3\nr 0 0\np 1 2 3\n",
            "Error while loading animation data\nFile : 'misc/path.ani' declares 3 keyframes but holds "
            "only 2\n"},
        FailureCase{
            "HugeCount", "VRLANI1\nn 2147483647\n",
            "Error while loading animation data\nFile : 'misc/path.ani' declares 2147483647 keyframes but "
            "holds only 0\n"}),
    [](const auto& info) { return std::string(info.param.title); });

// A file that cannot be found gets a message of its own, distinct from the one for a bad header.
TEST_F(AnimationFileTest, MissingFileNamesThePath) {
    const std::string file = (folder / "none.ani").string();
    AnimationLoader loader(file);
    EXPECT_EQ(loader.load(), nullptr);
    EXPECT_FALSE(loader.loaded);
    EXPECT_EQ(loader.message, "Error while loading animation data\nFile '" + file + "' not found!\n");
}

TEST_F(AnimationFileTest, LoadsFromDisk) {
    // The lines begin with frames, pos and rot instead of the n, p and r of the tables, and must
    // be read the same way.
    AnimationLoader loader(write("a.ani", "VRLANI1\nframes 1\npos 1 2 3\nrot 4 5\n"));
    std::unique_ptr<Animation> animation = loader.load();
    ASSERT_NE(animation, nullptr);
    expectKeyframe(animation->keyframes[0], {1, 2, 3, 4, 5});
}

// The demo's camera paths, as tools/make_assets wrote them: long enough for the spline.
TEST(ShippedAnimations, LoadWithEnoughKeyframesForTheSpline) {
    // A spline segment needs one keyframe on either side of the two it joins, so four is the
    // smallest path that can be sampled.
    for (const char* file : {"orbit.ani", "sweep.ani", "flyin.ani"}) {
        AnimationLoader loader(std::string(SHOWCORE_SOURCE_DIR) + "/resources/misc/" + file);
        std::unique_ptr<Animation> animation = loader.load();
        ASSERT_NE(animation, nullptr) << loader.message;
        EXPECT_GE(animation->keyframes.size(), 4u) << file;
    }
}

// Three keyframes make two segments, so the position is scaled by 2: 0.5 lands on keyframe 1, and
// 0.25 halfway between keyframes 0 and 1, where x is 5.
TEST(AnimationSample, LinearInterpolatesNeighbours) {
    Animation animation;
    animation.keyframes = path(3);
    animation.sample(0.5f);
    expectKeyframe(animation.current, animation.keyframes[1]);
    animation.sample(0.25f);
    const Keyframe& a = animation.keyframes[0];
    const Keyframe& b = animation.keyframes[1];
    expectKeyframe(animation.current, {(a.x + b.x) / 2, (a.y + b.y) / 2, (a.z + b.z) / 2,
                                       (a.pitch + b.pitch) / 2, (a.yaw + b.yaw) / 2});
    animation.sample(0.0f);
    expectKeyframe(animation.current, animation.keyframes[0]);
}

// Mode 0 samples linearly and mode 1 along the spline; line is the complete output expected on
// stdout.
struct OutOfRangeCase {
    int mode;
    int keyframes;
    float x;
    const char* line;
};

class AnimationOutOfRange : public ::testing::TestWithParam<OutOfRangeCase> {};

TEST_P(AnimationOutOfRange, PrintsAndKeepsTheLastValue) {
    Animation animation;
    animation.keyframes = path(GetParam().keyframes);
    animation.mode = GetParam().mode;
    // Marker values that none of the paths contain, so any write to current during the failed
    // sample would be noticed.
    animation.current = {1, 2, 3, 4, 5};
    ::testing::internal::CaptureStdout();
    animation.sample(GetParam().x);
    EXPECT_EQ(::testing::internal::GetCapturedStdout(), GetParam().line);
    expectKeyframe(animation.current, {1, 2, 3, 4, 5});
}

// Linear sampling prints floor((n - 1) * x): 4 keyframes at -0.1 give -0.3, hence -1, where
// truncation would give a valid 0. The spline prints its last segment, n - 4, in brackets and then
// floor((n - 3) * x): 6 keyframes at 1.0 give [2] -> 3. The position 1.0 is already out of range
// in both modes.
INSTANTIATE_TEST_SUITE_P(
    Paths, AnimationOutOfRange,
    ::testing::Values(
        OutOfRangeCase{0, 3, 1.0f, "OUT OF RANGE 2\n(sampled at the end of its path)\n"},
        OutOfRangeCase{0, 1, 0.5f, "OUT OF RANGE 0\n(a path of 1 keyframes; linear sampling needs 2)\n"},
        OutOfRangeCase{0, 0, 0.5f, "OUT OF RANGE -1\n(a path of 0 keyframes; linear sampling needs 2)\n"},
        OutOfRangeCase{0, 4, -0.1f, "OUT OF RANGE -1\n(sampled before the start of its path)\n"},
        OutOfRangeCase{1, 6, 1.0f, "OUT OF RANGE [2] -> 3\n(sampled at the end of its path)\n"},
        OutOfRangeCase{1, 3, 0.0f,
                       "OUT OF RANGE [-1] -> 0\n(a path of 3 keyframes; spline sampling needs 4)\n"},
        OutOfRangeCase{1, 0, 1.0f,
                       "OUT OF RANGE [-4] -> -3\n(a path of 0 keyframes; spline sampling needs 4)\n"},
        OutOfRangeCase{1, 5, -0.5f, "OUT OF RANGE [1] -> -1\n(sampled before the start of its path)\n"}),
    [](const auto& info) {
        // Two linear cases share x = 0.5, so mode and position alone would give them the same
        // text; the index is passed to tell them apart.
        return caseName(info.index,
                        (info.param.mode == 1 ? "spline_x" : "linear_x") + std::to_string(info.param.x));
    });

TEST(AnimationSample, SplinePassesThroughItsKeyframes) {
    Animation animation;
    animation.keyframes = path(6);
    animation.mode = Animation::Spline;
    // The spline starts at keyframe 1, not 0; the outermost keyframes only shape the curve. Six
    // keyframes leave three segments.
    animation.sample(0.0f);
    expectKeyframe(animation.current, animation.keyframes[1]);
    // c = 3 * x = 1 exactly: segment 1 at f = 0 is keyframe 2.
    animation.sample(1.0f / 3.0f);
    expectKeyframe(animation.current, animation.keyframes[2]);
}

TEST(AnimationSample, SplineFollowsCatmullRom) {
    Animation animation;
    animation.mode = Animation::Spline;
    animation.keyframes = {
        {0, 0, 0, 0, 0}, {1, 0, 0, 0, 0}, {3, 0, 0, 0, 0}, {4, 0, 0, 0, 0}, {9, 0, 0, 0, 0}};
    // n = 5: c = 2 * 0.25 = 0.5, segment 0 at f = 0.5 between P1 = 1 and P2 = 3.
    animation.sample(0.25f);
    // The weights of the four neighbours at f = 0.5 are 0 * -0.125, 1 * 1.125, 3 * 1.125 and 4 *
    // -0.125, which sum to 4; half of that is 2. The fifth keyframe lies outside segment 0 and
    // must not count.
    const float f = 0.5f;
    const float expected = 0.5f * (0 * (-f + 2 * f * f - f * f * f) + 1 * (2 - 5 * f * f + 3 * f * f * f) +
                                   3 * (f + 4 * f * f - 3 * f * f * f) + 4 * (-f * f + f * f * f));
    EXPECT_FLOAT_EQ(animation.current.x, expected);
    EXPECT_FLOAT_EQ(animation.current.x, 2.0f);
}

TEST(AnimationSample, OtherModesSampleNothing) {
    Animation animation;
    animation.keyframes = path(6);
    // Neither linear nor spline: sample must print nothing and leave current as it was
    // constructed.
    animation.mode = 2;
    ::testing::internal::CaptureStdout();
    animation.sample(0.5f);
    EXPECT_EQ(::testing::internal::GetCapturedStdout(), "");
    expectKeyframe(animation.current, {});
}

class AnimationPlayerTest : public ::testing::Test {
protected:
    void SetUp() override {
        resetProgramState();
        animation.keyframes = path(3);
        // The interval runs from 10000 to 20000 in the milliseconds that update takes.
        player.start = Timestamp("00:10:000");
        player.end = Timestamp("00:20:000");
    }
    void TearDown() override { resetProgramState(); }

    Animation animation;
    // Holds a pointer to animation, so it is declared after it and destroyed before it.
    AnimationPlayer player{&animation};
};

TEST_F(AnimationPlayerTest, MovesTheCameraInsideItsInterval) {
    // (15000 - 10000) / 10000 = 0.5, which on three keyframes is exactly keyframe 1.
    player.update(15000);
    EXPECT_FLOAT_EQ(Camera::shared.position[0], 10.0f);
    EXPECT_FLOAT_EQ(Camera::shared.position[1], -2.0f);
    EXPECT_FLOAT_EQ(Camera::shared.position[2], 0.5f);
    EXPECT_FLOAT_EQ(Camera::shared.pitch, 15.0f);
    EXPECT_FLOAT_EQ(Camera::shared.yaw, -7.5f);
}

TEST_F(AnimationPlayerTest, LeavesTheCameraOutsideItsInterval) {
    Camera::shared.position = {1.0f, 2.0f, 3.0f};
    Camera::shared.pitch = 9.0f;
    // 9999 and 20001 miss the interval by one millisecond on either side. 4000000000 does not fit
    // a signed 32-bit int, so it would turn negative if the time were ever treated as signed.
    for (uint32_t t : {0u, 9999u, 20001u, 4000000000u})
        player.update(t);
    EXPECT_EQ(Camera::shared.position, (std::array<float, 3>{1.0f, 2.0f, 3.0f}));
    EXPECT_EQ(Camera::shared.pitch, 9.0f);

    // An interval of zero length has no position to compute, since it would mean dividing by zero;
    // even its own start time must leave the camera alone.
    player.end = player.start;
    player.update(10000);
    EXPECT_EQ(Camera::shared.pitch, 9.0f);

    // A player without an animation has to ignore updates instead of following its null pointer.
    AnimationPlayer empty(nullptr);
    empty.end = Timestamp("00:01:000");
    empty.update(500);
    EXPECT_EQ(Camera::shared.pitch, 9.0f);
}

TEST_F(AnimationPlayerTest, AtTheEndGivesTheLastSampleAgain) {
    // A position of 0.75 on two segments is 1.5, halfway between keyframes 1 and 2, so x is 15 and
    // yaw -11.25.
    player.update(17500);
    const Keyframe sampled = animation.current;
    // Clears the camera so that the values found below can only come from the second update. At
    // 20000 the position is 1.0, which sample refuses, but the player still copies the unchanged
    // current keyframe.
    Camera::shared.reset();
    ::testing::internal::CaptureStdout();
    player.update(20000);
    EXPECT_EQ(::testing::internal::GetCapturedStdout(), "OUT OF RANGE 2\n(sampled at the end of its path)\n");
    EXPECT_FLOAT_EQ(Camera::shared.position[0], sampled.x);
    EXPECT_FLOAT_EQ(Camera::shared.yaw, sampled.yaw);
}

// Every fifth element is on the diagonal of a 4 x 4 matrix, so the loop checks for the identity.
// Forward is -z, and with no speed advance leaves the position alone.
TEST(Camera, WithoutAnglesOrSpeedItOnlyTranslates) {
    Camera camera;
    camera.position = {1.0f, 2.0f, 3.0f};
    float rotation[16];
    camera.advance(rotation);
    for (int i = 0; i < 16; ++i)
        EXPECT_EQ(rotation[i], (i % 5 == 0) ? 1.0f : 0.0f) << i;
    EXPECT_EQ(camera.position, (std::array<float, 3>{1.0f, 2.0f, 3.0f}));
    EXPECT_FLOAT_EQ(camera.forward[2], -1.0f);
}

TEST(Camera, YawTurnsAboutYAndSpeedMovesAlongForward) {
    Camera camera;
    camera.yaw = 90.0f;
    camera.speed = 2.0f;
    float rotation[16];
    camera.advance(rotation);
    // A quarter turn about y: x goes to -z in the column-major matrix (element 2 = -1, element 8 = 1).
    EXPECT_NEAR(rotation[0], 0.0f, 1e-6f);
    EXPECT_NEAR(rotation[2], -1.0f, 1e-6f);
    EXPECT_NEAR(rotation[8], 1.0f, 1e-6f);
    EXPECT_NEAR(rotation[5], 1.0f, 1e-6f);
    EXPECT_NEAR(camera.forward[0], 1.0f, 1e-6f);
    EXPECT_NEAR(camera.forward[1], 0.0f, 1e-6f);
    EXPECT_NEAR(camera.forward[2], 0.0f, 1e-6f);
    EXPECT_NEAR(camera.position[0], 2.0f, 1e-6f);
    // Each call moves the camera by speed along forward, with no elapsed time involved, so a
    // second call adds another 2. The tolerance is wider because rounding errors add up.
    camera.advance(rotation);
    EXPECT_NEAR(camera.position[0], 4.0f, 1e-5f);
}

TEST(Camera, PitchTiltsForwardAndCombinesWithYaw) {
    Camera camera;
    camera.pitch = 90.0f;
    float rotation[16];
    camera.advance(rotation);
    // forward y is element 9 of the pitch-only rotation: -sin(pitch).
    EXPECT_NEAR(camera.forward[1], -1.0f, 1e-6f);
    EXPECT_NEAR(camera.forward[2], 0.0f, 1e-6f);

    // Both angles are non-zero here because the order of the two rotations only shows when neither
    // is the identity.
    camera.pitch = 30.0f;
    camera.yaw = 45.0f;
    camera.advance(rotation);
    // The product of the two rotations keeps the matrix orthonormal.
    for (int column = 0; column < 3; ++column) {
        // The squared length is enough, since it is 1 exactly when the length is. The index column
        // * 4 + row follows OpenGL's column-major layout.
        float length = 0.0f;
        for (int row = 0; row < 3; ++row)
            length += rotation[column * 4 + row] * rotation[column * 4 + row];
        EXPECT_NEAR(length, 1.0f, 1e-5f);
    }
    // Element 6 of R(q1 q2) is sin(pitch) for this order of the product.
    EXPECT_NEAR(rotation[6], std::sin(30.0f * 3.1415927f / 180.0f), 1e-5f);
}

TEST(Camera, ResetPutsItBackAtTheOrigin) {
    Camera camera;
    camera.position = {5, 6, 7};
    camera.pitch = camera.yaw = camera.speed = 3.0f;
    // Reset sets forward to zero rather than to the -z direction; it points somewhere again only
    // after advance has worked it out from the angles.
    camera.forward = {1, 1, 1};
    camera.reset();
    EXPECT_EQ(camera.position, (std::array<float, 3>{0, 0, 0}));
    EXPECT_EQ(camera.pitch, 0.0f);
    EXPECT_EQ(camera.yaw, 0.0f);
    EXPECT_EQ(camera.speed, 0.0f);
    EXPECT_EQ(camera.forward, (std::array<float, 3>{0, 0, 0}));
}

} // namespace
