#pragma once
// A three-dimensional LED spectrum meter: eight columns of up to ten lit cubes that light up from
// the bottom with the music (green, one yellow, red at the top), seen through the shared camera,
// which can fly past along the keyframed path "equalizeranim". The parameter "columns" makes it a
// spectrum across that many columns of bands from the bass to the treble instead.
#include <cstdint>
#include <memory>
#include <string>

#include "effects/CameraFlight.h"
#include "effects/SpectrumMeter.h"
#include "runtime/Effect.h"

class Texture;
class Shader;
class Object3D;

class EqualizerTransitionEffect : public Effect {
public:
    EqualizerTransitionEffect() = default;
    ~EqualizerTransitionEffect() override = default;

    // The camera step, the spectrum query, then one lit cube per lit LED. Leaves the modelview
    // translated to the meter and culling on. Without its texture, shader or cube it draws
    // nothing (reported once).
    void draw(uint32_t time) override;
    // The camera flight (the meter follows the spectrum of the frame alone).
    void advanceTo(uint32_t time) override;
    // reset; the spectrum arrays (with the bands for "columns" other than 8, first init only);
    // the texture named by "glowtrans"; the camera path
    // "equalizeranim"; the shader "texturephong" and the object "cube".
    void init() override;
    // Nothing the drawing uses is reset.
    void reset() override {}
    // "startCamera" p1 p2, "resetCamera", "setCameraAnim" p2; other names are ignored.
    void callMethod(std::string method, ParameterGroup* group) override;
    std::unique_ptr<Effect> clone() const override;
    std::vector<ShaderUse> shaderUses(const ParameterGroup& group) const override;

    // The most columns "columns" makes: a row of LEDs across a wide view.
    static constexpr int maxColumns = 64;

    SpectrumMeter meter;
    Texture* ledTexture = nullptr; // owned by the texture pool
    Shader* ledShader = nullptr;   // owned by the shader pool
    Object3D* ledObject = nullptr; // owned by the object pool
    CameraFlight camera;

private:
    // The LED shader with the uniforms every LED shares and the LED texture.
    void useLedShader();
    // One lit cube in the LED's colour, with the LED shader in use.
    void drawLed(const SpectrumMeter::Led& led);
    // Why the meter cannot be drawn, or the empty text when it can.
    std::string missingPart() const;

    std::string textureName;
    ProblemReport problem;
};
