#include "effects/BlendEffect.h"

#include <GL/glew.h>

#include <iostream>

#include "assets/CurrentPools.h"
#include "assets/DataFBOPool.h"
#include "assets/DataShaderPool.h"
#include "assets/FrameBufferObject.h"
#include "assets/ScreenSpace.h"
#include "assets/Shader.h"
#include "assets/Texture.h"
#include "base/TextUtils.h"
#include "script/ParameterGroup.h"

namespace {

FrameBufferObject* pooledFramebuffer(const std::string& name) {
    return CurrentPools::fbos && CurrentPools::fbos->contains(name) ? CurrentPools::fbos->getFBO(name)
                                                                    : nullptr;
}

void clearBuffer(FrameBufferObject& target) {
    target.bind();
    glClear(target.hasDepth ? (GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT) : GL_COLOR_BUFFER_BIT);
    target.unbind();
}

} // namespace

std::unique_ptr<Effect> BlendEffect::clone() const {
    return std::make_unique<BlendEffect>();
}

void BlendEffect::reset() {
    opacity = 1.0f;
}

void BlendEffect::init() {
    reset();
    buffersSet = false;
    shaderReported = false;
    if (!params)
        return;
    // Without the parameter the reset value stands.
    if (params->contains("opacity"))
        opacity = toFloat(params->get("opacity"));
    shaderName = params->get("shader");
    blendShader = CurrentPools::shaders && CurrentPools::shaders->contains(shaderName)
                      ? CurrentPools::shaders->getShader(shaderName)
                      : nullptr;
}

void BlendEffect::callMethod(std::string method, ParameterGroup* group) {
    if (!group || method != "setBuffers")
        return;
    buffersSet = true;
    FrameBufferObject* source = pooledFramebuffer(group->get("p2"));
    FrameBufferObject* destination = source ? pooledFramebuffer(group->get("p3")) : nullptr;
    if (source)
        sourceBuffer = source;
    if (destination)
        destinationBuffer = destination;
    if (!source || !destination) {
        buffersSet = false;
        std::cout << "Failed to locate vbo" << std::endl;
    }
}

void BlendEffect::draw(uint32_t /*time*/) {
    if (!buffersSet)
        return;

    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glDisable(GL_DEPTH_TEST);
    glEnable(GL_COLOR_MATERIAL);
    glColor4f(1.0f, 1.0f, 1.0f, 1.0f);

    sourceBuffer->colorTexture->wrap = GL_CLAMP_TO_EDGE;
    destinationBuffer->colorTexture->wrap = GL_CLAMP_TO_EDGE;

    if (blendShader) {
        glUseProgram(blendShader->program);
        blendShader->setUniform1f("opacity", opacity);
        sourceBuffer->colorTexture->bindSampler0(blendShader, "source");
        destinationBuffer->colorTexture->bindSampler1(blendShader, "destination");
        drawScreenQuad();
        resetShaderState();
    } else if (!shaderReported) {
        std::cout << "BlendEffect '" << (params ? params->getName() : std::string()) << "' : shader '"
                  << shaderName << "' not found, nothing is drawn" << std::endl;
        shaderReported = true;
    }
    glEnable(GL_DEPTH_TEST);
    glDisable(GL_COLOR_MATERIAL);

    // The next frame starts with two empty pictures.
    clearBuffer(*sourceBuffer);
    clearBuffer(*destinationBuffer);
}
