#pragma once
// The screen mode and the 16:9 letterbox it yields; filled by the launcher and the screen step.
#include <cstdint>

struct ScreenSettings {
    int32_t height = 0;
    int32_t width = 0;
    int32_t viewportX = 0;
    int32_t viewportWidth = 0;
    int32_t viewportY = 0;
    int32_t viewportHeight = 0;
    bool fullscreen = true;
    bool fullscreenFixed = false;
    float frustumHalfWidth = 0.0f;
    float frustumHalfHeight = 0.0f;
    float near = 1.0f;
    float far = 800.0f;
    // Fraction of the letterbox's size the show is drawn at (the stage's size; 1: the letterbox's).
    float renderScale = 1.0f;
    // `scale = auto`: live play moves renderScale between 1 and 0.5 to hold targetFrameRate.
    bool autoScale = false;
    float targetFrameRate = 60.0f;
    // The command line decided the scale (--scale, or a capture at full size): the screen block's
    // `scale` is not read.
    bool scaleFixed = false;
    // Size of the stage the frame is drawn into while one is bound (0: the window itself).
    int32_t stageWidth = 0;
    int32_t stageHeight = 0;
};
