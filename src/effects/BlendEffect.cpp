/*
 * Looks up a shader and two framebuffers by name, then joins the two pictures in each draw. init
 * finds the shader and withdraws any earlier buffers, so setBuffers has to come after it; until
 * that succeeds, draw returns at once. Whatever fills the two framebuffers must do so before draw
 * in each frame, since draw ends by emptying them.
 */
#include "effects/BlendEffect.h"

#include <GL/glew.h>

#include <iostream>

#include "assets/FrameBufferObject.h"
#include "assets/ScreenSpace.h"
#include "assets/Shader.h"
#include "assets/Texture.h"
#include "base/TextUtils.h"
#include "runtime/EffectResources.h"
#include "script/ParameterGroup.h"

// The new effect starts from the defaults and needs its own init and setBuffers.
std::unique_ptr<Effect> BlendEffect::clone() const {
    return std::make_unique<BlendEffect>();
}

void BlendEffect::reset() {
    opacity = 1.0f;
}

void BlendEffect::init() {
    reset();
    buffersSet = false;
    shaderProblem.forget();
    if (!params)
        return;
    // Without the parameter the reset value stands.
    if (params->contains("opacity"))
        opacity = toFloat(parameter("opacity"));
    shaderName = parameter("shader");
    blendShader = Pooled::shader(shaderName);
}

void BlendEffect::callMethod(std::string method, ParameterGroup* group) {
    if (!group || method != "setBuffers")
        return;
    buffersSet = true;
    FrameBufferObject* source = Pooled::framebuffer(group->get("p2"));
    // The destination is looked up only once the source is found. After a failed lookup the older
    // pointer stays, but buffersSet goes back to false and keeps draw from using it.
    FrameBufferObject* destination = source ? Pooled::framebuffer(group->get("p3")) : nullptr;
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

    // Clamping keeps filtering at a picture's edge from mixing in texels of the opposite edge.
    sourceBuffer->colorTexture->wrap = GL_CLAMP_TO_EDGE;
    destinationBuffer->colorTexture->wrap = GL_CLAMP_TO_EDGE;

    // An empty text stands for no problem, so the block runs only when there is a shader to
    // dereference.
    if (!shaderProblem.report(blendShader ? std::string()
                                          : logPrefix("BlendEffect") + "shader '" + shaderName +
                                                "' not found, nothing is drawn")) {
        glUseProgram(blendShader->program);
        blendShader->setUniform1f("opacity", opacity);
        sourceBuffer->colorTexture->bindSampler0(blendShader, "source");
        destinationBuffer->colorTexture->bindSampler1(blendShader, "destination");
        drawScreenQuad();
        resetShaderState();
    }
    // These are fixed values, not the state found on entry: depth testing is on afterwards even if
    // it was off before.
    glEnable(GL_DEPTH_TEST);
    glDisable(GL_COLOR_MATERIAL);

    // The next frame starts with two empty pictures.
    emptyFramebuffer(*sourceBuffer);
    emptyFramebuffer(*destinationBuffer);
}

std::vector<ShaderUse> BlendEffect::shaderUses(const ParameterGroup& group) const {
    return {{group.get("shader"), {"opacity"}}};
}
