#pragma once
// The LED spectrum meter that the boombox and the equaliser both show: the music's stereo spectrum
// weighted by band number, eight columns of eight values, and up to ten LEDs per column that light
// from the bottom when the column's sum passes their thresholds (green, one yellow, red at the
// top). Each effect draws the lit LEDs its own way (a glowing square, a lit cube).
#include <array>
#include <cstdint>
#include <vector>

class SpectrumMeter {
public:
    static constexpr int columnCount = 8;
    static constexpr int valuesPerColumn = 8;
    static constexpr int ledsPerColumn = 10;
    // A column sum must exceed the k-th value to light LED k.
    static constexpr std::array<float, ledsPerColumn> thresholds{0.01f, 0.1f,  0.25f, 0.45f, 0.6f,
                                                                 0.9f,  1.25f, 1.65f, 2.1f,  2.6f};
    // Distance between neighbouring LEDs, across and up.
    static constexpr float ledSpacing = 2.25f;

    struct Led {
        float x = 0.0f; // bottom-left corner
        float y = 0.0f;
        std::array<float, 3> colour{0.0f, 0.0f, 0.0f};
    };

    // Makes each spectrum array that does not exist yet, valueCount zeroes.
    void allocate();
    // Zeroes the arrays that exist.
    void clear();
    // Reads valueCount values of both channels of the music (triangle window) into left and right,
    // and (left + right) * (band + 1) into weighted; the count is cut to the arrays' sizes.
    void query();
    // How many LEDs of a column a column sum lights, from the bottom (0 to 10).
    static int litLeds(float columnSum);
    // The colour of LED k of a column.
    std::array<float, 3> ledColour(int k) const;
    // Fills `leds` with every lit LED of the weighted spectrum, column by column from the bottom;
    // returns their count.
    int layout();

    int32_t valueCount = 64;
    // Empty until allocate, then valueCount values each.
    std::vector<float> leftSpectrum;
    std::vector<float> rightSpectrum;
    std::vector<float> weightedSpectrum;
    float ledGreen = 0.95f;
    float ledRed = 0.95f;
    // The lit LEDs of the frame; kept between frames so that a frame allocates nothing.
    std::array<Led, columnCount * ledsPerColumn> leds{};
    int ledCount = 0;
};
