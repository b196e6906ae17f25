#pragma once
// A turning-box transition: the pictures of two framebuffers on the front and the right face of
// a cube, each kept 16:9 with bands of the border colour above and below. The timeline eases the cube about
// and turns it about the vertical axis. Both framebuffers are cleared after each frame.
#include <array>
#include <cstdint>
#include <memory>
#include <string>

#include "assets/TimeTween.h"
#include "runtime/Effect.h"

class FrameBufferObject;

class CubeTransitionEffect : public Effect {
public:
    CubeTransitionEffect() = default;
    ~CubeTransitionEffect() override = default;

    // Until "setBuffers" found both framebuffers nothing is drawn (logged once); the motions
    // still advance.
    void draw(uint32_t time) override;
    // reset; the framebuffers have to be set again; the border colour is GL's (clear black).
    // Reads no parameters.
    void init() override;
    void reset() override;
    // setBuffers easeIn easeOut rotateTo, setBorderColour p2 p3 p4 (red, green, blue of the bands
    // above and below the pictures); other names are ignored.
    void callMethod(std::string method, ParameterGroup* group) override;
    std::unique_ptr<Effect> clone() const override;

    bool buffersSet = false;
    FrameBufferObject* frontBuffer = nullptr; // owned by the framebuffer pool
    FrameBufferObject* sideBuffer = nullptr;  // owned by the framebuffer pool
    TimeTween easeInTween;
    TimeTween easeOutTween;
    TimeTween rotateTween;
    Vec3 position{0.0f, 0.0f, 0.0f};
    float angle = 0.0f; // degrees
    std::array<float, 4> borderColour{0.0f, 0.0f, 0.0f, 0.0f};

private:
    // Moves the cube to where its motions put it at time t.
    void update(uint32_t t);
    void drawFace(FrameBufferObject& buffer, const float corners[4][3]);

    ProblemReport problem;
};
