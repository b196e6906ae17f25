/*
 * Runs the ocean effect in a real GL window and checks what it builds, draws and reports. The
 * fixture writes tiny pictures, loads them with the demo's shaders into its own pools, points
 * CurrentPools at these and only then calls init, which looks its resources up by name. Tests then
 * draw frames with chosen times and read back pixels, GL state, captured console output and the
 * effect's own fields. Frame time comes from lastDrawTime, so tests set that field to choose how
 * far the animation clocks advance.
 */
#include <GL/glew.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>
#include <typeinfo>
#include <vector>

#include "assets/DataFBOPool.h"
#include "assets/DataShaderPool.h"
#include "assets/DataTexturePool.h"
#include "assets/GLBuffer.h"
#include "assets/NoiseGenerator.h"
#include "assets/ParticleBuffers.h"
#include "assets/PolygonMesh.h"
#include "assets/Random.h"
#include "assets/Shader.h"
#include "assets/Texture.h"
#include "assets/VBO.h"
#include "assets/VBODynamic.h"
#include "base/TextUtils.h"
#include "effects/OceanEffect.h"
#include "support/GpuTestSupport.h"

namespace {

// Compiles and links name.vert and name.frag from the source tree. The checks are EXPECTs, so a
// shader that fails is reported with its log but still returned, and the test goes on with it.
std::unique_ptr<Shader> demoShader(const std::string& name) {
    const std::string folder = std::string(SHOWCORE_SOURCE_DIR) + "/resources/shaders/";
    auto shader = std::make_unique<Shader>();
    EXPECT_TRUE(shader->compileVertexShader(bytesToString(readAll(folder + name + ".vert")))) << shader->log;
    EXPECT_TRUE(shader->compileFragmentShader(bytesToString(readAll(folder + name + ".frag"))))
        << shader->log;
    EXPECT_TRUE(shader->link()) << shader->log;
    return shader;
}

struct Rgb {
    int r, g, b;
};

// The demo's ocean, glow and sprite shaders with small pictures in a 64 x 64 window under the
// show's letterbox (pixel rows 14 to 49): a beach whose lower half is opaque red, a reflection
// of darkish blue and green stripes (too dark to glow), a first leaf whose top quarter is opaque magenta, and
// a second leaf and a particle sprite that are fully transparent.
class OceanGLTest : public GLTest {
protected:
    // The order matters: pictures are written before they are loaded, and the pools and params are
    // filled before init resolves the names in them.
    void SetUp() override {
        GLTest::SetUp();
        // A skip raised in the base SetUp only leaves that function, so without this return the GL
        // calls below would run although the test is skipped.
        if (IsSkipped())
            return;
        const std::vector<uint8_t> clear(4 * 4 * 4, 0);
        std::vector<uint8_t> beach = clear;
        // Four pixels per row and four bytes per pixel put byte 32 at the start of the third row,
        // so the last two rows get red and alpha 255 and the first two stay transparent.
        for (size_t i = 8 * 4; i < beach.size(); i += 4)
            beach[i] = beach[i + 3] = 255;
        std::vector<uint8_t> leaf = clear;
        // Only the first 16 bytes, one row of four, become opaque magenta.
        for (size_t i = 0; i < 4 * 4; i += 4)
            leaf[i] = leaf[i + 2] = leaf[i + 3] = 255;
        std::vector<uint8_t> stripes;
        // Even rows are blue and odd rows green, both at 120, so a pixel on either stripe shows up
        // in the sum of green and blue.
        for (int row = 0; row < 4; ++row)
            for (int column = 0; column < 4; ++column)
                stripes.insert(stripes.end(), {0, static_cast<uint8_t>(row % 2 ? 120 : 0),
                                               static_cast<uint8_t>(row % 2 ? 0 : 120), 255});
        writeImage(dir, "beach.png", 4, 4, 4, beach);
        writeImage(dir, "leaf1.png", 4, 4, 4, leaf);
        writeImage(dir, "clear.png", 4, 4, 4, clear);
        writeImage(dir, "stripes.png", 4, 4, 4, stripes);
        addTexture("beach", "beach.png");
        addTexture("leaf1", "leaf1.png");
        addTexture("leaf2", "clear.png");
        addTexture("particletex2", "clear.png");
        addTexture("stripes", "stripes.png");
        textures.getTexture("stripes")->wrap = GL_CLAMP_TO_EDGE; // init must set it to repeat
        shaders.addShader("ocean", demoShader("ocean"));
        shaders.addShader("oceanglow", demoShader("oceanglow"));
        // This shader and the texture particletex2 have no entry in the params below: init asks
        // the pools for these two fixed names.
        shaders.addShader("particlespriteshader", demoShader("particlesprite"));
        fbos.addFBO("oceanbuffer", std::make_unique<FrameBufferObject>(64, 64, false, false));
        fbos.addFBO("other", std::make_unique<FrameBufferObject>(16, 16, false, false));
        CurrentPools::textures = &textures;
        CurrentPools::shaders = &shaders;
        CurrentPools::fbos = &fbos;

        params.setName("sea");
        params.set("beach", "beach");
        params.set("reflection", "stripes");
        params.set("leaf1", "leaf1");
        params.set("leaf2", "leaf2");
        params.set("oceanshader", "ocean");
        params.set("bloom_shader", "oceanglow");
        params.set("bloom_buffer", "oceanbuffer");
        effect.params = &params;
        // The first init prints the sizes of the buffers it builds; the capture holds that text
        // until SetUp ends.
        CoutCapture buildLog;
        effect.init();

        Screen::applyViewport();
        glMatrixMode(GL_MODELVIEW);
        glLoadIdentity();
        // Depth testing is on before the first frame, so a test can tell whether the effect turns
        // it back on after drawing.
        glEnable(GL_DEPTH_TEST);
        glClearColor(0.0f, 0.0f, 0.0f, 0.0f);
        // A framebuffer starts with undefined contents; the effect clears it after each frame.
        FrameBufferObject* buffer = fbos.getFBO("oceanbuffer");
        buffer->bind();
        glClear(GL_COLOR_BUFFER_BIT);
        buffer->unbind();
    }

