#pragma once
// The music as a tumbling cube: each of its six faces is a carpet of square blocks that jump up
// with the spectrum (rows follow the left channel, columns the right) and sink back, inside a
// large room whose walls carry the logo. The camera can fly along the path "pixelcarpetanim".
#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "assets/VBODynamic.h"
#include "effects/CameraFlight.h"
#include "runtime/Effect.h"

class Object3D;
class Shader;
class Texture;

class PixelCarpetEffect : public Effect {
public:
    PixelCarpetEffect() = default;
    ~PixelCarpetEffect() override = default;

    // Looks up "cube", "vrllogo", "particletex" and "vmeters" every frame; a missing one is
    // reported once and its part is not drawn.
    void draw(uint32_t time) override;
    // The camera flight, the spectrum, the heights and the turn, as draw takes them.
    void advanceTo(uint32_t time) override;
    // reset, the carpet geometry (once), the spectra and heights, and the camera path.
    void init() override;
    // Cube and texture rotation back to 0; the heights stay.
    void reset() override;
    // "startCamera", "resetCamera", "setCameraAnim"; other names are ignored.
    void callMethod(std::string method, ParameterGroup* group) override;
    std::unique_ptr<Effect> clone() const override;

    // The parts of a frame that need no GL context.
    // Both channels of the music's spectrum, as it was msBefore ms ago, into the two arrays.
    void querySpectrum(uint32_t msBefore = 0);
    // Sinks every block for a frame of dt ms, weights the bands the blocks read and raises the
    // blocks to this frame's targets.
    void updateHeights(float dt);
    // The times a 60 frames/s clock shows after `from` and before `to` (n * 1000 / 60 in whole ms, as
    // a capture counts): the frames a faster screen draws within one slow frame.
    static std::vector<uint32_t> sixtyHzTimesBetween(uint32_t from, uint32_t to);
    // Turns the cube and the texture for the time since the last draw.
    void advance(uint32_t time);
    // The carpet vertex of column j in row i: its bottom, or its top.
    static int bottomVertex(int i, int j) { return 2 * (i * gridSize + j); }
    static int topVertex(int i, int j) { return 2 * (i * gridSize + j) + 1; }

    static constexpr int gridSize = 32;
    static constexpr float cellSize = 10.0f;
    static constexpr int valueCount = 64;
    static constexpr float minHeight = 0.5f;
    static constexpr float maxHeight = 80.0f;
    static constexpr int blocksPerSide = gridSize / 2;
    static constexpr int blockCount = blocksPerSide * blocksPerSide;

    std::vector<float> leftSpectrum;  // empty until init
    std::vector<float> rightSpectrum; // empty until init
    std::vector<float> heights;       // one per block, row by row; empty until init
    std::unique_ptr<VBODynamic> carpet;
    static constexpr float spinPerMs = 0.1f; // the cube's and the texture's turn, degrees
    float spin = 0.0f;                       // degrees
    float textureSpin = 0.0f;                // degrees
    CameraFlight camera;

private:
    void buildCarpet();
    // The steps of a frame: the cube's turn on the matrix, the six carpets, the room around them.
    void turnCube(float drawnSpin);
    void drawCarpets(Texture& particle, Shader& meters, float drawnTextureSpin);
    void drawRoom(Object3D& room, Texture& logo);
    // Writes the heights into the top vertices of the mapped vertex buffer.
    void uploadHeights();
    // The four resources it looks up, each reported once while it is missing.
    enum Part { Room, Logo, Flare, CarpetShader, partCount };
    bool present(const void* resource, Part part, const std::string& what);

    std::array<ProblemReport, partCount> problems;
};
