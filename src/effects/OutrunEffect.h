#pragma once
// An endless arcade drive: a tiled road streaming towards the viewer that bends and climbs,
// a scrolling backdrop with a sun where the road leads, a dark haze at the horizon, palm silhouettes along
// the road and the car in front. The timeline ramps the curve, the hill and the speed, and swaps the car
// picture.
#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "assets/TimeTween.h"
#include "base/Timestamp.h"
#include "runtime/Effect.h"

class Binary;
class Texture;
class VBODynamic;

// The road and its motion. The rows of tiles are laid out once; every frame the road is drawn as a
// few dozen strips of rows, bent at their edges.
class RoadTilemap {
public:
    RoadTilemap();
    ~RoadTilemap();
    RoadTilemap(const RoadTilemap&) = delete;
    RoadTilemap& operator=(const RoadTilemap&) = delete;

    // 0 at the viewer, falling smoothly with distance (d is negative in front of the viewer).
    float bend(float d) const;
    // Lays out the rows (their edges along the road), logs the count of floats the tile quads take
    // and makes the road's vertex buffer.
    void generate();
    // Takes the colour map (tilesAcross * rowsPerRepeat * 3 floats) into the texture the strips
    // are drawn from.
    void fillColours(const float* map);
    // Lays the strips over the rows, each bent as its first and its last row are, for a view this
    // many pixels high.
    void deform(int viewHeight);
    // Number of floats the tile quads of every generated row take, 3 per vertex.
    int generatedFloats() const { return generatedRows * quadsPerRow * 4 * 3; }

    const float* colours = nullptr; // owned by the binary blob
    float width = 7.0f;
    int repeats = 20;
    int tilesAcross = 100;
    int rowsPerRepeat = 12;
    float tileSize = 0.07f;
    float scroll = 0.0f;
    float cameraHeight = -0.75f;
    float treeScroll = 0.0f;
    float turn = 0.0f;
    float hill = 0.0f;
    float speed = 0.005f;
    TimeTween turnTween;
    TimeTween hillTween;
    TimeTween speedTween;
    int capacity = 336000;
    // Made with the road, as large as the tile quads would need; nothing draws it (the strips are
    // drawn from client memory).
    std::unique_ptr<VBODynamic> buffer;
    float backgroundScroll = 0.0f;

    // The left verge, the tiles and the right verge.
    int quadsPerRow = 102;
    int generatedRows = 0;
    // The depth of each row's near edge, from -1 away from the viewer, and the far edge of the last.
    std::vector<float> rowEdges;

    // Draws the road's strips; the caller sets the matrix and depth state.
    void draw() const;
    // The number of rows the strip that starts at this row takes (at least one) in a view this
    // many pixels high.
    int stripRows(int row, int viewHeight) const;

    // The road is drawn as a few dozen strips of rows instead of its thousands of thin tile
    // quads: each is one quad over the whole width from a texture of the colour map, sampled at
    // the nearest texel, so every pixel shows the tile its centre falls in, as the tile quads
    // would show it. A strip's corners sit on the bent edges of its first and last row; between
    // them the bend is taken as straight, which puts no pixel more than about a quarter of a pixel
    // off, at the height of the view it is drawn into, for the sharpest curve (turn 4) the shipped
    // show drives.
    uint32_t colourTexture = 0; // tilesAcross x rowsPerRepeat texels, one per tile
    std::vector<float> strips;  // per strip, 4 corners of u, v, x, y, z; deform fills it

private:
    void buildColourTexture();
};

class OutrunEffect : public Effect {
public:
    OutrunEffect() = default;
    ~OutrunEffect() override;

    // A part whose resource is missing is left out (logged when it was looked up); the motion
    // still runs.
    void draw(uint32_t time) override;
    // The backdrop pan, the road and tree scrolls and the ramps, as draw takes them.
    void advanceTo(uint32_t time) override;
    // The colour map "roadmap", the road (first time only), reset, then the textures "treetex",
    // "outrunbg", "sun" and "car_straight".
    void init() override;
    // Straight, flat road at the default speed; the ramps, backdrop offset and textures stay.
    void reset() override;
    // softTurn softHill softSpeed car_texture setRenderTarget; other names are ignored.
    void callMethod(std::string method, ParameterGroup* group) override;
    std::unique_ptr<Effect> clone() const override;

    std::unique_ptr<RoadTilemap> road;
    Binary* roadmapData = nullptr;        // owned by the binary pool
    Texture* treeTexture = nullptr;       // owned by the texture pool
    Texture* backgroundTexture = nullptr; // owned by the texture pool
    Texture* sunTexture = nullptr;        // owned by the texture pool; without it no sun
    Texture* carTexture = nullptr;        // owned by the texture pool
    Timestamp turnStart;
    Timestamp turnEnd;
    Timestamp hillStart;
    Timestamp hillEnd;
    Timestamp speedStart;
    Timestamp speedEnd;

    // The ramps' values where the motion reads them: the road's and the trees' speed, the curve the
    // backdrop pans with, the hill it stands at (advanceTo says when each is taken).
    struct Lagged {
        float speed = 0.005f;
        float treeSpeed = 0.005f;
        float turn = 0.0f;
        float hill = 0.0f;
        std::array<float, 3> seen{0.005f, 0.0f, 0.0f}; // speed, turn, hill as the last step left them
    };
    Lagged lagged;

    // The smallest colour map: one repeat of rows of tiles, three bytes each.
    static constexpr int minimumRoadmapBytes = 100 * 12 * 3;

private:
    // The backdrop at the given hill, and the sun over the road's vanishing point.
    void drawBackdrop(float hill);
    // The part of the backdrop quad from x0 to x1 (screen units), its bottom at a.
    void drawBackdropPart(float x0, float x1, float u0, float a) const;
    // Where the road's middle meets the horizon, across the view (-1 to 1).
    float vanishingPointX() const;
    void drawRoad();
    void drawHaze();
    void drawTrees();
    void drawCar();
    // The texture of that name from the texture pool; a missing one is logged.
    Texture* lookUpTexture(const std::string& what, const std::string& name) const;
    void takeRoadmap();

    bool coloured = false; // the road's colours came from a usable map
};
