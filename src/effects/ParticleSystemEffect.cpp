#include "effects/ParticleSystemEffect.h"

#include <GL/glew.h>

#include <iostream>

#include "assets/ParticleBuffers.h"
#include "core/Screen.h"
#include "runtime/EffectResources.h"
#include "script/ParameterGroup.h"

ParticleSystemEffect::ParticleSystemEffect() = default;

ParticleSystemEffect::~ParticleSystemEffect() = default;

std::unique_ptr<Effect> ParticleSystemEffect::clone() const {
    return std::make_unique<ParticleSystemEffect>();
}

void ParticleSystemEffect::reset() {
    particleTime = 0.0f;
}

void ParticleSystemEffect::init() {
    reset();
    const std::string shaderName = parameter("particlespriteshader");
    const std::string textureName = parameter("texture");
    spriteShader = Pooled::shader(shaderName);
    spriteTexture = Pooled::texture(textureName);
    // A second init replaces the particles; the old buffers go with their owner.
    particles = std::make_unique<ParticleBuffers>();
    particles->fill();

    std::string missing;
    if (!spriteShader)
        missing = "particlespriteshader '" + shaderName + "'";
    if (!spriteTexture)
        missing += (missing.empty() ? "" : ", ") + std::string("texture '") + textureName + "'";
    if (!missing.empty())
        std::cout << logPrefix("ParticleSystemEffect") << "missing " << missing << "; nothing is drawn"
                  << std::endl;
}

void ParticleSystemEffect::callMethod(std::string /*method*/, ParameterGroup* /*group*/) {}

void ParticleSystemEffect::advanceTo(uint32_t time) {
    advance(frameStep(time));
}

void ParticleSystemEffect::draw(uint32_t time) {
    glDisable(GL_DEPTH_TEST);
    glMatrixMode(GL_MODELVIEW);
    glTranslatef(0.0f, 0.0f, -10.0f);
    if (particles && spriteShader && spriteTexture)
        particles->draw(spriteShader, spriteTexture, particleTime, Screen::pixelScale());
    advance(frameStep(time));
}
