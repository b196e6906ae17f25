#pragma once
// Lattice value noise summed over octaves. No seed: the same settings and
// coordinates always give the same value.
#include <cstdint>

class NoiseGenerator {
public:
    NoiseGenerator() = default;
    NoiseGenerator(float amplitude, float frequency, float persistence, int octaves)
        : amplitude(amplitude), frequency(frequency), persistence(persistence), octaves(octaves) {}

    // Octave sums in [0, 1]; the result is also kept in `value`.
    float noise1(int32_t x);
    float noise2(int32_t x, int32_t y);
    float noise3(int32_t x, int32_t y, int32_t z);

    // The building blocks, public so they can be checked one by one.
    static float latticeValue(int32_t n);
    static float weight(float fraction);
    static float smooth1(float x);
    static float smooth2(float x, float y);
    static float smooth3(float x, float y, float z);

    float amplitude = 1.0f;
    float frequency = 1.0f;
    float persistence = 0.5f;
    int octaves = 1;
    float value = 0.0f;

private:
    template <typename Sample> float sum(Sample sample);
};
