/*
 * Draws a seaside scene in layers, back to front: water, beach picture, drifting motes, then two
 * swaying leaves. The water is rendered into bloomBuffer, a smaller glow is worked out from that
 * image, and the two are combined on screen. init looks up the pooled resources and seeds the
 * motes; draw refits the grid to the framebuffer's height before using it. Three clocks carry the
 * motion from frame to frame, moved by draw itself after drawing or by advanceTo without drawing.
 * The layers share OpenGL's matrix, blend and depth state, so their order in draw matters.
 */
#include "effects/OceanEffect.h"

#include <GL/glew.h>

#include <algorithm>
#include <iostream>

#include "assets/FrameBufferObject.h"
#include "assets/ParticleBuffers.h"
#include "assets/PolygonMesh.h"
#include "assets/Random.h"
#include "assets/ScreenSpace.h"
#include "assets/Shader.h"
#include "assets/Texture.h"
#include "assets/VBODynamic.h"
#include "effects/BloomEffect.h"
#include "runtime/EffectResources.h"
#include "script/ParameterGroup.h"
#include "stage/Screen.h"

namespace {

void unbindTexture(const Texture& texture) {
    glBindTexture(texture.target, 0);
    glDisable(texture.target);
}

// White keeps the textures drawn afterwards untinted. GL_COLOR_MATERIAL stays enabled, so the
// caller has to switch it off.
void whiteColourMaterial() {
    glEnable(GL_COLOR_MATERIAL);
    glColor4f(1.0f, 1.0f, 1.0f, 1.0f);
}

// The lower third of the beach and leaf pictures is never shown.
constexpr float pictureBottom = 0.336f;

} // namespace

OceanGrid::OceanGrid() = default;
// Defined here, where PolygonMesh and VBODynamic are complete types, because unique_ptr needs them
// complete to delete them.
OceanGrid::~OceanGrid() = default;

// The view is 2 * 0.5625 = 1.125 high at distance 1, so two pixels take 2.25 / viewHeight. A
// height of 360 gives 0.00625. Heights below 1 count as 1, which avoids a division by zero.
float OceanGrid::rowSlope(int viewHeight) {
    return 0.5625f * 4.0f / static_cast<float>(std::max(1, viewHeight));
}

// Walks outward from the eye, and each step adds at least nearRowDepth, so the loop takes about 64
// steps at most. The last distance is exactly reach.
std::vector<float> OceanGrid::rowDistances(int viewHeight) {
    const float slope = rowSlope(viewHeight);
    std::vector<float> distances{0.0f};
    float d = 0.0f;
    while (d < reach) {
        // A row from d to e spans eyeHeight * (1/d - 1/e) on screen.
        float e = d + nearRowDepth;
        if (d > 0.0f) {
            const float inverse = 1.0f / d - slope / eyeHeight;
            // Solves the row's screen span for its far edge e. With height 360, slope / eyeHeight
            // is about 0.0089: from d = 10 the inverse is 0.0911 and e about 10.98, while at d =
            // 0.625 the fixed depth wins. Once the inverse falls to 1 / reach or below, zero and
            // negative values included, the row simply ends at reach.
            e = std::max(e, inverse > 1.0f / reach ? 1.0f / inverse : reach);
        }
        d = std::min(reach, e);
        distances.push_back(d);
    }
    // Reversed so that the farthest row comes first, which makes build's quads run far to near.
    return {distances.rbegin(), distances.rend()};
}

