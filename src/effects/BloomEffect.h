#pragma once
// Full-screen bloom: runs the source framebuffer through the bloom shader into a second
// framebuffer, draws the source and adds the bloomed picture slightly enlarged on top,
// then clears the source for the next frame. The source is first halved step by step into
// private framebuffers down to half the bloom framebuffer's size, so the shader reads a small,
// already smoothed picture that holds every source pixel (cheap on a software renderer).
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "assets/FullscreenPainter.h"
#include "runtime/Effect.h"

class Shader;
class FrameBufferObject;

class BloomEffect : public Effect {
public:
    BloomEffect();
    ~BloomEffect() override; // the private framebuffers need the complete type

    // Needs "setBuffers", both framebuffers and the shader; without them it reports the
    // problem once and draws nothing.
    void draw(uint32_t time) override;
    // reset, then the shader named by "bloom_shader" from the shader pool.
    void init() override;
    // contrast 1.0, brightness 0.0.
    void reset() override;
    // setBuffers (p2 source, p3 bloom), setRenderTarget (p2), setContrast (p2), setBrightness (p2).
    void callMethod(std::string method, ParameterGroup* group) override;
    std::unique_ptr<Effect> clone() const override;
    std::vector<ShaderUse> shaderUses(const ParameterGroup& group) const override;
    // The float uniforms the bloom pass sets on its program.
    static const std::vector<std::string>& shaderUniforms();

    bool buffersSet = false;
    Shader* bloomShader = nullptr; // owned by the shader pool
    float contrast = 1.0f;
    float brightness = 0.0f;
    FrameBufferObject* bloomBuffer = nullptr; // owned by the framebuffer pool
    FrameBufferObject* sourceBuffer = nullptr;

private:
    // Why the pass cannot run now, or the empty text when it can.
    std::string missingPart() const;
    // The picture the shader pass reads: the source, or its last halving.
    FrameBufferObject* shaderInput();
    void drawPictureWithGlow();

    // Halvings of the source towards the bloom framebuffer's size, largest first; rebuilt
    // when either framebuffer changes size.
    std::vector<std::unique_ptr<FrameBufferObject>> halvings;
    FullscreenPainter painter; // the halvings and the picture with its glow
    int halvedFromWidth = 0;
    int halvedFromHeight = 0;
    int halvedToWidth = 0;
    int halvedToHeight = 0;

    std::string shaderName;
    std::string sourceName;
    std::string bloomName;
    ProblemReport problem;
};