    // The file must already be in the temporary directory. Nearest filtering keeps the edges
    // between the 4 x 4 texels hard, so the tests can expect exact values such as 255 and 0.
    void addTexture(const std::string& name, const std::string& file) {
        textures.addTexture(name, loadTexture(dir.file(file), GL_TEXTURE_2D, false));
        textures.getTexture(name)->filter = GL_NEAREST;
    }

    void call(const std::string& method, const std::string& p2) {
        ParameterGroup group;
        group.set("object", "sea");
        group.set("method", method);
        group.set("p1", "00:00:000");
        group.set("p2", p2);
        effect.callMethod(method, &group);
    }

    // One frame on a cleared window, as the action pool runs it.
    void frame(uint32_t time) {
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        glMatrixMode(GL_MODELVIEW);
        glLoadIdentity();
        effect.draw(time);
        // Set after drawing, because draw measures the frame time from the previous value:
        // frame(5020) after frame(5000) advances the clocks by 20 ms.
        effect.lastDrawTime = time;
    }

    // Rows count from the bottom, as in GL. The pixel comes from the framebuffer bound at the
    // time, which is the window unless a test has bound another one.
    static Rgb pixel(int x, int y) {
        uint8_t rgba[4];
        GLTestWindow::readPixel(x, y, rgba);
        return {rgba[0], rgba[1], rgba[2]};
    }

    // A row of pixels across the water, for comparing frames.
    static std::vector<int> waterRow() {
        std::vector<int> values;
        // Takes x = 0, 3, ..., 63, which is 22 pixels or 66 values. Row 27 lies above the opaque
        // half of the beach and below the horizon.
        for (int x = 0; x < 64; x += 3) {
            const Rgb p = pixel(x, 27);
            values.insert(values.end(), {p.r, p.g, p.b});
        }
        return values;
    }