void OceanGrid::build(int height) {
    viewHeight = height;
    const std::vector<float> distances = rowDistances(height);
    const int rows = static_cast<int>(distances.size());
    const int n = columns;
    const float ex = gridWidth / static_cast<float>(n);
    mesh = std::make_unique<PolygonMesh>(4, n * rows, (n - 1) * (rows - 1));
    for (int r = 0; r < rows; ++r) {
        const float z = -distances[static_cast<size_t>(r)];
        for (int c = 0; c < n; ++c) {
            const int i = r * n + c;
            float* position = &mesh->positions[3 * static_cast<size_t>(i)];
            position[0] = -gridWidth * 0.5f + static_cast<float>(c) * ex;
            // Together with the -0.2 shift in draw this puts the water 0.7 below the eye, the
            // eyeHeight that rowDistances reckons with. The three values have to change together.
            position[1] = -0.5f;
            position[2] = z;
            float* uv = &mesh->texCoords[2 * static_cast<size_t>(i)];
            // The v coordinate written below runs from 0 at the far end to 4 at the eye, so it
            // depends on the GL_REPEAT wrap that init sets on the reflection.
            uv[0] = static_cast<float>(c) / static_cast<float>(n);
            // The reflection repeats once every 10 along the sea.
            uv[1] = (z + reach) / 10.0f;
        }
    }
    int k = 0;
    for (int r = 0; r < rows - 1; ++r) {
        for (int c = 0; c < n - 1; ++c) {
            const int i = r * n + c;
            // Corners go around the cell: two on the farther row r, then two on the nearer row r +
            // 1 in reverse order. Swapping the last two would cross the quad.
            mesh->setQuad(k++, i, i + 1, i + n + 1, i + n);
        }
    }
    buffer = std::make_unique<VBODynamic>(*mesh);
}

OceanEffect::OceanEffect() : noise(0.75f, 0.025f, 0.25f, 1) {}

OceanEffect::~OceanEffect() = default;

std::unique_ptr<Effect> OceanEffect::clone() const {
    return std::make_unique<OceanEffect>();
}

void OceanEffect::reset() {
    wavePhase = 0.0f;
    leafPhase = 0.0f;
    particleTime = 0.0f;
}

void OceanEffect::init() {
    reset();
    beachTexture = Pooled::texture(parameter("beach"));
    reflectionTexture = Pooled::texture(parameter("reflection"));
    if (reflectionTexture)
        reflectionTexture->wrap = GL_REPEAT;
    leafTexture1 = Pooled::texture(parameter("leaf1"));
    leafTexture2 = Pooled::texture(parameter("leaf2"));
    oceanShader = Pooled::shader(parameter("oceanshader"));
    particleShader = Pooled::shader("particlespriteshader");
    particleTexture = Pooled::texture("particletex2");
    // Seeded once only: a later init restarts the clocks but keeps the same motes.
    if (!particles)
        seedParticles();
    bloomShader = Pooled::shader(parameter("bloom_shader"));
    // The pool reports a name it does not hold.
    bloomBuffer = Pooled::reportedFramebuffer(parameter("bloom_buffer"));
    fitGrid();
    reportMissing();
}

void OceanEffect::fitGrid() {
    // The rows are as deep as a few of the water framebuffer's pixels, which follows the stage.
    if (!bloomBuffer)
        return;
    if (!grid)
        grid = std::make_unique<OceanGrid>();
    // A new grid has viewHeight 0, so it is built here the first time. Later calls cost one
    // comparison until the framebuffer's height changes, which is why draw can call this every
    // frame.
    if (grid->viewHeight != bloomBuffer->height)
        grid->build(bloomBuffer->height);
}

// Fills the arrays on the CPU and uploads them last. Motes start within 2 of the centre across and
// 1.25 in height and depth, with each velocity component between -0.1 and 0.1.
void OceanEffect::seedParticles() {
    particles = std::make_unique<ParticleBuffers>();
    particles->pointSize = 50.0f;
    auto u = [] { return static_cast<float>(randomUpTo32767()) / 32767.0f; };
    for (int i = 0; i < ParticleBuffers::particleCount; ++i) {
        float* position = particles->positions + 3 * i;
        position[0] = (u() - 0.5f) * 2.5f * 1.6f;
        position[1] = (u() - 0.5f) * 2.5f;
        position[2] = (u() - 0.5f) * 2.5f;
        const float grey = u();
        float* colour = particles->colors + 3 * i;
        colour[0] = colour[1] = colour[2] = grey;
        float* velocity = particles->velocities + 3 * i;
        for (int k = 0; k < 3; ++k)
            velocity[k] = (u() - 0.5f) / 5.0f;
        particles->startTimes[i] = 0.0f;
    }
    particles->upload();
}

