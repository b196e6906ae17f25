#include "effects/BloomEffect.h"

#include <GL/glew.h>

#include <utility>

#include "assets/FrameBufferObject.h"
#include "assets/Shader.h"
#include "assets/Texture.h"
#include "base/TextUtils.h"
#include "runtime/EffectResources.h"
#include "script/ParameterGroup.h"

FrameBufferObject* BloomEffect::shaderInput() {
    if (sourceBuffer->width != halvedFromWidth || sourceBuffer->height != halvedFromHeight ||
        bloomBuffer->width != halvedToWidth || bloomBuffer->height != halvedToHeight) {
        halvings.clear();
        halvedFromWidth = sourceBuffer->width;
        halvedFromHeight = sourceBuffer->height;
        halvedToWidth = bloomBuffer->width;
        halvedToHeight = bloomBuffer->height;
        int width = sourceBuffer->width;
        int height = sourceBuffer->height;
        // Each step averages 2 x 2 pixels through linear filtering, down to the bloom size: the
        // shader's wide taps then read a smooth picture, so few of them make a soft glow.
        while (width / 2 >= bloomBuffer->width && height / 2 >= bloomBuffer->height && width >= 2 &&
               height >= 2) {
            width /= 2;
            height /= 2;
            auto step = std::make_unique<FrameBufferObject>(width, height, false, false);
            if (!step->complete) {
                halvings.clear();
                break;
            }
            halvings.push_back(std::move(step));
        }
    }
    FrameBufferObject* input = sourceBuffer;
    for (const auto& step : halvings) {
        step->bind();
        painter.draw(*input->colorTexture);
        step->unbind();
        input = step.get();
    }
    return input;
}

void BloomEffect::drawPictureWithGlow() {
    // The glow is drawn a hundredth larger than the screen on every side.
    const float glowEdge = 0.5f - 0.5f / 1.01f;
    painter.drawWithAdded(*sourceBuffer->colorTexture, true, *bloomBuffer->colorTexture, glowEdge, glowEdge,
                          1.0f - glowEdge, 1.0f - glowEdge);
}

BloomEffect::BloomEffect() = default;
BloomEffect::~BloomEffect() = default;

std::unique_ptr<Effect> BloomEffect::clone() const {
    return std::make_unique<BloomEffect>();
}

void BloomEffect::reset() {
    contrast = 1.0f;
    brightness = 0.0f;
}

void BloomEffect::init() {
    reset();
    buffersSet = false;
    shaderName = parameter("bloom_shader");
    bloomShader = Pooled::shader(shaderName);
    problem.forget();
}

void BloomEffect::callMethod(std::string method, ParameterGroup* group) {
    if (!group)
        return;
    if (method == "setBuffers") {
        buffersSet = true;
        sourceName = group->get("p2");
        bloomName = group->get("p3");
        // The pool reports a name it does not hold.
        sourceBuffer = Pooled::reportedFramebuffer(sourceName);
        bloomBuffer = Pooled::reportedFramebuffer(bloomName);
        problem.forget();
    } else if (method == "setRenderTarget") {
        setRenderTarget(group->get("p2"), true);
    } else if (method == "setContrast") {
        contrast = toFloat(group->get("p2"));
    } else if (method == "setBrightness") {
        brightness = toFloat(group->get("p2"));
    }
}

std::string BloomEffect::missingPart() const {
    auto line = [this](const std::string& what) {
        return logPrefix("BloomEffect") + what + ", nothing is drawn";
    };
    if (!bloomShader)
        return line("bloom shader '" + shaderName + "' not found");
    if (!buffersSet)
        return line("drawn before setBuffers");
    if (!sourceBuffer || !sourceBuffer->complete)
        return line("source framebuffer '" + sourceName + "' is missing or incomplete");
    if (!bloomBuffer || !bloomBuffer->complete)
        return line("bloom framebuffer '" + bloomName + "' is missing or incomplete");
    // Reading and writing one texture in the same pass gives undefined pictures.
    if (sourceBuffer == bloomBuffer)
        return line("source and bloom framebuffer are the same");
    return std::string();
}

void BloomEffect::draw(uint32_t /*time*/) {
    if (problem.report(missingPart()))
        return;

    glEnable(GL_COLOR_MATERIAL);
    glColor4f(1.0f, 1.0f, 1.0f, 1.0f);
    glDisable(GL_DEPTH_TEST);
    glBindTexture(GL_TEXTURE_2D, 0);
    glEnable(GL_TEXTURE_2D);
    glDisable(GL_BLEND);
    glDisable(GL_ALPHA_TEST);

    FrameBufferObject* input = shaderInput();

    // The shader pass: bright parts of the source, blurred, into the bloom buffer.
    bloomBuffer->bind();
    clearFramebuffer(*bloomBuffer);
    glUseProgram(bloomShader->program);
    input->colorTexture->bindSampler0(bloomShader, "Texture0");
    bloomShader->setUniform1f("viewportWidth", static_cast<float>(bloomBuffer->width));
    bloomShader->setUniform1f("viewportHeight", static_cast<float>(bloomBuffer->height));
    bloomShader->setUniform1f("contrast", contrast);
    bloomShader->setUniform1f("brightness", brightness);
    sourceBuffer->drawTexture(1.0f);
    resetShaderState();
    bloomBuffer->unbind();

    // The picture with the glow added on top, the glow a hundredth larger on every side.
    drawPictureWithGlow();
    glEnable(GL_DEPTH_TEST);

    // The next frame starts with an empty source.
    emptyFramebuffer(*sourceBuffer);

    glDisable(GL_COLOR_MATERIAL);
}

const std::vector<std::string>& BloomEffect::shaderUniforms() {
    static const std::vector<std::string> names{"viewportWidth", "viewportHeight", "contrast", "brightness"};
    return names;
}

std::vector<ShaderUse> BloomEffect::shaderUses(const ParameterGroup& group) const {
    return {{group.get("bloom_shader"), shaderUniforms()}};
}
