/*
 * Checks that a camera flight moves the shared camera along a path from the animation pool, and
 * only between the start and end times of a running flight. Init picks the path and makes a
 * player, startCamera gives the player its times, and update then writes the position into
 * Camera::shared. The camera, the demo state and the pool pointers are global, so the fixture
 * resets them before and after each test. A table checks the state that method calls leave, and a
 * series of timed steps checks the movement itself.
 */
#include <gtest/gtest.h>

#include <array>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "app/ProgramState.h"
#include "assets/Animation.h"
#include "assets/Camera.h"
#include "assets/DataAnimationPool.h"
#include "effects/CameraFlight.h"
#include "runtime/CurrentPools.h"
#include "runtime/DemoState.h"
#include "script/ParameterGroup.h"
#include "show/VRLShowcore.h"
#include "support/StdoutCapture.h"

namespace {

using Calls = std::vector<std::pair<std::string, std::vector<std::string>>>; // method, p1, p2, ...

// Two paths in the pool: "flight", whose spline runs x 0, 10, 20 between its second and its last
// but one keyframe, and "other", which stays at x 5.
class CameraFlightTest : public ::testing::Test {
protected:
    // The globals are cleared first because an earlier test in the same process may have changed
    // them. In "flight" the outer keyframes -10 and 30 only shape the spline; the camera travels
    // from 0 to 20.
    void SetUp() override {
        resetProgramState();
        Camera::shared.reset();
        addPath("flight", {-10.0f, 0.0f, 10.0f, 20.0f, 30.0f});
        addPath("other", {5.0f, 5.0f, 5.0f, 5.0f});
        CurrentPools::animations = &paths;
    }
    // Runs before the fixture's members are destroyed, so the global pool pointer is dropped while
    // the pool still exists and no later test can follow it.
    void TearDown() override {
        resetProgramState();
        CurrentPools::reset();
        Camera::shared.reset();
    }

    // Only x differs between keyframes, so the camera's x alone tells how far along the path it
    // is. The pool takes ownership of the animation.
    void addPath(const std::string& name, const std::vector<float>& xs) {
        auto path = std::make_unique<Animation>();
        for (float x : xs)
            path->keyframes.push_back({x, 1.0f, 2.0f, 0.0f, 0.0f});
        paths.addAnimation(name, std::move(path));
    }

    // Each call with p1, p2, ... as given; what a method does not know it must answer false.
    void run(const Calls& calls) {
        // Arguments become p1, p2 and so on, starting at 1; an empty list leaves them out
        // altogether, as the last resetCamera in these tests does.
        for (const auto& [method, args] : calls) {
            ParameterGroup group;
            group.set("object", "flyer");
            group.set("method", method);
            for (size_t i = 0; i < args.size(); ++i)
                group.set("p" + std::to_string(i + 1), args[i]);
            // The comparison is exact, so "startcamera" counts as unknown and callMethod must
            // return false for it.
            const bool known =
                method == "startCamera" || method == "resetCamera" || method == "setCameraAnim";
            EXPECT_EQ(flight.callMethod(method, &group), known) << method;
        }
    }