// Gathers the names first so that one line covers them all. An incomplete bloom_buffer counts as
// missing, just as oceanReady treats it.
void OceanEffect::reportMissing() {
    std::string missing;
    auto need = [&missing](bool present, const char* what, const std::string& name) {
        if (present)
            return;
        missing += (missing.empty() ? "" : ", ") + std::string(what) + " '" + name + "'";
    };
    need(oceanShader, "oceanshader", parameter("oceanshader"));
    need(reflectionTexture, "reflection", parameter("reflection"));
    need(bloomBuffer && bloomBuffer->complete, "bloom_buffer", parameter("bloom_buffer"));
    need(bloomShader, "bloom_shader", parameter("bloom_shader"));
    need(beachTexture, "beach", parameter("beach"));
    need(particleShader, "shader", "particlespriteshader");
    need(particleTexture, "texture", "particletex2");
    need(leafTexture1, "leaf1", parameter("leaf1"));
    need(leafTexture2, "leaf2", parameter("leaf2"));
    if (!missing.empty())
        std::cout << logPrefix("OceanEffect") << "missing " << missing << "; those parts are not drawn"
                  << std::endl;
}

void OceanEffect::callMethod(std::string method, ParameterGroup* group) {
    if (group && method == "setRenderTarget")
        setRenderTarget(group->get("p2"));
}

// dt is in milliseconds. One second adds 3.125 to wavePhase, 31.25 to leafPhase and 1 to
// particleTime, which therefore counts seconds.
void OceanEffect::advance(float dt) {
    wavePhase += dt * 0.05f * 0.0625f;
    leafPhase += dt * 0.03125f;
    particleTime += dt * 0.001f;
}

// The phase is cut to a whole number, so the angle takes a new noise sample once every 32 ms and
// holds it in between. A noise value of 0.375 means no sway; 0.75 would give about 4.7 degrees.
float OceanEffect::leafAngle1() {
    return (noise.noise1(static_cast<int32_t>(leafPhase)) - 0.375f) * 12.5f;
}

// Reads 256 samples ahead of the first leaf, about 8.2 seconds of phase, and swings a fifth less,
// so the two leaves do not move in step.
float OceanEffect::leafAngle2() {
    return (noise.noise1(static_cast<int32_t>(leafPhase) + 256) - 0.375f) * 10.0f;
}

// Guards every pointer drawOcean uses without a check. The bloom shader is left out on purpose of
// this test, since the water can be drawn without its glow.
bool OceanEffect::oceanReady() const {
    return oceanShader && reflectionTexture && bloomBuffer && bloomBuffer->complete && grid && grid->buffer;
}

void OceanEffect::drawOcean() {
    bloomBuffer->bind();
    glUseProgram(oceanShader->program);
    oceanShader->setUniform1f("waveframe", wavePhase);
    reflectionTexture->bindSampler0(oceanShader, "reflection");
    whiteColourMaterial();
    grid->buffer->drawElements(grid->buffer->indexBuffer, 4 * grid->mesh->polygonCount, GL_QUADS);
    resetShaderState();
    // The framebuffer must be unbound before its colour texture is sampled below; reading a
    // texture while rendering into it is undefined in OpenGL.
    bloomBuffer->unbind();
    if (bloomShader && drawGlowIntoBuffer())
        drawWaterWithGlow();
    else
        painter.draw(*bloomBuffer->colorTexture);
}

