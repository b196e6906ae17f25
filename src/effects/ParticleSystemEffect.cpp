#include "effects/ParticleSystemEffect.h"

#include <GL/glew.h>

#include <algorithm>
#include <iostream>

#include "assets/ParticleBuffers.h"
#include "runtime/EffectResources.h"
#include "script/ParameterGroup.h"
#include "stage/Screen.h"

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
    // The frame shows the particles one frame at 60 frames/s before its own time, as it always did
    // at that rate; taken from this frame's time, any frame rate shows the same.
    advance(frameStep(time));
    const float shownTime = std::max(particleTime - timePerMs * referenceFrame, 0.0f);
    glDisable(GL_DEPTH_TEST);
    glMatrixMode(GL_MODELVIEW);
    glTranslatef(0.0f, 0.0f, -10.0f);
    if (particles && spriteShader && spriteTexture)
        particles->draw(spriteShader, spriteTexture, shownTime, Screen::pixelScale());
}

std::vector<ShaderUse> ParticleSystemEffect::shaderUses(const ParameterGroup& group) const {
    return {{group.get("particlespriteshader"), ParticleBuffers::shaderUniforms()}};
}
