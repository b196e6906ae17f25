#pragma once
// A three-dimensional LED spectrum meter: eight columns of up to ten lit cubes that light up from
// the bottom with the music (green, one yellow, red at the top), seen through the shared camera,
// which can fly past along the keyframed path "equalizeranim".
#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "effects/CameraFlight.h"
#include "effects/SpectrumMeter.h"
#include "runtime/Effect.h"

class Texture;
class Shader;
class Object3D;

class EqualizerTransitionEffect : public Effect {
public:
    static constexpr int columnCount = 8;
    static constexpr int valuesPerColumn = 8;
    static constexpr int ledsPerColumn = SpectrumMeter::ledsPerColumn;
    static constexpr std::array<float, ledsPerColumn> thresholds = SpectrumMeter::thresholds;
    // Distance between neighbouring LEDs, across and up.
    static constexpr float ledSpacing = 2.25f;

    struct Led {
        float x = 0.0f;
        float y = 0.0f;
        std::array<float, 3> colour{0.0f, 0.0f, 0.0f};
    };

    EqualizerTransitionEffect() = default;
    ~EqualizerTransitionEffect() override = default;

    // The camera step, the spectrum query, then one lit cube per lit LED. Leaves the modelview
    // translated to the meter and culling on. Without its texture, shader or cube it draws
    // nothing (reported once).
    void draw(uint32_t time) override;
    // reset; the spectrum arrays; the texture named by "glowtrans"; the camera path
    // "equalizeranim"; the shader "texturephong" and the object "cube".
    void init() override;
    // Nothing the drawing uses is reset.
    void reset() override {}
    // "startCamera" p1 p2, "resetCamera", "setCameraAnim" p2; other names are ignored.
    void callMethod(std::string method, ParameterGroup* group) override;
    std::unique_ptr<Effect> clone() const override;

    // The parts of a frame that need no GL context.
    // Both channels of the music into left and right, and their sum weighted by frequency.
    void querySpectrum();
    // How many LEDs of a column a sum lights, from the bottom (0 to 10).
    static int litLeds(float columnSum);
    // The colour of LED k of a column.
    std::array<float, 3> ledColour(int k) const;
    // Fills `leds` with every lit LED of the current weighted spectrum; returns their count.
    int layoutMeter();

    int32_t valueCount = 64;
    // Empty until init, then valueCount values each.
    std::vector<float> leftSpectrum;
    std::vector<float> rightSpectrum;
    std::vector<float> weightedSpectrum;
    float ledGreen = 0.95f;
    float ledRed = 0.95f;
    Texture* ledTexture = nullptr; // owned by the texture pool
    Shader* ledShader = nullptr;   // owned by the shader pool
    Object3D* ledObject = nullptr; // owned by the object pool
    CameraFlight camera;

    // The lit LEDs of the frame, bottom-left corner of each; kept between frames so that a frame
    // allocates nothing.
    std::array<Led, columnCount * ledsPerColumn> leds{};
    int ledCount = 0;

private:
    void drawLed(const Led& led);
    // Why the meter cannot be drawn, or the empty text when it can.
    std::string missingPart() const;

    std::string textureName;
    std::string reported; // the last problem written to the log
};
