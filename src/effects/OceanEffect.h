#pragma once
// A beach at the sea: a wide grid of water moved and shaded by a wave shader into a framebuffer,
// drawn with a glow on top, a beach picture in front, a few glowing motes, and two fronds that
// sway in the foreground.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "assets/FullscreenPainter.h"
#include "assets/NoiseGenerator.h"
#include "runtime/Effect.h"

class FrameBufferObject;
class ParticleBuffers;
class PolygonMesh;
class Shader;
class Texture;
class VBODynamic;

// The flat water surface in front of the eye: 64 columns, 3 wide, reaching 40 ahead, drawn as
// quads far to near. Rows are 0.625 deep near the eye; farther out, where such a row would be
// thinner than about two pixels on screen, each row is as deep as two pixels' worth, so the
// software renderer does not set up thousands of triangles smaller than a pixel. The wave shader
// moves it and works out the swells' slope for every pixel, so the look does not depend on the
// rows; its normals stay zero.
class OceanGrid {
public:
    OceanGrid();
    ~OceanGrid();
    OceanGrid(const OceanGrid&) = delete;
    OceanGrid& operator=(const OceanGrid&) = delete;

    // Fills the mesh for a view this many pixels high and uploads it (needs a GL context).
    void build(int viewHeight);
    // The distances ahead of the eye at which rows start, from the far end (reach) to the eye (0),
    // in a view this many pixels high.
    static std::vector<float> rowDistances(int viewHeight);
    // The least a row spans on screen, as a slope from the eye: about two pixels of a view this
    // many pixels high under the frustum's half height of 0.5625 at distance 1.
    static float rowSlope(int viewHeight);

    static constexpr float gridWidth = 3.0f;
    static constexpr float reach = 40.0f;
    static constexpr int columns = 64;
    // The most a row is deep near the eye, where it is many pixels high.
    static constexpr float nearRowDepth = 0.625f;
    // The water lies this far below the eye.
    static constexpr float eyeHeight = 0.7f;
    // The view height the mesh was built for (0 before the first build).
    int viewHeight = 0;
    std::unique_ptr<PolygonMesh> mesh;
    // Points into the mesh's arrays, so it is declared (and destroyed) after it.
    std::unique_ptr<VBODynamic> buffer;
};

class OceanEffect : public Effect {
public:
    OceanEffect();
    ~OceanEffect() override;

    // Parts whose resources are missing are left out; the rest of the picture is drawn.
    void draw(uint32_t time) override;
    // The waves, the leaves and the particles' clock.
    void advanceTo(uint32_t time) override;
    // reset, the resources by name, the grid (for the water framebuffer's height) and the particles
    // on the first call. A missing
    // resource is reported here, in one line.
    void init() override;
    // The wave, leaf and particle clocks back to 0.
    void reset() override;
    // "setRenderTarget" p2: a framebuffer name, or anything else for none.
    void callMethod(std::string method, ParameterGroup* group) override;
    std::unique_ptr<Effect> clone() const override;
    std::vector<ShaderUse> shaderUses(const ParameterGroup& group) const override;

    // The clocks of one frame that came dt milliseconds after the previous one.
    void advance(float dt);
    // The foliage's sway angles (degrees) for the current leafPhase.
    float leafAngle1();
    float leafAngle2();

    std::unique_ptr<OceanGrid> grid;
    Texture* beachTexture = nullptr; // all resources belong to their pools
    Texture* reflectionTexture = nullptr;
    Texture* leafTexture1 = nullptr;
    Texture* leafTexture2 = nullptr;
    Shader* oceanShader = nullptr;
    Shader* bloomShader = nullptr;
    FrameBufferObject* bloomBuffer = nullptr;
    // The glow of the water at the water's own size, made each frame (owned).
    std::unique_ptr<FrameBufferObject> glowBuffer;
    FullscreenPainter painter; // the water, with its glow, on screen
    std::unique_ptr<ParticleBuffers> particles;
    Shader* particleShader = nullptr;
    Texture* particleTexture = nullptr;
    float particleTime = 0.0f;
    NoiseGenerator noise;
    float leafPhase = 0.0f;
    float wavePhase = 0.0f;

private:
    void seedParticles();
    // Builds the grid for the water's framebuffer at its present height, when it is not already.
    void fitGrid();
    bool oceanReady() const;
    void drawOcean();
    bool drawGlowIntoBuffer();
    void drawWaterWithGlow();
    void drawBeach();
    void drawLeaf(Texture* texture, float top);
    void reportMissing();
};
