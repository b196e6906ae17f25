/*
 * Plays a named path through an AnimationPlayer that is rebuilt whenever the path changes.
 * startCamera gives the current player its time span and lets update through; resetCamera stops it
 * and zeroes the shared camera. A new path comes with a new player, so startCamera has to follow
 * setCameraAnim for the span to apply.
 */
#include "effects/CameraFlight.h"

#include <algorithm>
#include <iostream>

#include "assets/Camera.h"
#include "runtime/DemoState.h"
#include "runtime/EffectResources.h"
#include "script/ParameterGroup.h"

void CameraFlight::takePath(const std::string& pathName) {
    cameraAnimation = Pooled::animation(pathName);
    if (cameraAnimation)
        cameraAnimation->mode = Animation::Spline;
    else
        std::cout << "CameraFlight : no animation '" << pathName << "' in the animation pool" << std::endl;
    // The replaced player is freed: nothing keeps a pointer to it.
    cameraPlayer = std::make_unique<AnimationPlayer>(cameraAnimation);
}

void CameraFlight::init(const std::string& pathName) {
    takePath(pathName);
}

void CameraFlight::update(uint32_t t) {
    // Without a path there is nothing to fly along.
    if (cameraRunning && cameraPlayer && cameraPlayer->animation)
        cameraPlayer->update(t);
}

void CameraFlight::updateBehind(uint32_t t) {
    if (!cameraPlayer)
        return;
    const uint32_t lag = 17; // one frame at 60 frames/s, in whole ms
    // A negative start cast to unsigned would become huge, and the minimum below would then pick t
    // and lose the lag.
    const uint32_t begin = static_cast<uint32_t>(std::max<int64_t>(cameraPlayer->start.totalMilliseconds, 0));
    // With a start of 1000, t = 2000 gives 1983 and t = 1005 gives 1000, not 988. Before the
    // start, t = 500 gives 500, so the result never runs ahead of t.
    update(std::max(t >= lag ? t - lag : 0u, std::min(begin, t)));
}

bool CameraFlight::callMethod(const std::string& method, ParameterGroup* group) {
    if (method == "startCamera") {
        DemoState::shared.cameraActive = true;
        cameraRunning = true;
        if (cameraPlayer && group) {
            cameraPlayer->start = Timestamp(group->get("p1"));
            cameraPlayer->end = Timestamp(group->get("p2"));
        }
        return true;
    }
    if (method == "resetCamera") {
        cameraRunning = false;
        DemoState::shared.cameraActive = false;
        Camera::shared.pitch = 0.0f;
        Camera::shared.yaw = 0.0f;
        Camera::shared.speed = 0.0f;
        Camera::shared.position = {0.0f, 0.0f, 0.0f};
        return true;
    }
    // cameraRunning is left as it is, so a running flight goes on with the new player.
    if (method == "setCameraAnim") {
        if (group)
            takePath(group->get("p2"));
        return true;
    }
    return false;
}