// Returns false when the glow buffer cannot be completed, and drawOcean then shows the plain
// water. The failed buffer is dropped, so the next frame tries again.
bool OceanEffect::drawGlowIntoBuffer() {
    // The glow is worked out at half the water's size each way, a sixteenth of the screen's
    // pixels, instead of for every screen pixel: it is soft, and the pass that adds it filters.
    const int glowWidth = std::max(1, bloomBuffer->width / 2);
    const int glowHeight = std::max(1, bloomBuffer->height / 2);
    if (!glowBuffer || glowBuffer->width != glowWidth || glowBuffer->height != glowHeight) {
        glowBuffer = std::make_unique<FrameBufferObject>(glowWidth, glowHeight, false, false);
        if (!glowBuffer->complete) {
            glowBuffer.reset();
            return false;
        }
    }
    glowBuffer->bind();
    // The buffer is not cleared here; with blending off, the full-screen quad replaces the
    // previous glow instead of mixing with it.
    glDisable(GL_BLEND);
    glUseProgram(bloomShader->program);
    bloomBuffer->colorTexture->bindSampler0(bloomShader, "Texture0");
    // The glow's reach is measured in screen pixels, whatever the framebuffer's size.
    const ScreenSettings* screen = Screen::settings();
    bloomShader->setUniform1f("viewportWidth",
                              static_cast<float>(screen ? screen->width : bloomBuffer->width));
    bloomShader->setUniform1f("viewportHeight",
                              static_cast<float>(screen ? screen->height : bloomBuffer->height));
    bloomShader->setUniform1f("contrast", 1.0f);
    bloomShader->setUniform1f("brightness", -0.2f);
    {
        ScreenSpaceGuard screenSpace;
        drawScreenQuad();
    }
    resetShaderState();
    glowBuffer->unbind();
    return true;
}

void OceanEffect::drawWaterWithGlow() {
    // The glow lay on the view quad (x -1..1, y -0.57..0.57 at z = -1 under the frame's
    // projection), added over the water drawn to the whole screen. Both are drawn as screen
    // layers; the glow's coordinates at the screen's corners come from where the projection puts
    // that quad.
    GLfloat p[16];
    glGetFloatv(GL_PROJECTION_MATRIX, p);
    // Applies the column-major projection matrix and the perspective divide, giving screen
    // coordinates from -1 to 1.
    auto ndc = [&p](float x, float y, float z, float& nx, float& ny) {
        const float cx = p[0] * x + p[4] * y + p[8] * z + p[12];
        const float cy = p[1] * x + p[5] * y + p[9] * z + p[13];
        const float cw = p[3] * x + p[7] * y + p[11] * z + p[15];
        nx = cx / cw;
        ny = cy / cw;
    };
    float left, bottom, right, top;
    ndc(-1.0f, -0.57f, -1.0f, left, bottom);
    ndc(1.0f, 0.57f, -1.0f, right, top);
    // A quad that projects to no width or height would make glowU or glowV divide by zero, so the
    // water goes out without glow.
    if (right == left || top == bottom) {
        painter.draw(*bloomBuffer->colorTexture);
        return;
    }
    // These map a screen coordinate to its place on the glow's quad. If the view is 0.5625 high
    // each way at distance 1, the quad's top lands at about 1.013, so glowV(-1) is about 0.007 and
    // glowV(1) about 0.993.
    auto glowU = [&](float x) { return (x - left) / (right - left); };
    auto glowV = [&](float y) { return (y - bottom) / (top - bottom); };
    painter.drawWithAdded(*bloomBuffer->colorTexture, true, *glowBuffer->colorTexture, glowU(-1.0f),
                          glowV(-1.0f), glowU(1.0f), glowV(1.0f));
}

