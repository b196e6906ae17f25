#pragma once
// The camera flight that GhettoblasterEffect, PixelCarpetEffect and EqualizerTransitionEffect share:
// one keyframed path per effect, played on the shared camera while the effect runs.
#include <cstdint>
#include <memory>
#include <string>

#include "assets/Animation.h"

class ParameterGroup;

class CameraFlight {
public:
    // The initialisation step: takes the path of that name from the animation pool (spline mode)
    // and makes a player for it with zero start and end. A missing path is reported once.
    void init(const std::string& pathName);
    // The per-frame step: while running, the player moves the camera along the path.
    void update(uint32_t t);
    // The same step for a frame that shows the path where it was one frame at 60 frames/s before t
    // (as the engine's camera, set before the effect's step, showed it at that rate), never before
    // the flight's start: any frame rate shows the same camera at the same time.
    void updateBehind(uint32_t t);
    // "startCamera", "resetCamera" and "setCameraAnim"; false for any other method name.
    bool callMethod(const std::string& method, ParameterGroup* group);

    Animation* cameraAnimation = nullptr;
    std::unique_ptr<AnimationPlayer> cameraPlayer;
    bool cameraRunning = false;

private:
    void takePath(const std::string& pathName);
};
