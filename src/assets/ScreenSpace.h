#pragma once
// Screen-space drawing: for the guard's lifetime both the projection and the modelview matrix are
// the identity (x and y from -1 to 1 cover the viewport); both are restored when it goes out of
// scope. The matrix mode is GL_MODELVIEW inside and after.
class ScreenSpaceGuard {
public:
    ScreenSpaceGuard();
    ~ScreenSpaceGuard();
    ScreenSpaceGuard(const ScreenSpaceGuard&) = delete;
    ScreenSpaceGuard& operator=(const ScreenSpaceGuard&) = delete;
};

// A quad from -halfSize to halfSize on x and y, texture coordinates 0 to 1 from its lower left
// corner, counter-clockwise. Drawn under whatever matrices are current (inside a guard: the
// viewport, larger or smaller by halfSize).
void drawScreenQuad(float halfSize = 1.0f);
// The quad over the viewport (inside a guard) with texture coordinates from (u0, v0) at its lower
// left corner to (u1, v1) at its upper right.
void drawScreenQuad(float u0, float v0, float u1, float v1);
