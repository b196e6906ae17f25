#pragma once
// Two thick glowing lines that grow along a fractal-noise path above a textured floor, with
// the view riding the tip of the first line and slowly turning about it.
#include <array>
#include <cstdint>
#include <memory>
#include <string>

#include "assets/NoiseGenerator.h"
#include "assets/TimeTween.h"
#include "runtime/Effect.h"

class PolygonMesh;
class Texture;
class VBODynamic;

// One line: its points, computed once from noise, and their buffer on the graphics card.
class NeonRibbon {
public:
    // Needs a GL context: the points are uploaded at once.
    NeonRibbon(int pointCount, float scale, const std::array<float, 4>& color, int octaves = 4);
    ~NeonRibbon();
    NeonRibbon(const NeonRibbon&) = delete;
    NeonRibbon& operator=(const NeonRibbon&) = delete;

    // Point j as (x, y, z); j is held inside the ribbon.
    Vec3 point(int j) const;

    int pointCount = 0;
    float scale = 0.0f;
    std::array<float, 4> color{};
    float angle = 10.0f;
    NoiseGenerator noise{1.0f, 0.001953125f, 0.5f, 4};
    // The buffer reads the mesh's arrays, so the mesh is declared (and outlives it) first.
    std::unique_ptr<PolygonMesh> mesh;
    float* points = nullptr; // the mesh's positions, 3 floats per point
    std::unique_ptr<VBODynamic> buffer;
};

// How the lines and the view look. Every field has a script parameter; without it the field keeps
// the value below, which is the effect's original look.
struct NeonRibbonLook {
    int octaves = 4;                                     // "octaves": detail of the path's noise
    std::array<float, 4> color1{1.0f, 1.0f, 1.0f, 1.5f}; // "color1": "r, g, b, a"
    std::array<float, 4> color2{1.0f, 1.0f, 1.0f, 1.5f}; // "color2"
    float turnSpeed = 0.05f;                             // "turnspeed": degrees per ms
    bool level = false;                                  // "level": turn about the vertical
    float pitch = 0.0f;                                  // "pitch": level view, degrees down
    float heightScale = 1.0f;                            // "heightscale": level view, heights
    Vec3 tip{1.0f, 1.0f, -3.0f};                         // "tip": "x, y, z" in the view
    int trail = 0;                                       // "trail": points behind the tip, 0 all
    float floorSize = 40.0f;                             // "floorsize": half side of the floor
    float ceiling = 0.0f;                                // "ceiling": highest line, -1 to 1
    bool hasCeiling = false;
};

class NeonRibbonEffect : public Effect {
public:
    NeonRibbonEffect();
    ~NeonRibbonEffect() override;

    // Leaves the modelview matrix moved along the ribbon and depth testing on. Outside the
    // grow interval only the matrix is set; a missing floor texture is reported once and the
    // floor left out.
    void draw(uint32_t time) override;
    // The world's turn about the tip while the lines grow.
    void advanceTo(uint32_t time) override;
    // The floor texture named by "checkerfloor", then both ribbons.
    void init() override;
    // setRenderTarget (p2), setTimeInterval (p2 start, p3 end; the turn starts again).
    void callMethod(std::string method, ParameterGroup* group) override;
    std::unique_ptr<Effect> clone() const override;

    Texture* floorTexture = nullptr; // owned by the texture pool
    int pointCount = 10000;
    std::unique_ptr<NeonRibbon> ribbon1;
    std::unique_ptr<NeonRibbon> ribbon2;
    TimeTween growTween;
    NeonRibbonLook look;

private:
    void readLook();
    void placeView(const Vec3& tip, float angle);
    void drawFloor();
    void drawLines(int grown);

    std::string floorName;
    ProblemReport floorProblem;
};