// Works under its own identity matrix and pops it afterwards, because the motes drawn next still
// need the ocean's tilt. Depth testing is off so that the picture covers the water regardless of
// depth.
void OceanEffect::drawBeach() {
    glPushMatrix();
    glLoadIdentity();
    glDisable(GL_DEPTH_TEST);
    whiteColourMaterial();
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    beachTexture->bind();
    const float corners[4][3] = {
        {-1.0f, -0.57f, -1.0f}, {1.0f, -0.57f, -1.0f}, {1.0f, 0.57f, -1.0f}, {-1.0f, 0.57f, -1.0f}};
    drawVisiblePart(*beachTexture, corners, 0.0f, pictureBottom, 1.0f, 1.0f);
    unbindTexture(*beachTexture);
    glDisable(GL_COLOR_MATERIAL);
    glDisable(GL_BLEND);
    glEnable(GL_DEPTH_TEST);
    glPopMatrix();
}

// The caller's matrix places the leaf. With shifts of 2.36 and 2.28, the corners 4 ahead reach
// from about -2.2 to 2.4, roughly the view's height there. A null leaf is skipped without
// affecting the other.
void OceanEffect::drawLeaf(Texture* leaf, float top) {
    if (!leaf)
        return;
    leaf->bind();
    const float corners[4][3] = {
        {-4.0f, -4.56f, -4.0f}, {4.0f, -4.56f, -4.0f}, {4.0f, top, -4.0f}, {-4.0f, top, -4.0f}};
    drawVisiblePart(*leaf, corners, 0.0f, pictureBottom, 1.0f, 1.0f);
    unbindTexture(*leaf);
}

void OceanEffect::advanceTo(uint32_t time) {
    advance(frameStep(time));
}

void OceanEffect::draw(uint32_t time) {
    // The step is taken first but applied only after drawing, so the first frame after a reset
    // shows every clock at 0.
    const float dt = frameStep(time);

    glDisable(GL_LIGHTING);
    glDisable(GL_CULL_FACE);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    whiteColourMaterial();

    // The ocean's tilt stays on the modelview for the particles below.
    glRotatef(-2.0f, -0.4f, 1.0f, 0.0f);
    glTranslatef(0.0f, -0.2f, 0.0f);
    fitGrid();
    const bool ocean = oceanReady();
    if (ocean)
        drawOcean();
    if (beachTexture)
        drawBeach();

    glTranslatef(0.0f, 0.0f, -2.5f);
    whiteColourMaterial();
    glDisable(GL_DEPTH_TEST);
    if (particles && particleShader && particleTexture)
        particles->draw(particleShader, particleTexture, particleTime, Screen::pixelScale());
    glDisable(GL_COLOR_MATERIAL);

    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    whiteColourMaterial();
    glDisable(GL_DEPTH_TEST);
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    const float a = leafAngle1();
    // The sway also slides the leaf sideways: 4 degrees moves it by 0.4. The rotation follows the
    // translation in code, so the leaf turns about the shifted origin rather than its own centre.
    glTranslatef(a / 10.0f, 2.36f, 0.0f);
    glRotatef(a, 1.0f, 0.75f, 1.5f);
    drawLeaf(leafTexture1, 0.0f);
    glLoadIdentity();
    const float b = leafAngle2();
    glTranslatef(b / 10.0f, 2.28f, 0.0f);
    glRotatef(b, 0.25f, 0.5f, -1.0f);
    drawLeaf(leafTexture2, 0.2f);
    glDisable(GL_COLOR_MATERIAL);
    glEnable(GL_DEPTH_TEST);
    glDisable(GL_BLEND);

    advance(dt);

    // The next frame's ocean starts from an empty framebuffer.
    if (ocean)
        emptyFramebuffer(*bloomBuffer);
    glDisable(GL_COLOR_MATERIAL);
}

// Takes the names from the group, so it works before init. The fixed shader name and "waveframe"
// have to match those used in init and drawOcean.
std::vector<ShaderUse> OceanEffect::shaderUses(const ParameterGroup& group) const {
    return {{group.get("oceanshader"), {"waveframe"}},
            {"particlespriteshader", ParticleBuffers::shaderUniforms()},
            {group.get("bloom_shader"), BloomEffect::shaderUniforms()}};
}
