#pragma once
// The current pool of each kind: the same objects the registry holds, reachable
// without a name lookup. Set once by createPools; reset() clears them for tests.
class DataShaderPool;
class DataFBOPool;
class DataTexturePool;
class DataObjectPool;
class DataAnimationPool;
class DataBinaryPool;
class DataEffectPool;
class DataEventPool;

struct CurrentPools {
    static DataObjectPool* objects;
    static DataTexturePool* textures;
    static DataAnimationPool* animations;
    static DataEffectPool* effectTemplates;
    static DataEffectPool* effects;
    static DataEventPool* events;
    static DataBinaryPool* binaries;
    static DataShaderPool* shaders;
    static DataFBOPool* fbos;

    static void reset();
};
