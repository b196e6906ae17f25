#pragma once
// The one camera of the program: animation players move it, the main loop applies it.
#include <array>

class Camera {
public:
    // The instance the whole program shares.
    static Camera shared;

    // Back to the start state: at the origin, no angles, no speed.
    void reset();
    // Rotation of the current angles (column-major), and the move along `forward`
    // that apply makes: sets `forward` and `position`. No GL needed.
    void advance(float rotation[16]);
    // Multiplies the modelview matrix by the camera transform and moves the camera.
    void apply();

    std::array<float, 3> position{0.0f, 0.0f, 0.0f};
    float pitch = 0.0f; // degrees, about x
    float yaw = 0.0f;   // degrees, about y
    float speed = 0.0f;
    std::array<float, 3> forward{0.0f, 0.0f, 0.0f};
};
