#pragma once
// Mixes two off-screen pictures through a shader: the colour textures of a source and a
// destination framebuffer go to the samplers "source" and "destination", the opacity to the
// uniform "opacity"; one full-screen quad is drawn, then both framebuffers are cleared.
#include <cstdint>
#include <memory>
#include <string>

#include "runtime/Effect.h"

class Shader;
class FrameBufferObject;

class BlendEffect : public Effect {
public:
    BlendEffect() = default;
    ~BlendEffect() override = default;

    // Nothing before a successful setBuffers. Leaves identity projection and modelview
    // matrices behind. A missing shader is reported once; the buffers are still cleared.
    void draw(uint32_t time) override;
    // reset, then "opacity" and the shader named by "shader".
    void init() override;
    // opacity 1.0.
    void reset() override;
    // setBuffers (p2 source, p3 destination).
    void callMethod(std::string method, ParameterGroup* group) override;
    std::unique_ptr<Effect> clone() const override;
    std::vector<ShaderUse> shaderUses(const ParameterGroup& group) const override;

    bool buffersSet = false;
    Shader* blendShader = nullptr;                  // owned by the shader pool
    FrameBufferObject* sourceBuffer = nullptr;      // owned by the framebuffer pool
    FrameBufferObject* destinationBuffer = nullptr; // owned by the framebuffer pool
    float opacity = 1.0f;

private:
    std::string shaderName;
    ProblemReport shaderProblem;
};
