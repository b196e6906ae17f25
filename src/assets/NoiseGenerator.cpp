/*
 * Turns coordinates into repeatable noise by hashing whole-number lattice points and blending
 * between neighbours. Each public noise call hands a sampling function to sum, which runs it once
 * per octave at a doubling frequency and scales the total into 0 to 1. The sampler splits its
 * coordinates, numbers the lattice cell and mixes the hashed corners. The sampling itself is
 * stateless; sum reads the settings and overwrites `value`.
 */
#include "assets/NoiseGenerator.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr float pi = 3.1415927f;

// Lattice arithmetic wraps around in 32 bits, so it runs on unsigned values.
uint32_t wrap(int32_t n) {
    return static_cast<uint32_t>(n);
}

float mix(float a, float b, float w) {
    const float left = a * (1.0f - w);
    const float right = b * w;
    return left + right;
}

// Truncation toward zero: the fraction is negative for negative coordinates.
void split(float c, int32_t& whole, float& fraction) {
    // Coordinates beyond the 32-bit lattice (or not numbers) have no integer part to take.
    if (!(c > -2147483648.0f && c < 2147483648.0f)) {
        // Casting such a float to int32_t would be undefined, so the sample falls on lattice point
        // 0.
        whole = 0;
        fraction = 0.0f;
        return;
    }
    whole = static_cast<int32_t>(c);
    fraction = c - static_cast<float>(whole);
}

float corner(uint32_t n) {
    return NoiseGenerator::latticeValue(static_cast<int32_t>(n));
}

// Rows lie 57 numbers apart, so n + 57 is the neighbour one step up in y.
float layer(uint32_t n, float wx, float wy) {
    const float bottom = mix(corner(n), corner(n + 1), wx);
    const float top = mix(corner(n + 57), corner(n + 58), wx);
    return mix(bottom, top, wy);
}

} // namespace

// The mask keeps 31 bits, so the result lies in -1 to 1; n = 0 gives about -0.28.
float NoiseGenerator::latticeValue(int32_t n) {
    const uint32_t u = wrap(n);
    const uint32_t h = (u << 13) ^ u;
    const uint32_t v = (h * (h * h * 15731u + 789221u) - 771171059u) & 0x7fffffffu;
    return static_cast<float>(1.0 - static_cast<double>(v) / 1073741824.0);
}

// Cosine easing: 0 gives 0, 0.5 gives 0.5. Cosine is even, so -0.25 weighs the same as 0.25, about
// 0.15.
float NoiseGenerator::weight(float fraction) {
    const float angle = fraction * pi;
    const float c = std::cos(angle);
    return (1.0f - c) * 0.5f;
}

float NoiseGenerator::smooth1(float x) {
    int32_t i;
    float f;
    split(x, i, f);
    const uint32_t n = wrap(i);
    return mix(corner(n), corner(n + 1), weight(f));
}

float NoiseGenerator::smooth2(float x, float y) {
    int32_t ix, iy;
    float fx, fy;
    split(x, ix, fx);
    split(y, iy, fy);
    const uint32_t n = wrap(ix) + wrap(iy) * 57u;
    return layer(n, weight(fx), weight(fy));
}

float NoiseGenerator::smooth3(float x, float y, float z) {
    int32_t ix, iy, iz;
    float fx, fy, fz;
    split(x, ix, fx);
    split(y, iy, fy);
    split(z, iz, fz);
    const uint32_t n = wrap(ix) + wrap(iy) * 57u + wrap(iz) * 13u;
    const float wx = weight(fx), wy = weight(fy);
    // One step in z moves 13 lattice numbers on.
    return mix(layer(n, wx, wy), layer(n + 13, wx, wy), weight(fz));
}

template <typename Sample> float NoiseGenerator::sum(Sample sample) {
    float total = 0.0f;
    float freq = frequency;
    float amp = amplitude;
    for (int octave = 0; octave < octaves; ++octave) {
        const float term = sample(freq) * amp;
        total = total + term;
        freq = freq * 2.0f;
        amp = amp * persistence;
    }
    // Samples 0.4 and -0.2 with amplitude 1 and persistence 0.5 total 0.3, giving 0.65. Larger
    // amplitudes can leave the range, hence the clamp; zero octaves give 0.5.
    value = std::clamp((total + 1.0f) * 0.5f, 0.0f, 1.0f);
    return value;
}

float NoiseGenerator::noise1(int32_t x) {
    return sum([&](float freq) { return smooth1(static_cast<float>(x) * freq); });
}

float NoiseGenerator::noise2(int32_t x, int32_t y) {
    return sum(
        [&](float freq) { return smooth2(static_cast<float>(x) * freq, static_cast<float>(y) * freq); });
}

float NoiseGenerator::noise3(int32_t x, int32_t y, int32_t z) {
    return sum([&](float freq) {
        return smooth3(static_cast<float>(x) * freq, static_cast<float>(y) * freq,
                       static_cast<float>(z) * freq);
    });
}
