#pragma once
// A spinning mirror ball in a room whose walls carry the logo: a lit body, every mirror facet
// drawn again in its own colour with a light texture (back to front), and a full-screen flash
// in a facet's colour whenever one turns almost straight towards the viewer.
#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "assets/Object3D.h"
#include "runtime/Effect.h"

class Shader;
class Texture;

class DiscoBallEffect : public Effect {
public:
    DiscoBallEffect() = default;
    ~DiscoBallEffect() override = default;

    // Draws the parts whose resources are there; a missing one was reported by init.
    void draw(uint32_t time) override;
    // The ball's and the room's turn.
    void advanceTo(uint32_t time) override;
    // reset, then "discoballA", "discoballB", "lighttex", "discoball_shader", the object "cube"
    // and the texture "vrllogo"; collects the facets the first time.
    void init() override;
    // Ball and room back at their start angles, no flash; the facet order is kept.
    void reset() override;
    // "setRenderTarget" p2; other names are ignored.
    void callMethod(std::string method, ParameterGroup* group) override;
    std::unique_ptr<Effect> clone() const override;
    std::vector<ShaderUse> shaderUses(const ParameterGroup& group) const override;

    // The parts of a frame that need no GL context.
    // Takes the facet meshes of facetObject once, with their colours from a fixed seed.
    void collectFacets();
    // Facet directions under the column-major modelview matrix, back-to-front order, glint.
    void analyseFacets(const float modelview[16]);
    // Turns ball and room for the time since the last draw.
    void advance(uint32_t time);

    Object3D* ballObject = nullptr; // all resources are owned by their pools
    Object3D* facetObject = nullptr;
    Object3D* roomObject = nullptr;
    Texture* logoTexture = nullptr;
    Texture* lightTexture = nullptr;
    Shader* ballShader = nullptr;
    float spin = 0.0f;     // degrees
    float roomSpin = 0.0f; // degrees
    static constexpr float spinPerMs = 0.1f;
    static constexpr float roomSpinPerMs = 0.02f;
    int facetCount = 0;
    std::vector<Mesh*> facets; // back to front after each frame
    std::vector<std::array<float, 3>> facetDirections;
    std::vector<MeshMaterial> facetColors;
    std::vector<size_t> order; // the sort's scratch, kept between frames
    static constexpr size_t maxFacets = 4096;
    float glint = 0.0f;
    float glintThreshold = 0.985f;
    int glintFacet = 0;

private:
    void drawRoom(float turn);
    void drawBody();
    void drawFacets();
    void drawFlash();
};
