#pragma once
// A small cloud of point-sprite particles that the sprite shader moves on the graphics card: the
// effect makes the particle buffers once per init and feeds the shader a running time.
#include <cstdint>
#include <memory>
#include <string>

#include "runtime/Effect.h"

class ParticleBuffers;
class Shader;
class Texture;

class ParticleSystemEffect : public Effect {
public:
    ParticleSystemEffect();
    ~ParticleSystemEffect() override;

    // Without its shader or texture it draws nothing; its clock still runs.
    void draw(uint32_t time) override;
    // The particles' clock.
    void advanceTo(uint32_t time) override;
    // reset, the shader and texture by name, and freshly filled particles. A missing resource
    // is reported here, in one line.
    void init() override;
    // particleTime back to 0.
    void reset() override;
    // No methods: every name is ignored.
    void callMethod(std::string method, ParameterGroup* group) override;
    std::unique_ptr<Effect> clone() const override;
    std::vector<ShaderUse> shaderUses(const ParameterGroup& group) const override;

    // The clock of one frame that came dt milliseconds after the previous one.
    void advance(float dt) { particleTime += dt * timePerMs; }
    static constexpr float timePerMs = 0.01f;

    std::unique_ptr<ParticleBuffers> particles;
    Shader* spriteShader = nullptr;   // owned by the shader pool
    Texture* spriteTexture = nullptr; // owned by the texture pool
    float particleTime = 0.0f;
};
