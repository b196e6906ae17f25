/*
 * Defines the static pool pointers, each null until assigned. reset only nulls them again and
 * deletes no pool, so the owner must still free them, and code that dereferences one needs it set
 * anew first.
 */
#include "runtime/CurrentPools.h"

DataObjectPool* CurrentPools::objects = nullptr;
DataTexturePool* CurrentPools::textures = nullptr;
DataAnimationPool* CurrentPools::animations = nullptr;
DataEffectPool* CurrentPools::effectTemplates = nullptr;
DataEffectPool* CurrentPools::effects = nullptr;
DataEventPool* CurrentPools::events = nullptr;
DataBinaryPool* CurrentPools::binaries = nullptr;
DataShaderPool* CurrentPools::shaders = nullptr;
DataFBOPool* CurrentPools::fbos = nullptr;

void CurrentPools::reset() {
    objects = nullptr;
    textures = nullptr;
    animations = nullptr;
    effectTemplates = nullptr;
    effects = nullptr;
    events = nullptr;
    binaries = nullptr;
    shaders = nullptr;
    fbos = nullptr;
}
