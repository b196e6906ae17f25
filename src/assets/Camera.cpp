/*
 * Turns pitch, yaw and speed into a view transform. Apply first calls advance, which builds the
 * rotation and moves the position one step along the view direction, then multiplies the modelview
 * matrix by the result. Each call is one step, so applying twice in a frame moves twice as far.
 */
#include "assets/Camera.h"

#include <GL/glew.h>
#include <cmath>

Camera Camera::shared;

namespace {

constexpr float pi = 3.1415927f;

struct Quaternion {
    float w, x, y, z;
};

Quaternion operator*(const Quaternion& a, const Quaternion& b) {
    return {a.w * b.w - a.x * b.x - a.y * b.y - a.z * b.z, a.w * b.x + a.x * b.w + a.y * b.z - a.z * b.y,
            a.w * b.y - a.x * b.z + a.y * b.w + a.z * b.x, a.w * b.z + a.x * b.y - a.y * b.x + a.z * b.w};
}

void toMatrix(const Quaternion& q, float m[16]) {
    const float w = q.w, x = q.x, y = q.y, z = q.z;
    for (int i = 0; i < 16; ++i)
        m[i] = 0.0f;
    m[0] = 1.0f - 2.0f * (y * y + z * z);
    m[1] = 2.0f * (x * y + w * z);
    m[2] = 2.0f * (x * z - w * y);
    m[4] = 2.0f * (x * y - w * z);
    m[5] = 1.0f - 2.0f * (x * x + z * z);
    m[6] = 2.0f * (y * z + w * x);
    m[8] = 2.0f * (x * z + w * y);
    m[9] = 2.0f * (y * z - w * x);
    m[10] = 1.0f - 2.0f * (x * x + y * y);
    m[15] = 1.0f;
}

float radians(float degrees) {
    return degrees * pi / 180.0f;
}

} // namespace

void Camera::reset() {
    *this = Camera();
}

void Camera::advance(float rotation[16]) {
    const float p = radians(pitch) / 2.0f;
    const float y = radians(yaw) / 2.0f;
    const Quaternion q1{std::cos(p), std::sin(p), 0.0f, 0.0f};
    const Quaternion q2{std::cos(y), 0.0f, std::sin(y), 0.0f};
    // The product turns a point by yaw first and by pitch second.
    toMatrix(q1 * q2, rotation);

    float reversed[16], pitchOnly[16];
    toMatrix(q2 * q1, reversed);
    toMatrix(q1, pitchOnly);
    // This is (sin yaw * cos pitch, -sin pitch, -cos yaw * cos pitch), of length one: zero angles
    // give (0, 0, -1), and yaw 90 gives (1, 0, 0).
    forward = {reversed[8], pitchOnly[9], -reversed[10]};
    for (int i = 0; i < 3; ++i)
        position[i] += forward[i] * speed;
}

void Camera::apply() {
    float rotation[16];
    glMatrixMode(GL_MODELVIEW);
    advance(rotation);
    glMultMatrixf(rotation);
    glTranslatef(-position[0], -position[1], -position[2]);
}
