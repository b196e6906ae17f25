#pragma once
// A lit boombox on a textured ground, seen through the shared camera: speaker cones that pump
// with the lowest spectrum band, a black panel with an LED meter and a dot-matrix greetings
// scroller, a cassette whose reels turn, and a TV that shows another effect's framebuffer.
#include <array>
#include <cstdint>
#include <memory>
#include <string>

#include "effects/CameraFlight.h"
#include "effects/SpectrumMeter.h"
#include "runtime/Effect.h"

class Binary;
class FrameBufferObject;
class Mesh;
class Object3D;
class Shader;
class Texture;

class GhettoblasterEffect : public Effect {
public:
    GhettoblasterEffect() = default;
    ~GhettoblasterEffect() override = default;

    void draw(uint32_t time) override;
    // The camera flight and the greetings scroll.
    void advanceTo(uint32_t time) override;
    void init() override;
    void reset() override;
    // The camera methods, "showGreets", "noShowGreets", "resetGreets", "setCasetteLocation"
    // p2..p4 and "setPanelLocation" p2..p4.
    void callMethod(std::string method, ParameterGroup* group) override;
    std::unique_ptr<Effect> clone() const override;
    std::vector<ShaderUse> shaderUses(const ParameterGroup& group) const override;

    // The parts of a frame that need no GL context.
    // Index into tapeTextures for demo time t: the frames run from the fourth to the first.
    static int tapeFrame(uint32_t t);
    // Whether the greetings dot at row r, column c is bright in this frame.
    bool greetsDotLit(int row, int column) const;
    // Moves the scroll to the frame at demo time `time`, dt ms after the previous one.
    void advanceGreets(uint32_t time, float dt);

    SpectrumMeter meter;
    std::array<float, 3> panelPosition{0.0f, 0.0f, 0.0f};
    std::array<float, 3> cassettePosition{0.0f, 0.0f, 0.0f};
    int greetsOffset = 0;
    bool showGreets = false;
    // The scroll's exact position, which greetsOffset rounds; when the last "showGreets" came.
    float greetsScroll = 0.0f;
    uint32_t greetsShownAt = 0;
    bool greetsFirstFrame = false;

    // Resources: all belong to their pools; null when the pool does not hold them.
    Object3D* boomboxObject = nullptr;
    Object3D* tvObject = nullptr;
    Shader* bassShader = nullptr;
    Shader* boxShader = nullptr;
    Texture* groundTexture = nullptr;
    std::array<Texture*, 4> tapeTextures{};
    Texture* glowTexture = nullptr;
    Binary* greetsMap = nullptr;
    FrameBufferObject* screenBuffer = nullptr;
    CameraFlight camera;
    Mesh* bassSphereRight = nullptr;
    Mesh* bassElementRight = nullptr;
    Mesh* bassSphereLeft = nullptr;
    Mesh* bassElementLeft = nullptr;

private:
    void takeResources();
    void report(const std::string& what);
    bool speakersFound() const;
    void setLighting(Shader& shader, const float ambient[4], const float diffuse[4],
                     const float specular[4]) const;
    void drawGround();
    void drawBoombox();
    void drawSpeakers();
    void drawPanel();
    void drawMeter();
    void drawGreets();
    void drawCassette(uint32_t t);
    void drawTV();

    // The greetings bitmap as floats (bytes / 256) and its length; none when it is missing.
    const float* greetsValues = nullptr;
    int greetsSize = 0;
};
