#include "effects/PixelCarpetEffect.h"

#include <GL/glew.h>

#include <algorithm>
#include <cmath>

#include "assets/Camera.h"
#include "assets/Object3D.h"
#include "assets/Shader.h"
#include "assets/Texture.h"
#include "audio/AudioTypes.h"
#include "music/Music.h"
#include "runtime/DemoState.h"
#include "runtime/EffectResources.h"
#include "script/ParameterGroup.h"

namespace {

// Half the size of the cube whose faces the carpets are.
constexpr float halfCube = (PixelCarpetEffect::gridSize + 2) * PixelCarpetEffect::cellSize / 2.0f;
// Half the width of a carpet: its columns run from -corner to +corner.
constexpr float corner = PixelCarpetEffect::gridSize * PixelCarpetEffect::cellSize / 2.0f;

float columnX(int j) {
    return PixelCarpetEffect::cellSize * static_cast<float>(j) - corner;
}
float rowY(int i) {
    return corner - PixelCarpetEffect::cellSize * static_cast<float>(i);
}

} // namespace

std::unique_ptr<Effect> PixelCarpetEffect::clone() const {
    return std::make_unique<PixelCarpetEffect>();
}

void PixelCarpetEffect::reset() {
    spin = 0.0f;
    textureSpin = 0.0f;
}

void PixelCarpetEffect::init() {
    reset();
    if (!carpet)
        buildCarpet();
    leftSpectrum.assign(valueCount, 0.0f);
    rightSpectrum.assign(valueCount, 0.0f);
    heights.assign(blockCount, minHeight);
    camera.init("pixelcarpetanim");
}

void PixelCarpetEffect::callMethod(std::string method, ParameterGroup* group) {
    camera.callMethod(method, group);
}

void PixelCarpetEffect::buildCarpet() {
    constexpr int n = gridSize;
    carpet = std::make_unique<VBODynamic>(0, 4, 2 * n * n, blockCount * 5);
    if (carpet->map(VBODynamic::Vertices, GL_WRITE_ONLY)) {
        for (int i = 0; i < n; ++i) {
            for (int j = 0; j < n; ++j) {
                carpet->setVertex(bottomVertex(i, j), columnX(j), rowY(i), 0.0f);
                carpet->setVertex(topVertex(i, j), columnX(j), rowY(i), 5.0f);
            }
        }
        carpet->unmap(VBODynamic::Vertices);
    }
    if (carpet->map(VBODynamic::Indices, GL_WRITE_ONLY)) {
        auto b = [](int i, int j) { return static_cast<uint32_t>(bottomVertex(i, j)); };
        auto t = [](int i, int j) { return static_cast<uint32_t>(topVertex(i, j)); };
        int polygon = 0;
        for (int r = 0; r < blocksPerSide; ++r) {
            for (int k = 0; k < blocksPerSide; ++k) {
                const int i = 2 * r, j = 2 * k;
                carpet->setPolygon(polygon++, b(i, j), t(i, j), t(i, j + 1), b(i, j + 1));
                carpet->setPolygon(polygon++, b(i, j), b(i + 1, j), t(i + 1, j), t(i, j));
                carpet->setPolygon(polygon++, b(i, j + 1), t(i, j + 1), t(i + 1, j + 1), b(i + 1, j + 1));
                carpet->setPolygon(polygon++, b(i + 1, j), b(i + 1, j + 1), t(i + 1, j + 1), t(i + 1, j));
                carpet->setPolygon(polygon++, t(i, j), t(i + 1, j), t(i + 1, j + 1), t(i, j + 1));
            }
        }
        carpet->unmap(VBODynamic::Indices);
    }
}

void PixelCarpetEffect::querySpectrum(uint32_t msBefore) {
    if (leftSpectrum.size() < static_cast<size_t>(valueCount) ||
        rightSpectrum.size() < static_cast<size_t>(valueCount))
        return;
    Music::getSpectrum(Music::musicChannel, leftSpectrum.data(), valueCount, 0, audio::Window::Hamming,
                       msBefore);
    Music::getSpectrum(Music::musicChannel, rightSpectrum.data(), valueCount, 1, audio::Window::Hamming,
                       msBefore);
}

