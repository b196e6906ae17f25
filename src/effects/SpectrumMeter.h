#pragma once
// The LED spectrum meter that the boombox and the equaliser both show: the music's stereo spectrum
// weighted by band number, eight columns of eight values, and up to ten LEDs per column that light
// from the bottom when the column's sum passes their thresholds (green, one yellow, red at the
// top). Each effect draws the lit LEDs its own way (a glowing square, a lit cube).
// Made with useBands, the meter instead reads as a spectrum across many columns: each column is
// a band of a finer spectrum, the bands' widths growing in equal ratios from the bass to the
// treble, and a column's level is the mean of its band's weighted values.
#include <array>
#include <cstdint>
#include <vector>

class SpectrumMeter {
public:
    static constexpr int defaultColumns = 8;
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

    // Many columns of bands of a 512-value spectrum (values 2 to 400, about 86 Hz to 17 kHz at
    // 44.1 kHz), for a meter of `columns` (at least 1); call it before allocate.
    void useBands(int columns);
    // Makes each spectrum array that does not exist yet, valueCount zeroes, and room for every LED.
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
    // The level that lights a column: the sum of its eight values, or with bands the mean of its
    // band's values times bandGain.
    float columnLevel(int column) const;

    // A band's level is a mean, not a sum: this scale sets the bars' heights, so that on a full mix
    // a column mostly lights its lower half and only loud moments reach the red LEDs (the kick's
    // column is mostly full). Too large and every column stands full; too small and the meter stays
    // dark.
    static constexpr float bandGain = 2.0f;

    int columnCount = defaultColumns;
    int32_t valueCount = 64;
    // Column c covers the values from bandEdges[c] up to bandEdges[c + 1]; empty for eight columns
    // of eight values.
    std::vector<int> bandEdges;
    // Empty until allocate, then valueCount values each.
    std::vector<float> leftSpectrum;
    std::vector<float> rightSpectrum;
    std::vector<float> weightedSpectrum;
    float ledGreen = 0.95f;
    float ledRed = 0.95f;
    // The lit LEDs of the frame, room for every LED made by allocate; kept between frames so that
    // a frame allocates nothing.
    std::vector<Led> leds;
    int ledCount = 0;
};