    TempDir dir{"ocean"};
    DataTexturePool textures;
    DataShaderPool shaders;
    DataFBOPool fbos;
    ParameterGroup params;
    // Declared last and so destroyed first, while the params and pools it points into still exist.
    OceanEffect effect;
};

// Checks the row spacing on its own for four heights, then the fixture's grid, then a grid built
// by hand for 270 pixels, and finally what a second init and a resized framebuffer do to the
// effect's grid.
TEST_F(OceanGLTest, InitBuildsTheGridOnceAndTakesEveryResource) {
    // Rows from 40 ahead of the eye to the eye: 0.625 deep near it, and farther out as deep as
    // makes the row about two pixels high in the water's framebuffer, never thinner: the taller
    // the framebuffer, the more rows.
    struct View {
        int height;
        size_t rows;
        float nearRowsUpTo; // rows nearer than this are 0.625 deep
    };
    const View views[] = {{64, 12, 3.75f}, {270, 23, 7.5f}, {540, 30, 10.0f}, {1080, 39, 14.375f}};
    for (const View& view : views) {
        SCOPED_TRACE(std::to_string(view.height) + " pixels high");
        const std::vector<float> rows = OceanGrid::rowDistances(view.height);
        ASSERT_EQ(rows.size(), view.rows);
        EXPECT_EQ(rows.front(), 40.0f);
        EXPECT_EQ(rows.back(), 0.0f);
        for (size_t r = 0; r + 1 < rows.size(); ++r) {
            SCOPED_TRACE("row " + std::to_string(r));
            const float far = rows[r], near = rows[r + 1];
            EXPECT_GE(far - near, 0.625f - 1e-4f);
            // The margin sends a row whose near edge lies exactly on the limit, such as 7.5 at 270
            // pixels, to the branch for stretched rows.
            if (near < view.nearRowsUpTo - 1e-4f) {
                EXPECT_NEAR(far - near, 0.625f, 1e-4f);
            } else if (r > 0) { // the farthest row is whatever is left up to 40
                // Under perspective a row's height on screen follows the difference of the inverse
                // distances of its two edges, so holding this value constant gives far rows equal
                // heights.
                EXPECT_NEAR(0.7f * (1.0f / near - 1.0f / far), OceanGrid::rowSlope(view.height), 1e-5f);
            }
        }
    }
    // Twelve steps of 0.625 reach 7.5 at index 10. One more such step, to 8.125, would give 0.7 *
    // (1/7.5 - 1/8.125) = 0.0072, less than the slope of about 0.0084, so the row at index 9 is
    // pushed out to 8.24.
    EXPECT_NEAR(OceanGrid::rowDistances(270)[23 - 14], 8.24f, 0.01f);

    // The effect's grid fits its water framebuffer (64 pixels high here).
    ASSERT_TRUE(effect.grid);
    EXPECT_EQ(effect.grid->viewHeight, 64);
    EXPECT_EQ(effect.grid->mesh->vertexCount, 12 * 64);

    OceanGrid grid;
    grid.build(270);
    const PolygonMesh& mesh = *grid.mesh;
    EXPECT_EQ(mesh.vertexCount, 23 * 64);
    // Neighbouring rows and columns share vertices, so 23 rows of 64 vertices make 22 rows of 63
    // quads.
    EXPECT_EQ(mesh.polygonCount, 22 * 63);
    struct Vertex {
        int row, column;
        float x, z, u, v;
    };
    // Columns are 3/64 apart from x = -1.5, so the last one stops at 1.453 and not at 1.5. The v
    // coordinate is (40 - distance) / 10: row 20 is two steps from the eye, at 1.25, which gives
    // 3.875.
    const Vertex vertices[] = {
        {0, 0, -1.5f, -40.0f, 0.0f, 0.0f},
        {0, 63, -1.5f + 63 * 3.0f / 64, -40.0f, 63.0f / 64.0f, 0.0f},
        {20, 32, 0.0f, -1.25f, 0.5f, 3.875f},
        {22, 1, -1.5f + 3.0f / 64, 0.0f, 1.0f / 64.0f, 4.0f},
    };
    for (const Vertex& expected : vertices) {
        SCOPED_TRACE("row " + std::to_string(expected.row) + " column " + std::to_string(expected.column));
        const size_t i = static_cast<size_t>(expected.row) * 64 + expected.column;
        EXPECT_FLOAT_EQ(mesh.positions[3 * i], expected.x);
        EXPECT_FLOAT_EQ(mesh.positions[3 * i + 1], -0.5f);
        EXPECT_NEAR(mesh.positions[3 * i + 2], expected.z, 1e-5f);
        EXPECT_FLOAT_EQ(mesh.texCoords[2 * i], expected.u);
        EXPECT_NEAR(mesh.texCoords[2 * i + 1], expected.v, 1e-5f);
    }
    // Quads run far to near (the water has no depth buffer: near waves cover far ones).
    struct Quad {
        int polygon;
        uint32_t corners[4];
    };
    // The first corner is row * 64 + column, followed by its right neighbour and the two vertices
    // of the next row, right before left. Quad 63 begins at vertex 64 and not 63, because no quad
    // joins the end of one row to the start of the next.
    const Quad quads[] = {{0, {0, 1, 65, 64}},
                          {62, {62, 63, 127, 126}},
                          {63, {64, 65, 129, 128}},
                          {22 * 63 - 1, {21 * 64 + 62, 21 * 64 + 63, 22 * 64 + 63, 22 * 64 + 62}}};
    for (const Quad& quad : quads) {
        SCOPED_TRACE("quad " + std::to_string(quad.polygon));
        for (int k = 0; k < 4; ++k)
            EXPECT_EQ(mesh.indices[4 * static_cast<size_t>(quad.polygon) + k], quad.corners[k]);
    }
    for (float n : mesh.normals)
        ASSERT_EQ(n, 0.0f);
    EXPECT_NE(grid.buffer->vertexBuffer, 0u);
    EXPECT_EQ(grid.buffer->polygonSides, 4);

    EXPECT_EQ(effect.reflectionTexture, textures.getTexture("stripes"));
    EXPECT_EQ(effect.reflectionTexture->wrap, static_cast<uint32_t>(GL_REPEAT));
    EXPECT_EQ(effect.beachTexture, textures.getTexture("beach"));
    EXPECT_EQ(effect.particleShader, shaders.getShader("particlespriteshader"));
    EXPECT_EQ(effect.particleTexture, textures.getTexture("particletex2"));
    EXPECT_EQ(effect.bloomBuffer, fbos.getFBO("oceanbuffer"));

    // A second init keeps the grid and the particles and builds nothing.
    const OceanGrid* effectGrid = effect.grid.get();
    // Raw addresses are kept to compare identity: a rebuilt object would replace the one the
    // effect owns.
    const ParticleBuffers* particles = effect.particles.get();
    {
        CoutCapture log;
        effect.init();
        EXPECT_EQ(effect.grid.get(), effectGrid);
        EXPECT_EQ(effect.particles.get(), particles);
        // Building buffers prints their sizes, so an empty log confirms that nothing was built
        // again.
        EXPECT_EQ(log.text(), "");
    }

    // When the water framebuffer follows the stage to a new size, the next frame rebuilds the
    // rows for it.
    fbos.getFBO("oceanbuffer")->resize(128, 270);
    CoutCapture log;
    effect.draw(16);
    EXPECT_EQ(effect.grid.get(), effectGrid);
    EXPECT_EQ(effect.grid->viewHeight, 270);
    EXPECT_EQ(effect.grid->mesh->vertexCount, 23 * 64);
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

// Replays the generator: the same seed is set before init and again before the comparison, so each
// u() below must return the number init used at that point. Every particle takes seven draws:
// three for position, one for grey and three for velocity. One draw more, fewer or out of order
// shifts all that follow.
TEST_F(OceanGLTest, ParticlesAreSeededFromTheRandomGeneratorInOrder) {
    OceanEffect fresh;
    fresh.params = &params;
    // The generator's state is global and the fixture's init has already drawn from it, so the
    // seed has to be set directly before this init.
    std::srand(4242);
    {
        CoutCapture log;
        fresh.init();
        EXPECT_NE(log.text().find("VertexBuffer: "), std::string::npos);
    }
    std::srand(4242);
    // Yields 0 to 1 with both ends included, so x spans -2 to 2, y and z span -1.25 to 1.25, and
    // each velocity component spans -0.1 to 0.1.
    auto u = [] { return static_cast<float>(randomUpTo32767()) / 32767.0f; };
    const ParticleBuffers& particles = *fresh.particles;
    EXPECT_EQ(particles.pointSize, 50.0f);
    for (int i = 0; i < ParticleBuffers::particleCount; ++i) {
        SCOPED_TRACE("particle " + std::to_string(i));
        EXPECT_FLOAT_EQ(particles.positions[3 * i], (u() - 0.5f) * 4.0f);
        EXPECT_FLOAT_EQ(particles.positions[3 * i + 1], (u() - 0.5f) * 2.5f);
        EXPECT_FLOAT_EQ(particles.positions[3 * i + 2], (u() - 0.5f) * 2.5f);
        // Drawn once, outside the loop, because the three colour channels share one number.
        const float grey = u();
        for (int k = 0; k < 3; ++k)
            EXPECT_FLOAT_EQ(particles.colors[3 * i + k], grey);
        for (int k = 0; k < 3; ++k)
            EXPECT_FLOAT_EQ(particles.velocities[3 * i + k], (u() - 0.5f) / 5.0f);
        EXPECT_EQ(particles.startTimes[i], 0.0f);
    }
    EXPECT_NE(particles.vertexBuffer, 0u);
}

TEST_F(OceanGLTest, FrameShowsLeafWaterBeachAndLeavesTheStateClean) {
    CoutCapture log;
    frame(5000);
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
    // Bottom: the opaque half of the beach.
    const Rgb beach = pixel(32, 16);
    EXPECT_EQ(beach.r, 255);
    EXPECT_EQ(beach.g, 0);
    EXPECT_EQ(beach.b, 0);
    // Above it, through the beach's clear half: water mirroring the green and blue stripes.
    const Rgb water = pixel(32, 26);
    // Waves decide which stripe is mirrored here, so the sum is tested rather than either channel.
    EXPECT_GT(water.g + water.b, 40);
    EXPECT_LT(water.r, water.g + water.b);
    // Above the horizon nothing was drawn into the framebuffer.
    for (int row : {35, 36}) {
        const Rgb sky = pixel(32, row);
        EXPECT_EQ(sky.r + sky.g + sky.b, 0) << "row " << row;
    }
    // Top: the first leaf hangs into the view.
    const Rgb leaf = pixel(32, 47);
    EXPECT_EQ(leaf.r, 255);
    EXPECT_EQ(leaf.g, 0);
    EXPECT_EQ(leaf.b, 255);

    EXPECT_EQ(log.text(), "");
    EXPECT_EQ(FBOBindStack::depth(), 0);
    // Starts at -1 so that a query that writes nothing cannot pass for program 0.
    GLint program = -1;
    glGetIntegerv(GL_CURRENT_PROGRAM, &program);
    EXPECT_EQ(program, 0);
    EXPECT_FALSE(glIsEnabled(GL_BLEND));
    EXPECT_FALSE(glIsEnabled(GL_COLOR_MATERIAL));
    EXPECT_TRUE(glIsEnabled(GL_DEPTH_TEST));
    // The framebuffer is empty for the next frame.
    FrameBufferObject* buffer = fbos.getFBO("oceanbuffer");
    buffer->bind();
    // Reads from the bound framebuffer and not the window, at the place where the window showed
    // water.
    EXPECT_EQ(pixel(32, 26).g + pixel(32, 26).b, 0);
    buffer->unbind();
}

TEST_F(OceanGLTest, WavesMoveAndResetBringsBackTheFirstFrame) {
    frame(5000);
    const std::vector<int> first = waterRow();
    // Fifty frames of 20 ms add one second, which moves wavePhase on by 1000 / 320 = 3.125.
    for (uint32_t t = 5020; t <= 6000; t += 20)
        frame(t);
    EXPECT_NE(waterRow(), first);
    effect.reset();
    EXPECT_EQ(effect.wavePhase, 0.0f);
    EXPECT_EQ(effect.leafPhase, 0.0f);
    EXPECT_EQ(effect.particleTime, 0.0f);
    // The gap of 5000 ms is over the one-second limit, so wavePhase ends at 16 / 320 = 0.05.
    effect.lastDrawTime = 0; // a start long after: the frame counts as 16 ms
    frame(5000);
    EXPECT_EQ(waterRow(), first);
    EXPECT_FLOAT_EQ(effect.wavePhase, 16.0f / 320.0f);
}

TEST_F(OceanGLTest, ClocksAdvanceByTheFrameTimeAndALongGapCountsAsSixteenMilliseconds) {
    struct Step {
        const char* name;
        uint32_t previous, now;
        float dt;
    };
    // A gap of exactly 1000 ms still counts in full, while 1001 ms falls back to 16. Going from
    // 3000 to 2000 gives a huge unsigned difference and falls back as well. The wrapped case gives
    // 16 either way, since 10 - 4294967290 is 16 in 32-bit unsigned arithmetic.
    const Step steps[] = {
        {"ordinary frame", 1000, 1020, 20.0f},
        {"exactly one second", 1000, 2000, 1000.0f},
        {"just over a second", 1000, 2001, 16.0f},
        {"first frame after a late start", 0, 30000, 16.0f},
        {"clock wrapped around", 4294967290u, 10, 16.0f},
        {"time went backwards", 3000, 2000, 16.0f},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.name);
        effect.reset();
        // Set for every step, since frame overwrites it with the step's own time.
        effect.lastDrawTime = step.previous;
        frame(step.now);
        // The three clocks run at different rates: a 20 ms frame adds 0.0625 to the waves, 0.625
        // to the leaves and 0.02 seconds to the particles.
        EXPECT_FLOAT_EQ(effect.wavePhase, step.dt / 320.0f);
        EXPECT_FLOAT_EQ(effect.leafPhase, step.dt / 32.0f);
        EXPECT_FLOAT_EQ(effect.particleTime, step.dt / 1000.0f);
    }
}

// Recomputes the angles with a separate noise generator. The phase is cut to an integer before
// sampling, so 40.0 and 40.999 both use sample 40 and 41.0 uses the next. The second leaf samples
// 256 further on, so the two fronds do not sway in step.
TEST_F(OceanGLTest, FoliageMovesOnlyWhenTheLeafPhaseCrossesAnInteger) {
    NoiseGenerator noise(0.75f, 0.025f, 0.25f, 1);
    struct Phase {
        float phase;
        int k;
    };
    const Phase phases[] = {{0.0f, 0}, {0.99f, 0}, {40.0f, 40}, {40.5f, 40}, {40.999f, 40}, {41.0f, 41}};
    for (const Phase& p : phases) {
        SCOPED_TRACE(p.phase);
        effect.leafPhase = p.phase;
        EXPECT_FLOAT_EQ(effect.leafAngle1(), (noise.noise1(p.k) - 0.375f) * 12.5f);
        EXPECT_FLOAT_EQ(effect.leafAngle2(), (noise.noise1(p.k + 256) - 0.375f) * 10.0f);
    }
    // Over a few hundred steps the fronds really sway, within the noise's range.
    float lowest = 1e9f, highest = -1e9f;
    for (int k = 0; k < 400; ++k) {
        effect.leafPhase = static_cast<float>(k);
        lowest = std::min(lowest, effect.leafAngle1());
        highest = std::max(highest, effect.leafAngle1());
    }
    EXPECT_GT(highest - lowest, 1.0f);
    // The limits follow from noise between 0 and 1: (0 - 0.375) * 12.5 = -4.6875 and (1 - 0.375) *
    // 12.5 = 7.8125.
    EXPECT_GE(lowest, -0.375f * 12.5f);
    EXPECT_LE(highest, 0.625f * 12.5f);
}

// Each case breaks one name, initialises again and draws two frames. The log must hold the message
// once, so drawing may not repeat it, and the beach pixel shows whether the other parts are still
// drawn.
TEST_F(OceanGLTest, MissingResourcesAreReportedOnceAndTheRestIsDrawn) {
    struct Case {
        const char* parameter;
        const char* log;
        bool beachShows;
    };
    // A lost framebuffer gives two lines, because the pool prints its own message before the
    // effect prints the summary.
    const Case cases[] = {
        {"beach", "OceanEffect 'sea' : missing beach 'lost'; those parts are not drawn\n", false},
        {"oceanshader", "OceanEffect 'sea' : missing oceanshader 'lost'; those parts are not drawn\n", true},
        {"bloom_shader", "OceanEffect 'sea' : missing bloom_shader 'lost'; those parts are not drawn\n",
         true},
        {"bloom_buffer",
         "FrameBufferObject::getFBO(lost) cannot find the requested VBO\n"
         "OceanEffect 'sea' : missing bloom_buffer 'lost'; those parts are not drawn\n",
         true},
        {"leaf1", "OceanEffect 'sea' : missing leaf1 'lost'; those parts are not drawn\n", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.parameter);
        // A copy of the value, put back at the end of the case so that the next one has a single
        // missing resource again.
        const std::string kept = params.get(c.parameter);
        params.set(c.parameter, "lost");
        {
            CoutCapture log;
            effect.init();
            frame(100);
            frame(120);
            EXPECT_EQ(log.text(), c.log);
        }
        EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
        EXPECT_EQ(FBOBindStack::depth(), 0);
        EXPECT_EQ(pixel(32, 16).r == 255, c.beachShows);
        params.set(c.parameter, kept);
    }

    // Nothing at all: every part is named in one line, and drawing still does not fail.
    OceanEffect bare;
    ParameterGroup none;
    none.setName("bare");
    bare.params = &none;
    // These pointers are shared by all effects; the fixture's SetUp points them at its own pools
    // again before the next test.
    CurrentPools::textures = nullptr;
    CurrentPools::shaders = nullptr;
    CurrentPools::fbos = nullptr;
    CoutCapture log;
    bare.init();
    bare.draw(16);
    // Skips the buffer sizes printed ahead of the report. The comparison runs to the end of the
    // log, so it also fails if draw prints anything.
    EXPECT_EQ(log.text().substr(log.text().find("OceanEffect")),
              "OceanEffect 'bare' : missing oceanshader '', reflection '', bloom_buffer '', bloom_shader '', "
              "beach '', shader 'particlespriteshader', texture 'particletex2', leaf1 '', leaf2 ''; those "
              "parts are not drawn\n");
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

} // namespace