void PixelCarpetEffect::updateHeights(float dt) {
    if (heights.size() != static_cast<size_t>(blockCount) ||
        leftSpectrum.size() < static_cast<size_t>(valueCount) ||
        rightSpectrum.size() < static_cast<size_t>(valueCount))
        return;
    // The sinking was tuned per frame at 60 frames/s; scaled by the frame's time so that the blocks
    // fall as fast on any screen. A block never sinks below the lowest height.
    const float sink = perFrame(2.0f, dt);
    for (float& height : heights)
        if (height > minHeight)
            height = std::max(height - sink, minHeight);
    // Higher bands are weaker: lift them by their index, but never a band that is loud already.
    // Only the bands the blocks read are lifted: rows and columns take bands 0 to blocksPerSide.
    for (std::vector<float>* spectrum : {&leftSpectrum, &rightSpectrum})
        for (int i = 0; i <= blocksPerSide; ++i) {
            float& value = (*spectrum)[static_cast<size_t>(i)];
            if (value * static_cast<float>(i) <= maxHeight)
                value *= static_cast<float>(i + 1);
        }
    for (int r = 0; r < blocksPerSide; ++r) {
        for (int k = 0; k < blocksPerSide; ++k) {
            const size_t row = static_cast<size_t>(r), column = static_cast<size_t>(k);
            const float target = (minHeight + leftSpectrum[row] + leftSpectrum[row + 1] +
                                  rightSpectrum[column] + rightSpectrum[column + 1]) *
                                 40.0f;
            float& height = heights[row * blocksPerSide + column];
            if (height < target)
                height = std::min(target, maxHeight);
        }
    }
}

void PixelCarpetEffect::uploadHeights() {
    if (!carpet || heights.size() != static_cast<size_t>(blockCount) ||
        !carpet->map(VBODynamic::Vertices, GL_READ_WRITE))
        return;
    for (int r = 0; r < blocksPerSide; ++r) {
        for (int k = 0; k < blocksPerSide; ++k) {
            const float height = heights[static_cast<size_t>(r * blocksPerSide + k)];
            for (int i = 2 * r; i <= 2 * r + 1; ++i)
                for (int j = 2 * k; j <= 2 * k + 1; ++j)
                    carpet->setVertex(topVertex(i, j), columnX(j), rowY(i), height);
        }
    }
    carpet->unmap(VBODynamic::Vertices);
}

void PixelCarpetEffect::advance(uint32_t time) {
    const float dt = frameStep(time);
    spin += dt * spinPerMs;
    textureSpin += dt * spinPerMs;
}

bool PixelCarpetEffect::present(const void* resource, Part part, const std::string& what) {
    return !problems[part].report(resource ? std::string()
                                           : logPrefix("PixelCarpetEffect") + what + " not found");
}

std::vector<uint32_t> PixelCarpetEffect::sixtyHzTimesBetween(uint32_t from, uint32_t to) {
    const auto clockAt = [](uint64_t n) { return static_cast<uint32_t>(n * 1000 / 60); };
    std::vector<uint32_t> times;
    uint64_t n = static_cast<uint64_t>(from) * 60 / 1000;
    while (clockAt(n) <= from)
        ++n;
    for (; clockAt(n) < to; ++n)
        times.push_back(clockAt(n));
    return times;
}

void PixelCarpetEffect::advanceTo(uint32_t time) {
    camera.updateBehind(time);
    // A frame longer than one at 60 frames/s stands for the frames a faster screen draws in it: the
    // heights take the spectrum of each, so a loud moment between two slow frames still lifts them.
    // Those frames are taken at the times a 60 frames/s clock shows (n * 1000 / 60 in whole ms, as a
    // capture counts), so that a slower capture reads the music exactly where the faster one did.
    const float dt = frameStep(time);
    const uint32_t span = static_cast<uint32_t>(std::lround(dt));
    const uint32_t from = time > span ? time - span : 0;
    float done = 0.0f;
    for (uint32_t t : sixtyHzTimesBetween(from, time)) {
        const float step = static_cast<float>(t - from) - done;
        querySpectrum(time - t);
        updateHeights(step);
        done += step;
    }
    querySpectrum(0);
    updateHeights(dt - done);
    advance(time);
}

