#pragma once
// The LED spectrum meter that the boombox and the equaliser both show: the music's stereo spectrum
// weighted by band number, and the ten thresholds a column sum must pass to light its LEDs.
#include <array>
#include <vector>

namespace SpectrumMeter {

constexpr int ledsPerColumn = 10;
// A column sum must exceed the k-th value to light LED k.
constexpr std::array<float, ledsPerColumn> thresholds{0.01f, 0.1f,  0.25f, 0.45f, 0.6f,
                                                      0.9f,  1.25f, 1.65f, 2.1f,  2.6f};

// Reads `count` values of both channels of the music (triangle window) into left and right, and
// (left + right) * (band + 1) into weighted; count is cut to the arrays' sizes.
void query(std::vector<float>& left, std::vector<float>& right, std::vector<float>& weighted, int count);
// How many LEDs of a column a column sum lights.
int litLeds(float columnSum);

} // namespace SpectrumMeter
