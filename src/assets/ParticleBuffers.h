#pragma once
// The buffers of a point-sprite particle system, filled at random and drawn with a shader.
#include <cstdint>
#include <string>
#include <vector>

class Shader;
class Texture;

class ParticleBuffers {
public:
    static constexpr int particleCount = 100;

    ParticleBuffers() = default;
    ~ParticleBuffers();
    ParticleBuffers(const ParticleBuffers&) = delete;
    ParticleBuffers& operator=(const ParticleBuffers&) = delete;

    // Random positions, colours, velocities and start times from the C library's
    // generator (not reseeded here), then upload.
    void fill();
    // Stores the four arrays in their buffers (made on the first call, reused after).
    void upload();
    // Draws the particles as point sprites animated by the shader at the time.
    // sizeScale multiplies the point size (for a target smaller or larger than the window).
    // The float uniforms draw sets on its shader.
    static const std::vector<std::string>& shaderUniforms();
    void draw(Shader* shader, Texture* texture, float time, float sizeScale = 1.0f);

    int rows = 10;
    int columns = 10;
    float positions[3 * particleCount] = {};
    float colors[3 * particleCount] = {};
    float velocities[3 * particleCount] = {};
    float startTimes[particleCount] = {};
    float pointSize = 100.0f;
    uint32_t vertexBuffer = 0;
    uint32_t colorBuffer = 0;
    uint32_t velocityBuffer = 0;
    uint32_t startBuffer = 0;
    int velocityLocation = -1;
    int startTimeLocation = -1;
    bool verbose = true;
};
