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