    CoutCapture disposal; // outlives the pool, whose destructor writes its own lines
    DataAnimationPool paths;
    CameraFlight flight;
};

// Both player times are 0 and the running flag is off, so a path that has been loaded moves
// nothing until startCamera.
TEST_F(CameraFlightTest, InitTakesThePathAsASplineWithAPlayerThatDoesNotFlyYet) {
    CoutCapture log;
    flight.init("flight");
    EXPECT_EQ(log.text(), "");
    ASSERT_EQ(flight.cameraAnimation, paths.getAnimation("flight"));
    EXPECT_EQ(flight.cameraAnimation->mode, Animation::Spline);
    ASSERT_NE(flight.cameraPlayer, nullptr);
    EXPECT_EQ(flight.cameraPlayer->animation, flight.cameraAnimation);
    EXPECT_EQ(flight.cameraPlayer->start.totalMilliseconds, 0);
    EXPECT_EQ(flight.cameraPlayer->end.totalMilliseconds, 0);
    EXPECT_FALSE(flight.cameraRunning);
}

// A player is made even without a path, so startCamera still has something to store its times in.
// The update at 2000 lies inside the flight from 1000 to 3000, so only the missing path can
// explain why the camera stays at 7. The active flag is set all the same, because startCamera does
// not depend on the path.
TEST_F(CameraFlightTest, AMissingPathIsReportedAndAFlightWithoutItMovesNothing) {
    CoutCapture log;
    flight.init("lost");
    EXPECT_EQ(log.text(), "CameraFlight : no animation 'lost' in the animation pool\n");
    EXPECT_EQ(flight.cameraAnimation, nullptr);
    ASSERT_NE(flight.cameraPlayer, nullptr);
    run({{"startCamera", {"00:01:000", "00:03:000"}}});
    Camera::shared.position = {7.0f, 7.0f, 7.0f};
    flight.update(2000);
    EXPECT_EQ(Camera::shared.position, (std::array<float, 3>{7.0f, 7.0f, 7.0f}));
    EXPECT_TRUE(DemoState::shared.cameraActive);
}

// A series of method calls and the state they leave.
struct MethodCase {
    // Becomes part of the test name, so it may hold only letters, digits and underscores and must
    // be unique in the table.
    const char* label;
    Calls calls;
    bool active;  // DemoState::shared.cameraActive
    bool running; // cameraRunning
    // The name of the path in use afterwards; it must be in the pool, as the test looks it up to
    // compare pointers.
    const char* path;
    // In milliseconds, while the calls give minutes:seconds:milliseconds, so "00:05:500" is 5500.
    int start, end; // the player's times
};

class CameraFlightMethods : public CameraFlightTest, public ::testing::WithParamInterface<MethodCase> {};

// The camera starts with a position, angles and speed that are not zero, so a method that resets
// any of them by mistake is noticed, and a reset that forgets one is too.
TEST_P(CameraFlightMethods, SetTheFlightAndTheSharedCamera) {
    const MethodCase& c = GetParam();
    flight.init("flight");
    Camera::shared.position = {1.0f, 2.0f, 3.0f};
    Camera::shared.pitch = 10.0f;
    Camera::shared.yaw = 20.0f;
    Camera::shared.speed = 0.5f;
    CoutCapture log;
    run(c.calls);
    EXPECT_EQ(log.text(), "");
    EXPECT_EQ(DemoState::shared.cameraActive, c.active);
    EXPECT_EQ(flight.cameraRunning, c.running);
    ASSERT_EQ(flight.cameraAnimation, paths.getAnimation(c.path));
    EXPECT_EQ(flight.cameraAnimation->mode, Animation::Spline);
    ASSERT_NE(flight.cameraPlayer, nullptr);
    // The player holds its own pointer to the path. After setCameraAnim both must have moved to
    // the new one, or the flight would go on along the old path.
    EXPECT_EQ(flight.cameraPlayer->animation, flight.cameraAnimation);
    EXPECT_EQ(flight.cameraPlayer->start.totalMilliseconds, c.start);
    EXPECT_EQ(flight.cameraPlayer->end.totalMilliseconds, c.end);
    // Only "resetCamera" moves the camera, to the origin with no angles and no speed.
    const bool centred = Camera::shared.position == std::array<float, 3>{0.0f, 0.0f, 0.0f} &&
                         Camera::shared.pitch == 0.0f && Camera::shared.yaw == 0.0f &&
                         Camera::shared.speed == 0.0f;
    // Looks at the last call only, so a row that uses resetCamera has to put it at the end.
    const bool wasReset = !c.calls.empty() && c.calls.back().first == "resetCamera";
    EXPECT_EQ(centred, wasReset);
}

// ResetCamera clears both flags but leaves the times, here 1000 and 5000, in the player.
// SetCameraAnim does the reverse: during a flight the flags stay true while the times fall back to
// 0, so the new path moves nothing until the next startCamera.
INSTANTIATE_TEST_SUITE_P(
    Cases, CameraFlightMethods,
    ::testing::Values(
        MethodCase{"StartCameraTakesBothTimes",
                   {{"startCamera", {"00:01:000", "00:05:500"}}},
                   true,
                   true,
                   "flight",
                   1000,
                   5500},
        MethodCase{"ResetCameraStopsAndCentres",
                   {{"startCamera", {"00:01:000", "00:05:000"}}, {"resetCamera", {"00:02:000"}}},
                   false,
                   false,
                   "flight",
                   1000,
                   5000},
        MethodCase{"SetCameraAnimSwapsThePathWithoutStartingIt",
                   {{"setCameraAnim", {"00:01:000", "other"}}},
                   false,
                   false,
                   "other",
                   0,
                   0},
        MethodCase{"SetCameraAnimDuringAFlightNeedsANewStart",
                   {{"startCamera", {"00:01:000", "00:05:000"}}, {"setCameraAnim", {"00:02:000", "other"}}},
                   true,
                   true,
                   "other",
                   0,
                   0},
        MethodCase{
            "OtherMethodsAreNotItsOwn", {{"fade", {"00:01:000", "00:05:000"}}}, false, false, "flight", 0, 0},
        MethodCase{"MethodNamesAreCaseSensitive",
                   {{"startcamera", {"00:01:000", "00:05:000"}}},
                   false,
                   false,
                   "flight",
                   0,
                   0}),
    [](const auto& info) { return std::string(info.param.label); });

// The steps build on each other: a step without start times goes on with the flight before it, and
// the camera keeps the position the previous step left. Their order therefore matters.
TEST_F(CameraFlightTest, TheCameraFollowsThePathOnlyInsideTheFlight) {
    struct Step {
        const char* label;
        std::vector<std::string> start; // startCamera p1 p2; empty: no new call
        uint32_t t;
        float x; // the camera's x after the step
    };
    // The flight lasts from 1000 to 3000 while x goes from 0 to 20. At 2500 three quarters have
    // passed, which gives 15, and at 2999 it is 0.9995 * 20 = 19.99. The later steps expect that
    // same 19.99 because no update moves the camera any more.
    const Step steps[] = {
        {"BeforeTheFlightNothingMoves", {"00:01:000", "00:03:000"}, 500, -99.0f},
        {"AtTheStartIsTheSecondKeyframe", {}, 1000, 0.0f},
        {"HalfwayIsTheMiddleKeyframe", {}, 2000, 10.0f},
        {"ThreeQuartersIsBetween", {}, 2500, 15.0f},
        {"JustBeforeTheEndIsNearlyTheLastButOne", {}, 2999, 19.99f},
        {"AfterTheEndTheCameraStays", {}, 4000, 19.99f},
        {"EndBeforeStartNeverMoves", {"00:05:000", "00:04:000"}, 4500, 19.99f},
    };
    flight.init("flight");
    // A position off the path, so that any movement before the flight begins shows at once.
    Camera::shared.position = {-99.0f, 0.0f, 0.0f};
    flight.update(1500); // not running yet
    EXPECT_EQ(Camera::shared.position[0], -99.0f);
    for (const Step& s : steps) {
        SCOPED_TRACE(s.label);
        if (!s.start.empty())
            run({{"startCamera", s.start}});
        flight.update(s.t);
        EXPECT_NEAR(Camera::shared.position[0], s.x, 0.01f);
    }
    // After "resetCamera" the path no longer moves the camera, even inside the old flight.
    run({{"startCamera", {"00:10:000", "00:12:000"}}, {"resetCamera", {}}});
    // Halfway through the old flight from 10000 to 12000, where a flight still running would put x
    // at 10 instead of 0.
    flight.update(11000);
    EXPECT_EQ(Camera::shared.position, (std::array<float, 3>{0.0f, 0.0f, 0.0f}));
}

} // namespace
