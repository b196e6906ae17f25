#include <GL/glew.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <memory>
#include <string>
#include <vector>

#include "assets/Animation.h"
#include "assets/Camera.h"
#include "assets/DataAnimationPool.h"
#include "assets/DataObjectPool.h"
#include "assets/DataShaderPool.h"
#include "assets/DataTexturePool.h"
#include "assets/ObjectWriter.h"
#include "assets/Shader.h"
#include "assets/Texture.h"
#include "base/TextUtils.h"
#include "effects/PixelCarpetEffect.h"
#include "music/Music.h"
#include "support/GpuTestSupport.h"

namespace {

using Carpet = PixelCarpetEffect;

// The arrays as init leaves them, without the GL parts.
void silence(Carpet& effect) {
    effect.leftSpectrum.assign(Carpet::valueCount, 0.0f);
    effect.rightSpectrum.assign(Carpet::valueCount, 0.0f);
    effect.heights.assign(Carpet::blockCount, Carpet::minHeight);
}

float height(const Carpet& effect, int row, int column) {
    return effect.heights[static_cast<size_t>(row * Carpet::blocksPerSide + column)];
}

struct Band {
    bool left; // else right
    int index;
    float value;
};

struct HeightCase {
    const char* label;
    std::vector<Band> bands; // the spectrum of every frame; the rest is silent
    int frames;
    float start; // every block's height before the first frame
    // Expected heights: row, column (-1: every one), height; a later entry wins; all others `elsewhere`.
    std::vector<std::array<float, 3>> blocks;
    float elsewhere;
    float dt = Effect::referenceFrame; // the length of every frame, ms
};

class PixelCarpetHeights : public ::testing::TestWithParam<HeightCase> {};

TEST_P(PixelCarpetHeights, RiseToTheSpectrumAndSinkInSilence) {
    const HeightCase& c = GetParam();
    Carpet effect;
    silence(effect);
    std::fill(effect.heights.begin(), effect.heights.end(), c.start);
    for (int frame = 0; frame < c.frames; ++frame) {
        std::fill(effect.leftSpectrum.begin(), effect.leftSpectrum.end(), 0.0f);
        std::fill(effect.rightSpectrum.begin(), effect.rightSpectrum.end(), 0.0f);
        for (const Band& band : c.bands)
            (band.left ? effect.leftSpectrum : effect.rightSpectrum)[static_cast<size_t>(band.index)] =
                band.value;
        effect.updateHeights(c.dt);
        // Never drawn lower than the silent target.
        EXPECT_GE(*std::min_element(effect.heights.begin(), effect.heights.end()), 20.0f);
    }
    for (int r = 0; r < Carpet::blocksPerSide; ++r) {
        for (int k = 0; k < Carpet::blocksPerSide; ++k) {
            float expected = c.elsewhere;
            for (const auto& block : c.blocks) {
                const int row = static_cast<int>(block[0]), column = static_cast<int>(block[1]);
                if ((row == r || row == -1) && (column == k || column == -1))
                    expected = block[2];
            }
            EXPECT_FLOAT_EQ(height(effect, r, k), expected) << "row " << r << ", column " << k;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, PixelCarpetHeights,
    ::testing::Values(
        // In silence the target is 0.5 x 40 = 20.
        HeightCase{"SilenceLiftsEveryBlockTo20", {}, 1, 0.5f, {}, 20.0f},
        HeightCase{"SilenceKeepsEveryBlockAt20", {}, 6, 0.5f, {}, 20.0f},
        HeightCase{"HighBlocksSinkByTwoPerFrame", {}, 5, 60.0f, {}, 50.0f},
        HeightCase{"SinkingStopsAt20", {}, 40, 60.0f, {}, 20.0f},
        // Left band 3 weighted by 4 lifts rows 2 and 3: (0.5 + 0.1 x 4) x 40 = 36.
        HeightCase{"RowsFollowTheLeftChannel", {{true, 3, 0.1f}}, 1, 0.5f, {{2, -1, 36}, {3, -1, 36}}, 20.0f},
        // Right band 0 has the weight 1 and lifts column 0 only: (0.5 + 0.25) x 40 = 30.
        HeightCase{"ColumnsFollowTheRightChannel", {{false, 0, 0.25f}}, 1, 0.5f, {{-1, 0, 30}}, 20.0f},
        // Left band 1 (x 2) lifts rows 0 and 1 by 0.1, right band 2 (x 3) columns 1 and 2 by 0.15;
        // where they meet both add up.
        HeightCase{"RowAndColumnAdd",
                   {{true, 1, 0.05f}, {false, 2, 0.05f}},
                   1,
                   0.5f,
                   {{0, -1, 24},
                    {1, -1, 24},
                    {-1, 1, 26},
                    {-1, 2, 26},
                    {0, 1, 30},
                    {0, 2, 30},
                    {1, 1, 30},
                    {1, 2, 30}},
                   20.0f},
        // Loud: the target (0.5 + 60) x 40 is cut to the highest block, frame after frame.
        HeightCase{"LoudBlocksStopAt80", {{true, 5, 10.0f}}, 3, 0.5f, {{4, -1, 80}, {5, -1, 80}}, 20.0f},
        HeightCase{"PeakFallsBackTwoPerFrame", {}, 3, 80.0f, {}, 74.0f},
        // The sinking follows the time: 30 frames/s fall 4 a frame, 120 frames/s 1 a frame, so
        // a tenth of a second takes 12 off at any rate.
        HeightCase{"ThirtyFramesASecondSinkFourPerFrame", {}, 3, 80.0f, {}, 68.0f, 1000.0f / 30.0f},
        HeightCase{"HundredTwentyFramesASecondSinkOnePerFrame", {}, 12, 80.0f, {}, 68.0f, 1000.0f / 120.0f},
        HeightCase{"ALongFrameSinksNoLowerThan20", {}, 1, 60.0f, {}, 20.0f, 1000.0f}),
    [](const auto& info) { return std::string(info.param.label); });

// A slow frame reads the music at the frames a 60 frames/s capture draws in its time; their clock
// counts n * 1000 / 60 whole ms, so the steps are 16 or 17 ms apart, not an even share of the frame.
TEST(PixelCarpet, SlowFramesReadTheMusicWhereA60FramesASecondClockStands) {
    struct Case {
        uint32_t from, to;
        std::vector<uint32_t> times;
    };
    const Case cases[] = {
        {128000, 128016, {}},                                       // one 60 frames/s frame: none between
        {128033, 128066, {128050}},                                 // an even share would give 128049
        {128066, 128100, {128083}},                                 //
        {128000, 128100, {128016, 128033, 128050, 128066, 128083}}, // a tenth of a second at 10 frames/s
        {0, 40, {16, 33}},                                          // from the very start
        {500, 500, {}},                                             // no time at all
    };
    for (const Case& c : cases)
        EXPECT_EQ(Carpet::sixtyHzTimesBetween(c.from, c.to), c.times) << c.from << " to " << c.to;
}

TEST(PixelCarpet, LoudBandsAreCutAt80AndSkippedByTheWeighting) {
    Carpet effect;
    silence(effect);
    // Index 5 (weight 6): 2 x 5 = 10 is not above 80, so 12; (0.5 + 12) x 40 is cut to 80.
    effect.leftSpectrum[5] = 2.0f;
    // Index 9: 10 x 9 = 90 is above 80, so it stays 10.
    effect.rightSpectrum[9] = 10.0f;
    // Index 16, the last the blocks read: 5 x 16 = 80 is not above, so 85.
    effect.rightSpectrum[16] = 5.0f;
    // Index 40 is read by no block and left as it came.
    effect.rightSpectrum[40] = 2.0f;
    effect.updateHeights(Effect::referenceFrame);
    EXPECT_FLOAT_EQ(effect.leftSpectrum[5], 12.0f);
    EXPECT_FLOAT_EQ(effect.rightSpectrum[9], 10.0f);
    EXPECT_FLOAT_EQ(effect.rightSpectrum[16], 85.0f);
    EXPECT_FLOAT_EQ(effect.rightSpectrum[40], 2.0f);
    EXPECT_FLOAT_EQ(height(effect, 4, 0), 80.0f);
    EXPECT_FLOAT_EQ(height(effect, 5, 0), 80.0f);
    EXPECT_FLOAT_EQ(height(effect, 0, 8), 80.0f);
    EXPECT_FLOAT_EQ(height(effect, 0, 9), 80.0f);
    EXPECT_FLOAT_EQ(height(effect, 0, 15), 80.0f);
    EXPECT_FLOAT_EQ(height(effect, 0, 0), 20.0f);
    EXPECT_FLOAT_EQ(height(effect, 6, 10), 20.0f);

    // The same spectrum again: only the sinking, then the rise to the same targets.
    effect.leftSpectrum.assign(Carpet::valueCount, 0.0f);
    effect.rightSpectrum.assign(Carpet::valueCount, 0.0f);
    effect.leftSpectrum[5] = 2.0f;
    effect.rightSpectrum[9] = 10.0f;
    effect.rightSpectrum[16] = 5.0f;
    const std::vector<float> before = effect.heights;
    effect.updateHeights(Effect::referenceFrame);
    EXPECT_EQ(effect.heights, before);
}

struct TurnCase {
    const char* label;
    uint32_t lastDrawTime;
    uint32_t time;
    float spin;
};

class PixelCarpetTurning : public ::testing::TestWithParam<TurnCase> {};

TEST_P(PixelCarpetTurning, CubeAndTextureFollowTheTimeSinceTheLastDraw) {
    const TurnCase& c = GetParam();
    Carpet effect;
    effect.lastDrawTime = c.lastDrawTime;
    effect.advance(c.time);
    EXPECT_FLOAT_EQ(effect.spin, c.spin);
    EXPECT_FLOAT_EQ(effect.textureSpin, c.spin);
    effect.reset();
    EXPECT_EQ(effect.spin, 0.0f);
    EXPECT_EQ(effect.textureSpin, 0.0f);
}

INSTANTIATE_TEST_SUITE_P(Cases, PixelCarpetTurning,
                         ::testing::Values(TurnCase{"OneFrame", 1000, 1016, 1.6f},
                                           TurnCase{"OneSecondExactly", 1000, 2000, 100.0f},
                                           TurnCase{"LongerPauseCountsAsOneFrame", 1000, 2500, 1.6f},
                                           TurnCase{"TimeGoingBackCountsAsOneFrame", 5000, 4000, 1.6f}),
                         [](const auto& info) { return std::string(info.param.label); });

std::string shaderSource(const std::string& name) {
    return bytesToString(readAll(std::string(SHOWCORE_SOURCE_DIR) + "/resources/shaders/" + name));
}

// The demo's carpet shader, a generated cube, textures and camera path in the pools.
class PixelCarpetGLTest : public GLTest {
protected:
    void SetUp() override {
        GLTest::SetUp();
        if (IsSkipped())
            return;
        Music::reset();
        auto shader = std::make_unique<Shader>();
        ASSERT_TRUE(shader->compileVertexShader(shaderSource("vmeters.vert"))) << shader->log;
        ASSERT_TRUE(shader->compileFragmentShader(shaderSource("vmeters.frag"))) << shader->log;
        ASSERT_TRUE(shader->link()) << shader->log;
        shaders.addShader("vmeters", std::move(shader));
        // A dark red room: the carpets are told apart by their cyan.
        writeImage(dir, "room.png", 2, 2, 3, {60, 0, 0, 60, 0, 0, 60, 0, 0, 60, 0, 0});
        writeImage(dir, "flare.png", 2, 2, 4, std::vector<uint8_t>(16, 0));
        textures.addTexture("vrllogo", loadTexture(dir.file("room.png"), GL_TEXTURE_2D, false));
        textures.addTexture("particletex", loadTexture(dir.file("flare.png"), GL_TEXTURE_2D, false));
        ASSERT_TRUE(writeObjectFile(dir.file("cube.obj"), {boxMesh("Cube", {0, 0, 0}, {1, 1, 1})}));
        ObjectLoader loader(dir.file("cube.obj"));
        std::unique_ptr<Object3D> cube = loader.load();
        ASSERT_NE(cube, nullptr) << loader.message;
        objects.addObject("cube", std::move(cube));
        auto path = std::make_unique<Animation>();
        for (int k = 0; k < 4; ++k)
            path->keyframes.push_back({0.0f, 0.0f, 100.0f * k, 0.0f, 0.0f});
        animations.addAnimation("pixelcarpetanim", std::move(path));
        CurrentPools::shaders = &shaders;
        CurrentPools::textures = &textures;
        CurrentPools::objects = &objects;
        CurrentPools::animations = &animations;
        params.setName("carpet");
        effect.params = &params;

        glMatrixMode(GL_PROJECTION);
        glLoadIdentity();
        glFrustum(-1, 1, -1, 1, 1, 2000);
        glMatrixMode(GL_MODELVIEW);
        glLoadIdentity();
        glClearColor(0.0f, 0.0f, 0.0f, 0.0f);
    }
    void TearDown() override {
        Music::reset();
        GLTest::TearDown();
    }

    std::vector<float> vertices() {
        std::vector<float> data(static_cast<size_t>(effect.carpet->vertexCount) * 3);
        glBindBuffer(GL_ARRAY_BUFFER, effect.carpet->vertexBuffer);
        glGetBufferSubData(GL_ARRAY_BUFFER, 0, static_cast<GLsizeiptr>(data.size() * sizeof(float)),
                           data.data());
        glBindBuffer(GL_ARRAY_BUFFER, 0);
        return data;
    }

    TempDir dir{"carpet"};
    DataShaderPool shaders;
    DataTexturePool textures;
    DataObjectPool objects;
    DataAnimationPool animations;
    ParameterGroup params;
    PixelCarpetEffect effect;
};

TEST_F(PixelCarpetGLTest, InitBuildsTheCarpetOnceAndStartsSilent) {
    CoutCapture log;
    effect.init();
    ASSERT_NE(effect.carpet, nullptr);
    EXPECT_EQ(effect.carpet->vertexCount, 2048);
    EXPECT_EQ(effect.carpet->polygonCount, 1280);
    EXPECT_EQ(effect.carpet->colorBuffer, 0u);
    EXPECT_EQ(effect.heights, std::vector<float>(256, 0.5f));
    EXPECT_EQ(effect.leftSpectrum, std::vector<float>(64, 0.0f));
    EXPECT_EQ(effect.rightSpectrum, std::vector<float>(64, 0.0f));
    EXPECT_EQ(effect.camera.cameraAnimation, animations.getAnimation("pixelcarpetanim"));

    // Columns: bottom then top, row by row, 10 apart from (-160, 160).
    const std::vector<float> v = vertices();
    struct Corner {
        int index;
        float x, y, z;
    };
    for (const Corner& c : {Corner{0, -160, 160, 0}, Corner{1, -160, 160, 5}, Corner{2, -150, 160, 0},
                            Corner{2 * 31 + 1, 150, 160, 5}, Corner{2 * 32, -160, 150, 0},
                            Corner{2 * (31 * 32 + 31) + 1, 150, -150, 5}}) {
        SCOPED_TRACE(c.index);
        EXPECT_EQ(v[static_cast<size_t>(3 * c.index)], c.x);
        EXPECT_EQ(v[static_cast<size_t>(3 * c.index + 1)], c.y);
        EXPECT_EQ(v[static_cast<size_t>(3 * c.index + 2)], c.z);
    }

    // The five quads of block (1, 2): columns (2, 4) to (3, 5).
    std::vector<uint32_t> indices(20);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, effect.carpet->indexBuffer);
    glGetBufferSubData(GL_ELEMENT_ARRAY_BUFFER, (16 + 2) * 5 * 4 * 4, 80, indices.data());
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
    auto b = [](int i, int j) { return static_cast<uint32_t>(Carpet::bottomVertex(i, j)); };
    auto t = [](int i, int j) { return static_cast<uint32_t>(Carpet::topVertex(i, j)); };
    EXPECT_EQ(indices, (std::vector<uint32_t>{b(2, 4), t(2, 4), t(2, 5), b(2, 5), b(2, 4), b(3, 4), t(3, 4),
                                              t(2, 4), b(2, 5), t(2, 5), t(3, 5), b(3, 5), b(3, 4), b(3, 5),
                                              t(3, 5), t(3, 4), t(2, 4), t(3, 4), t(3, 5), t(2, 5)}));

    // A second init keeps the geometry and starts the arrays over.
    VBODynamic* built = effect.carpet.get();
    effect.heights[7] = 70.0f;
    effect.spin = 12.0f;
    effect.init();
    EXPECT_EQ(effect.carpet.get(), built);
    EXPECT_EQ(effect.heights[7], 0.5f);
    EXPECT_EQ(effect.spin, 0.0f);
    EXPECT_EQ(log.text().find("overflow"), std::string::npos);
}

TEST_F(PixelCarpetGLTest, FrameWritesTheHeightsAndShowsTheCarpetInFrontOfTheRoom) {
    effect.init();
    effect.lastDrawTime = 984;
    CoutCapture log;
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    effect.draw(1000);
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
    EXPECT_EQ(log.text(), "");

    // Every top vertex is at the silent height, every bottom at 0.
    const std::vector<float> v = vertices();
    for (int i = 0; i < 32; ++i)
        for (int j = 0; j < 32; ++j) {
            ASSERT_EQ(v[static_cast<size_t>(3 * Carpet::bottomVertex(i, j) + 2)], 0.0f);
            ASSERT_EQ(v[static_cast<size_t>(3 * Carpet::topVertex(i, j) + 2)], 20.0f);
        }

    // The front carpet fills the middle of the picture with cyan blocks; the corners look past
    // it onto the dark red far walls of the room (its near walls hide nothing).
    int cyan = 0;
    uint8_t rgba[4];
    for (int y = 16; y < 48; ++y)
        for (int x = 16; x < 48; ++x) {
            GLTestWindow::readPixel(x, y, rgba);
            if (rgba[2] > 100 && rgba[2] > rgba[0])
                ++cyan;
        }
    EXPECT_GT(cyan, 32 * 32 / 4);
    GLTestWindow::readPixel(2, 2, rgba);
    EXPECT_NEAR(rgba[0], 60, 2);
    EXPECT_LE(rgba[1] + rgba[2], 2);

    // The texture matrix is back, the shader and blending are off.
    GLfloat texture[16];
    glGetFloatv(GL_TEXTURE_MATRIX, texture);
    EXPECT_EQ(texture[0], 1.0f);
    EXPECT_EQ(texture[1], 0.0f);
    GLint program = -1;
    glGetIntegerv(GL_CURRENT_PROGRAM, &program);
    EXPECT_EQ(program, 0);
    EXPECT_FALSE(glIsEnabled(GL_BLEND));
    EXPECT_FALSE(glIsEnabled(GL_COLOR_MATERIAL));
    EXPECT_FLOAT_EQ(effect.textureSpin, 1.6f);
}

TEST_F(PixelCarpetGLTest, CarpetsAreDrawnWhiteWithoutColourMaterialWhateverCameBefore) {
    // A carpet shader that shows the colour and the material's diffuse colour it is given.
    auto probe = std::make_unique<Shader>();
    ASSERT_TRUE(
        probe->compileVertexShader("void main() { gl_FrontColor = gl_Color; gl_Position = ftransform(); }"))
        << probe->log;
    ASSERT_TRUE(probe->compileFragmentShader(
        "uniform sampler2D texture;\n"
        "void main() { gl_FragColor = vec4(gl_Color.rgb * gl_FrontMaterial.diffuse.rgb, 1.0); }"))
        << probe->log;
    ASSERT_TRUE(probe->link()) << probe->log;
    shaders.addShader("vmeters", std::move(probe));
    effect.init();
    CurrentPools::objects = nullptr; // no room: only the carpets
    // An earlier effect left red, with colour material on.
    glEnable(GL_COLOR_MATERIAL);
    glColor4f(1.0f, 0.0f, 0.0f, 1.0f);
    CoutCapture log;
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    // The frame shows the cube square-on: its turn one frame at 60 frames/s before is 0.
    effect.lastDrawTime = 1000 - 16;
    effect.spin = PixelCarpetEffect::spinPerMs * (Effect::referenceFrame - 16.0f);
    effect.draw(1000);
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
    uint8_t rgba[4];
    GLTestWindow::readPixel(32, 32, rgba);
    EXPECT_EQ((std::array<int, 3>{rgba[0], rgba[1], rgba[2]}), (std::array<int, 3>{255, 255, 255}));
    EXPECT_FALSE(glIsEnabled(GL_COLOR_MATERIAL));
}

TEST_F(PixelCarpetGLTest, MissingResourcesAreReportedOnceAndTheirPartsNotDrawn) {
    effect.init();
    CurrentPools::objects = nullptr;
    CurrentPools::shaders = nullptr;
    CoutCapture log;
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    for (uint32_t time : {1000u, 1016u, 1033u}) {
        glLoadIdentity();
        effect.draw(time);
        effect.lastDrawTime = time;
    }
    EXPECT_EQ(log.text(), "PixelCarpetEffect 'carpet' : object 'cube' not found\n"
                          "PixelCarpetEffect 'carpet' : shader 'vmeters' not found\n");
    uint8_t rgba[4];
    GLTestWindow::readPixel(32, 32, rgba);
    EXPECT_EQ(rgba[0] + rgba[1] + rgba[2], 0);
    // The heights go on without the drawing.
    EXPECT_EQ(effect.heights, std::vector<float>(256, 20.0f));
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

} // namespace
