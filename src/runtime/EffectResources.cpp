/*
 * Looks resources up by name in the pools CurrentPools points at, and clears framebuffers through
 * OpenGL. The look-ups hold no state: each reads the pool pointer when it is called, so the answer
 * follows the pools that are current at that moment. The clearing functions need a current GL
 * context.
 */
#include "runtime/EffectResources.h"

#include <GL/glew.h>

#include "assets/DataAnimationPool.h"
#include "assets/DataBinaryPool.h"
#include "assets/DataFBOPool.h"
#include "assets/DataObjectPool.h"
#include "assets/DataShaderPool.h"
#include "assets/DataTexturePool.h"
#include "assets/FrameBufferObject.h"
#include "runtime/CurrentPools.h"

namespace Pooled {

Texture* texture(const std::string& name) {
    return CurrentPools::textures ? CurrentPools::textures->getTexture(name) : nullptr;
}

Shader* shader(const std::string& name) {
    return CurrentPools::shaders ? CurrentPools::shaders->getShader(name) : nullptr;
}

Object3D* object(const std::string& name) {
    return CurrentPools::objects ? CurrentPools::objects->getObject(name) : nullptr;
}

Binary* binary(const std::string& name) {
    return CurrentPools::binaries ? CurrentPools::binaries->getBinary(name) : nullptr;
}

Animation* animation(const std::string& name) {
    return CurrentPools::animations ? CurrentPools::animations->getAnimation(name) : nullptr;
}

FrameBufferObject* framebuffer(const std::string& name) {
    DataFBOPool* pool = CurrentPools::fbos;
    // contains is asked first because getFBO is the call that writes a line for a missing name.
    return pool && pool->contains(name) ? pool->getFBO(name) : nullptr;
}

FrameBufferObject* reportedFramebuffer(const std::string& name) {
    return CurrentPools::fbos ? CurrentPools::fbos->getFBO(name) : nullptr;
}

} // namespace Pooled

void clearFramebuffer(const FrameBufferObject& target) {
    // glClear works on whatever is bound; target is read only for hasDepth.
    glClear(target.hasDepth ? (GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT) : GL_COLOR_BUFFER_BIT);
}

void emptyFramebuffer(FrameBufferObject& target) {
    // The bind has to come first, since clearFramebuffer does not bind.
    target.bind();
    clearFramebuffer(target);
    target.unbind();
}