void PixelCarpetEffect::draw(uint32_t time) {
    // The frame shows the turns and the camera one frame at 60 frames/s before its own time, as it
    // always did at that rate; taken from this frame's time, any frame rate shows the same.
    advanceTo(time);
    const float drawnSpin = spin - spinPerMs * referenceFrame;
    const float drawnTextureSpin = textureSpin - spinPerMs * referenceFrame;
    // The engine set the camera before this step moved it.
    if (DemoState::shared.cameraActive) {
        glLoadIdentity();
        Camera::shared.apply();
    }
    turnCube(drawnSpin);
    uploadHeights();

    Object3D* room = Pooled::object("cube");
    Texture* logo = Pooled::texture("vrllogo");
    Texture* particle = Pooled::texture("particletex");
    Shader* meters = Pooled::shader("vmeters");
    // Every missing one is reported, not only the first of each part.
    const bool hasRoom = present(room, Room, "object 'cube'");
    const bool hasLogo = present(logo, Logo, "texture 'vrllogo'");
    const bool hasParticle = present(particle, Flare, "texture 'particletex'");
    const bool hasMeters = present(meters, CarpetShader, "shader 'vmeters'");
    if (hasParticle && hasMeters && carpet)
        drawCarpets(*particle, *meters, drawnTextureSpin);
    // The room after the carpets: where they stand in front of its walls the depth test skips
    // the walls' pixels, textured and filtered, instead of paying for them and painting over.
    if (hasRoom && hasLogo)
        drawRoom(*room, *logo);
}

void PixelCarpetEffect::turnCube(float drawnSpin) {
    glDisable(GL_LIGHTING);
    glEnable(GL_DEPTH_TEST);
    glEnable(GL_COLOR_MATERIAL);
    glTranslatef(0.0f, 0.0f, -450.0f);
    glRotatef(drawnSpin, 1.0f, 0.5f, 0.0f);
    glTranslatef(0.0f, 0.0f, halfCube);
}

void PixelCarpetEffect::drawCarpets(Texture& particle, Shader& meters, float drawnTextureSpin) {
    // White, in the material too, and colour material off, whatever an earlier effect left
    // behind: a carpet shader may read either.
    glColor4f(1.0f, 1.0f, 1.0f, 1.0f);
    glDisable(GL_COLOR_MATERIAL);
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glUseProgram(meters.program);
    particle.bindSampler0(&meters, "texture");
    glMatrixMode(GL_TEXTURE);
    glPushMatrix();
    glRotatef(drawnTextureSpin, 0.0f, 0.0f, 1.0f);
    glMatrixMode(GL_MODELVIEW);

    const float h = halfCube;
    carpet->drawElements();
    struct Face {
        float x, y, z, angle, ax, ay;
    };
    // The other five faces around the centre of rotation, blocks rising outwards.
    const Face faces[] = {{-h, 0.0f, -h, -90.0f, 0.0f, 1.0f},
                          {0.0f, 0.0f, -2.0f * h, -180.0f, 0.0f, 1.0f},
                          {h, 0.0f, -h, -270.0f, 0.0f, 1.0f},
                          {0.0f, -h, -h, 90.0f, 1.0f, 0.0f},
                          {0.0f, h, -h, -90.0f, 1.0f, 0.0f}};
    for (const Face& face : faces) {
        glPushMatrix();
        glTranslatef(face.x, face.y, face.z);
        glRotatef(face.angle, face.ax, face.ay, 0.0f);
        carpet->drawElements();
        glPopMatrix();
    }

    resetShaderState();
    glMatrixMode(GL_TEXTURE);
    glPopMatrix();
    glMatrixMode(GL_MODELVIEW);
    glDisable(GL_COLOR_MATERIAL);
    glDisable(GL_BLEND);
}

void PixelCarpetEffect::drawRoom(Object3D& room, Texture& logo) {
    logo.wrap = GL_REPEAT;
    glEnable(GL_COLOR_MATERIAL);
    glColor4f(1.0f, 1.0f, 1.0f, 1.0f);
    glPushMatrix();
    glTranslatef(0.0f, 0.0f, -halfCube);
    glScalef(2.0f * halfCube - 1.0f, 2.0f * halfCube - 1.0f, 2.0f * halfCube);
    // The room's walls face outwards: only the far walls, seen from inside, are drawn,
    // so the room never hides the carpets, wherever the camera is.
    const GLboolean culling = glIsEnabled(GL_CULL_FACE);
    glEnable(GL_CULL_FACE);
    glCullFace(GL_FRONT);
    logo.bind();
    room.draw();
    glBindTexture(logo.target, 0);
    glDisable(logo.target);
    glCullFace(GL_BACK);
    if (!culling)
        glDisable(GL_CULL_FACE);
    glPopMatrix();
    glDisable(GL_COLOR_MATERIAL);
}
