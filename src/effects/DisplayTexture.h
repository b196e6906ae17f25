#pragma once
// One texture on a flat rectangle in front of the camera: fades, straight and eased moves,
// spinning, scaling, texture swaps and scrolling, all driven by the timeline.
#include <cstdint>
#include <memory>
#include <string>

#include "assets/FullscreenPainter.h"
#include "assets/TimeTween.h"
#include "base/Timestamp.h"
#include "runtime/Effect.h"

class Texture;

class DisplayTexture : public Effect {
public:
    DisplayTexture() = default;
    ~DisplayTexture() override = default;

    // Without a texture nothing is drawn (reported once); fades, moves and spins still advance.
    void draw(uint32_t time) override;
    // Fades, moves, spins and scrolls to the time, as draw does.
    void advanceTo(uint32_t time) override;
    // reset, then "xpos" "ypos" "zpos" "xrot" "yrot" "zrot" "texture" "xscale" "yscale" "alphablend".
    void init() override;
    void reset() override;
    // setRenderTarget fadeUp fadeDown moveTo easeIn easeOut setScaleValue setTexture setRotation
    // rotate setPosition setTransparency scrollTexture; other names are ignored.
    void callMethod(std::string method, ParameterGroup* group) override;
    std::unique_ptr<Effect> clone() const override;

    Vec3 rotationSpeed{0.0f, 0.0f, 0.0f}; // degrees per 20 ms
    Vec3 rotateTarget{0.0f, 0.0f, 0.0f};  // the angles a "rotate" ends at
    Vec3 angle{0.0f, 0.0f, 0.0f};
    Vec3 position{0.0f, 0.0f, 0.0f};
    float xscale = 0.0f; // half width
    float yscale = 0.0f; // half height
    bool scrolling = false;
    float u = 0.0f;
    float uSpeed = 0.0f; // texture units per ms
    float v = 0.0f;
    float vSpeed = 0.0f;
    Texture* texture = nullptr; // owned by the texture pool
    bool alphablend = false;
    float alpha = 0.0f;
    double fadeUpProgress = 0.0; // 1.0: no fade runs
    double fadeDownProgress = 0.0;
    Timestamp fadeStart;
    Timestamp fadeEnd;
    double moveProgress = 0.0; // 1.0: no straight move runs
    Timestamp moveStart;
    Timestamp moveEnd;
    Timestamp rotateStart; // the span of a "rotate"
    Timestamp rotateEnd;
    // 1.0: no turn runs. While one runs, the angles go linearly from those of its first frame at or
    // after its start to rotateTarget at its end, and the spin of setRotation waits; after it the
    // spin goes on from the target.
    double rotateProgress = 0.0;
    bool rotateFromTaken = false;
    Vec3 rotateFrom{0.0f, 0.0f, 0.0f};
    TimeTween easeInMove;
    TimeTween easeOutMove;
    Vec3 moveFrom{0.0f, 0.0f, 0.0f};
    Vec3 moveTarget{0.0f, 0.0f, 0.0f};

private:
    void update(uint32_t time);
    void advance(float dt);
    // The texture of that name from the texture pool, or none.
    void setTextureByName(const std::string& name);

    std::string textureName; // the name last asked for
    ProblemReport textureProblem;
    FullscreenPainter painter; // the copy shader for opaque pictures
};
