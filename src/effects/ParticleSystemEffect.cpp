#include "effects/ParticleSystemEffect.h"

#include <GL/glew.h>

#include <iostream>

#include "assets/CurrentPools.h"
#include "assets/DataShaderPool.h"
#include "assets/DataTexturePool.h"
#include "assets/GLBuffer.h"
#include "assets/ParticleBuffers.h"
#include "assets/PolygonMesh.h"
#include "assets/Random.h"
#include "assets/VBO.h"
#include "assets/VBODynamic.h"
#include "core/Screen.h"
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
    const std::string shaderName = params ? params->get("particlespriteshader") : std::string();
    const std::string textureName = params ? params->get("texture") : std::string();
    spriteShader = CurrentPools::shaders ? CurrentPools::shaders->getShader(shaderName) : nullptr;
    spriteTexture = CurrentPools::textures ? CurrentPools::textures->getTexture(textureName) : nullptr;
    // A second init replaces the particles; the old buffers go with their owner.
    particles = std::make_unique<ParticleBuffers>();
    particles->fill();

    std::string missing;
    if (!spriteShader)
        missing = "particlespriteshader '" + shaderName + "'";
    if (!spriteTexture)
        missing += (missing.empty() ? "" : ", ") + std::string("texture '") + textureName + "'";
    if (!missing.empty())
        std::cout << "ParticleSystemEffect '" << (params ? params->getName() : std::string())
                  << "' : missing " << missing << "; nothing is drawn" << std::endl;
}

void ParticleSystemEffect::callMethod(std::string /*method*/, ParameterGroup* /*group*/) {}

void ParticleSystemEffect::draw(uint32_t time) {
    glDisable(GL_DEPTH_TEST);
    glMatrixMode(GL_MODELVIEW);
    glTranslatef(0.0f, 0.0f, -10.0f);
    if (particles && spriteShader && spriteTexture)
        particles->draw(spriteShader, spriteTexture, particleTime, Screen::pixelScale());

    // A long gap (also the very first draw) counts as one ordinary frame.
    float dt = static_cast<float>(time - lastDrawTime);
    if (dt > 1000.0f)
        dt = 16.0f;
    advance(dt);
}
