/*
 * Checks how a playing tone becomes a spectrum and then a column of lit LEDs on screen. One
 * fixture runs without a window and tests what init sets up, how the "columns" parameter sizes the
 * meter, and how both channels merge into weighted values. The other draws into a small GL window
 * and compares pixels with the LED count worked out from the same spectrum. Both publish their
 * pools through CurrentPools before calling init, because the effect looks up its resources there.
 * Music, camera and the current pools are shared state, so the fixtures reset what they touch
 * around every test.
 */
#include <GL/glew.h>
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "app/ProgramState.h"
#include "assets/Camera.h"
#include "assets/DataAnimationPool.h"
#include "assets/DataObjectPool.h"
#include "assets/DataShaderPool.h"
#include "assets/DataTexturePool.h"
#include "assets/ObjectLoader.h"
#include "assets/ObjectWriter.h"
#include "assets/Shader.h"
#include "base/TextUtils.h"
#include "effects/EqualizerTransitionEffect.h"
#include "music/Music.h"
#include "runtime/DemoState.h"
#include "support/AudioTestSupport.h"
#include "support/GpuTestSupport.h"
#include "support/MusicTestSupport.h"

namespace {

constexpr int Rate = ToneRate;
using Meter = EqualizerTransitionEffect;

Animation* addPath(DataAnimationPool& pool, const std::string& name, std::vector<Keyframe> keys) {
    auto path = std::make_unique<Animation>();
    path->keyframes = std::move(keys);
    // Taken before the move, which leaves path empty; the pool owns the animation from then on,
    // and the returned pointer is only borrowed.
    Animation* raw = path.get();
    pool.addAnimation(name, std::move(path));
    return raw;
}

// Frequency of spectrum value k for the effect's 64 values.
double valueHz(int k) {
    return spectrumValueHz(k, 64);
}

class EqualizerTest : public ::testing::Test {
protected:
    void SetUp() override {
        Music::reset();
        resetProgramState();
        Camera::shared.reset();
        addPath(paths, "equalizeranim", {{0, 0, 0, 0, 0}, {10, 0, 0, 0, 0}, {20, 0, 0, 0, 0}});
        // Has to precede init, which fetches "equalizeranim" from the current pool for its camera.
        CurrentPools::animations = &paths;
        effect.init();
    }
    void TearDown() override {
        Music::reset();
        resetProgramState();
        DemoState::shared.parameters = nullptr;
        // The current pool pointer refers to a member of this fixture, so it must not outlive the
        // test.
        CurrentPools::reset();
        Camera::shared.reset();
    }

    CoutCapture disposal; // outlives the pools, whose destructors write their own lines
    DataAnimationPool paths;
    Meter effect;
};

TEST_F(EqualizerTest, InitGivesTheStartStateAndASecondKeepsTheArrays) {
    EXPECT_EQ(effect.meter.valueCount, 64);
    for (const auto* spectrum :
         {&effect.meter.leftSpectrum, &effect.meter.rightSpectrum, &effect.meter.weightedSpectrum})
        EXPECT_EQ(*spectrum, std::vector<float>(64, 0.0f));
    // Its own path, ready to fly but not flying.
    ASSERT_EQ(effect.camera.cameraAnimation, paths.getAnimation("equalizeranim"));
    ASSERT_NE(effect.camera.cameraPlayer, nullptr);
    EXPECT_FALSE(effect.camera.cameraRunning);

    // A marker value: a second init that refilled or resized the arrays would wipe it.
    effect.meter.weightedSpectrum[5] = 1.0f;
    effect.init();
    EXPECT_EQ(effect.meter.weightedSpectrum[5], 1.0f);
}

// "columns" other than 8 makes the meter a spectrum of that many bands (the first init decides);
// 8, an empty value or no entry keeps the eight columns of eight values.
struct ColumnsCase {
    const char* name;
    const char* columns; // nullptr: no entry
    int columnCount;
    int valueCount;
};

class EqualizerColumns : public EqualizerTest, public ::testing::WithParamInterface<ColumnsCase> {};

TEST_P(EqualizerColumns, ParameterChoosesTheMeter) {
    const ColumnsCase& c = GetParam();
    ParameterGroup params;
    params.setName("meter");
    params.set("glowtrans", "glowtrans");
    // A null entry leaves the key out altogether, which is a different case from an empty value.
    if (c.columns)
        params.set("columns", c.columns);
    // The fixture's own effect was initialised in SetUp and its meter is already fixed, so a new
    // one is needed to see the parameter take effect.
    Meter fresh;
    fresh.params = &params;
    fresh.init();
    EXPECT_EQ(fresh.meter.columnCount, c.columnCount);
    EXPECT_EQ(fresh.meter.valueCount, c.valueCount);
    EXPECT_EQ(fresh.meter.leftSpectrum.size(), static_cast<size_t>(c.valueCount));
    // Ten LEDs stand in every column, so 24 columns need 240.
    EXPECT_EQ(fresh.meter.leds.size(), static_cast<size_t>(c.columnCount) * 10u);
    // Only the spectrum of bands has edges; the eight-column meter groups its values by plain
    // index.
    EXPECT_EQ(fresh.meter.bandEdges.empty(), c.columnCount == 8);
    // A later init with another count keeps the meter it made.
    params.set("columns", "12");
    fresh.init();
    EXPECT_EQ(fresh.meter.columnCount, c.columnCount);
}

// Counts outside the range are clamped rather than refused: 0 becomes 1 and 500 becomes 64. Every
// count but 8 works on 512 values.
INSTANTIATE_TEST_SUITE_P(Table, EqualizerColumns,
                         ::testing::Values(ColumnsCase{"NoEntry", nullptr, 8, 64},
                                           ColumnsCase{"Eight", "8", 8, 64},
                                           ColumnsCase{"TwentyFour", "24", 24, 512},
                                           ColumnsCase{"NoneIsOne", "0", 1, 512},
                                           ColumnsCase{"TooManyAreSixtyFour", "500", 64, 512}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(EqualizerTest, SpectrumIsBothChannelsWeightedByFrequency) {
    // Left: a tone on value 2; right: a tone on value 20.
    TempDir temp{"equalizer"};
    ParameterGroupSet parameters;
    // Different values and amplitudes per channel, so that swapped or mixed channels would show up
    // in the checks below.
    playTone(temp, parameters, [](int64_t i, int channel) {
        return channel == 0 ? sine(valueHz(2), Rate, i, 0.5) : sine(valueHz(20), Rate, i, 0.25);
    });
    SpectrumMeter& meter = effect.meter;
    meter.query();
    EXPECT_NEAR(meter.leftSpectrum[2], 0.5f, 0.05f);
    EXPECT_LT(meter.rightSpectrum[2], 0.05f);
    EXPECT_NEAR(meter.rightSpectrum[20], 0.25f, 0.03f);
    EXPECT_LT(meter.leftSpectrum[20], 0.03f);
    // Value i is weighted by i + 1. The left tone gives 3 * 0.5 = 1.5 and the right one 21 * 0.25
    // = 5.25; the tolerances grow with the weight too.
    EXPECT_NEAR(meter.weightedSpectrum[2], 3.0f * 0.5f, 0.15f);
    EXPECT_NEAR(meter.weightedSpectrum[20], 21.0f * 0.25f, 0.6f);
    for (size_t i = 0; i < 64; ++i)
        EXPECT_FLOAT_EQ(meter.weightedSpectrum[i],
                        (meter.leftSpectrum[i] + meter.rightSpectrum[i]) * static_cast<float>(i + 1));
}

std::string shaderSource(const std::string& name) {
    // Read from the source tree, so the test compiles the shaders the demo itself uses.
    return bytesToString(readAll(std::string(SHOWCORE_SOURCE_DIR) + "/resources/shaders/" + name));
}

// The demo's LED shader, a white LED texture and a two-unit cube, drawn into the 64 x 64 window
// under a frustum that shows the whole meter (x -8..10, y -11..11.25 at z -21).
class EqualizerGLTest : public GLTest {
protected:
    // Half the view at the near plane, which lies at distance 1. At the meter's distance of 21 it
    // grows to 0.55 * 21 = 11.55 units, just enough for the top edge at 11.25.
    static constexpr float halfView = 0.55f;

    void SetUp() override {
        GLTest::SetUp();
        // A skip in the base SetUp only ends that function, so this one must return by itself
        // before it makes any GL call.
        if (IsSkipped())
            return;
        Music::reset();
        Camera::shared.reset();
        auto led = std::make_unique<Shader>();
        ASSERT_TRUE(led->compileVertexShader(shaderSource("texturephong.vert"))) << led->log;
        ASSERT_TRUE(led->compileFragmentShader(shaderSource("texturephong.frag"))) << led->log;
        ASSERT_TRUE(led->link()) << led->log;
        shaders.addShader("texturephong", std::move(led));
        // Sixteen bytes of 255 make four opaque white pixels, so the texture adds no tint to the
        // LED colours being checked.
        writeImage(dir, "led.png", 2, 2, 4, std::vector<uint8_t>(16, 255));
        textures.addTexture("led", loadTexture(dir.file("led.png"), GL_TEXTURE_2D, false));
        ASSERT_TRUE(writeObjectFile(dir.file("cube.obj"), {boxMesh("Cube", {0, 0, 0}, {1, 1, 1})}));
        ObjectLoader loader(dir.file("cube.obj"));
        std::unique_ptr<Object3D> cube = loader.load();
        ASSERT_NE(cube, nullptr) << loader.message;
        objects.addObject("cube", std::move(cube));
        addPath(animations, "equalizeranim",
                {{-10, 0, 0, 0, 0}, {0, 0, 0, 0, 0}, {10, 0, 0, 0, 0}, {20, 0, 0, 0, 0}, {30, 0, 0, 0, 0}});
        // The pools must be current before init below, which looks up the shader, texture, cube
        // and camera path in them.
        CurrentPools::shaders = &shaders;
        CurrentPools::textures = &textures;
        CurrentPools::objects = &objects;
        CurrentPools::animations = &animations;

        params.setName("meter");
        params.set("glowtrans", "led");
        effect.params = &params;
        effect.init();
    }
    void TearDown() override {
        Music::reset();
        // The parameter sets are locals of the tests and gone by now, so the shared pointer is
        // cleared.
        DemoState::shared.parameters = nullptr;
        Camera::shared.reset();
        GLTest::TearDown();
    }

    // A black frame with the frame's matrices, then the effect's draw.
    void frame(uint32_t t) {
        glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        glMatrixMode(GL_PROJECTION);
        glLoadIdentity();
        glFrustum(-halfView, halfView, -halfView, halfView, 1.0, 100.0);
        glMatrixMode(GL_MODELVIEW);
        // Needed for every frame: the draw leaves the modelview moved to the meter, and a second
        // frame would otherwise start from there.
        glLoadIdentity();
        effect.draw(t);
        EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
    }

    // The colour at the middle of the front face of LED k of column c.
    static std::array<int, 3> led(int c, int k) {
        // LEDs are two units wide and 2.25 apart; the added 1 moves from the corner to the middle.
        const float x = -8.0f + 2.25f * static_cast<float>(c) + 1.0f;
        const float y = -11.0f + 2.25f * static_cast<float>(k) + 1.0f;
        // Pixels per unit at distance 21: 32 / 11.55, about 2.77. LED 0 of column 0 has its middle
        // at (-7, -10), which gives pixel (12, 4); LED 9 of column 7 at (8.75, 10.25) gives (56,
        // 60).
        const float scale = static_cast<float>(windowWidth) / 2.0f / (halfView * 21.0f);
        uint8_t rgba[4];
        GLTestWindow::readPixel(static_cast<int>(32.0f + x * scale), static_cast<int>(32.0f + y * scale),
                                rgba);
        return {rgba[0], rgba[1], rgba[2]};
    }

    TempDir dir{"equalizer-gl"};
    CoutCapture disposal; // outlives the pools
    DataShaderPool shaders;
    DataTexturePool textures;
    DataObjectPool objects;
    DataAnimationPool animations;
    ParameterGroup params;
    Meter effect;
};

TEST_F(EqualizerGLTest, ToneLightsOnlyItsColumnFromTheBottom) {
    // Silence: nothing on screen.
    frame(500);
    EXPECT_EQ(effect.meter.ledCount, 0);
    EXPECT_EQ(led(0, 0), (std::array<int, 3>{0, 0, 0}));

    // A tone on value 3, both channels: column 0 lights well up; the window's leakage lights at
    // most the bottom LED of the others. The picture shows exactly the lit LEDs.
    ParameterGroupSet parameters;
    // Value 3 has weight 4, so two channels of 0.08 add up to about 0.64 at the peak, before
    // leakage into its neighbours.
    playTone(dir, parameters, [](int64_t i, int) { return sine(valueHz(3), Rate, i, 0.08); });
    // Starts after the tone is set up, so that only what the draw writes is caught.
    CoutCapture log;
    frame(500);
    for (int c = 0; c < 8; ++c) {
        float sum = 0.0f;
        // Column c sums its eight values, for example 16 to 23 for column 2. The arrays still hold
        // what the last draw queried, so this count must match the picture.
        for (int i = 8 * c; i < 8 * c + 8; ++i)
            sum += effect.meter.weightedSpectrum[static_cast<size_t>(i)];
        const int lit = SpectrumMeter::litLeds(sum);
        if (c == 0) {
            EXPECT_GE(lit, 5);
            EXPECT_LE(lit, 9);
        } else {
            EXPECT_LE(lit, 1) << "column " << c;
        }
        for (int k = 0; k < 10; ++k) {
            SCOPED_TRACE("column " + std::to_string(c) + " LED " + std::to_string(k));
            const std::array<int, 3> colour = led(c, k);
            if (k >= lit) {
                EXPECT_EQ(colour, (std::array<int, 3>{0, 0, 0}));
                continue;
            }
            EXPECT_GT(colour[1], 150);
            EXPECT_LT(colour[2], colour[1] / 2);
            // LEDs 0 to 6 are green and 7 to 9 yellow, so the yellow check runs only when at least
            // eight are lit.
            if (k < 7)
                EXPECT_LT(colour[0], colour[1] / 2);
            else
                EXPECT_GT(colour[0], 150); // yellow: red and green
        }
    }
    // Every uniform the effect sets exists in the shader.
    EXPECT_EQ(log.text(), "");

    // The state the frame leaves: culling on, depth test, colour material and program off,
    // the modelview moved to the meter.
    EXPECT_TRUE(glIsEnabled(GL_CULL_FACE));
    EXPECT_FALSE(glIsEnabled(GL_DEPTH_TEST));
    EXPECT_FALSE(glIsEnabled(GL_COLOR_MATERIAL));
    // Starts at -1 so that a query that writes nothing cannot pass for program 0.
    GLint program = -1;
    glGetIntegerv(GL_CURRENT_PROGRAM, &program);
    EXPECT_EQ(program, 0);
    GLfloat m[16];
    glGetFloatv(GL_MODELVIEW_MATRIX, m);
    // GL matrices are stored by columns, so elements 12 to 14 hold the translation.
    EXPECT_FLOAT_EQ(m[12], -8.0f);
    EXPECT_FLOAT_EQ(m[13], -11.0f);
    EXPECT_FLOAT_EQ(m[14], -21.0f);
    GLint depth = 0;
    glGetIntegerv(GL_MODELVIEW_STACK_DEPTH, &depth);
    // A depth of 1 means every matrix the draw pushed was popped again.
    EXPECT_EQ(depth, 1);
}

TEST_F(EqualizerGLTest, MissingResourceIsReportedOnceAndNothingIsDrawn) {
    struct Case {
        const char* missing;
        const char* log;
    };
    const Case cases[] = {
        {"texture", "EqualizerTransitionEffect 'meter' : texture 'nothing' not found, nothing is drawn\n"},
        {"shader", "EqualizerTransitionEffect 'meter' : shader 'texturephong' not found, nothing is drawn\n"},
        {"object", "EqualizerTransitionEffect 'meter' : object 'cube' not found, nothing is drawn\n"},
    };
    ParameterGroupSet parameters;
    // With silence the screen would be black anyway; the tone makes the black pixel below prove
    // that the draw was left out.
    playTone(dir, parameters, [](int64_t i, int) { return sine(valueHz(3), Rate, i, 0.08); });
    for (const Case& c : cases) {
        SCOPED_TRACE(c.missing);
        const std::string missing = c.missing;
        params.set("glowtrans", missing == "texture" ? "nothing" : "led");
        // Looks the resources up again, which restores the pointer cleared by the case before, and
        // lets a missing one be reported anew.
        effect.init();
        if (missing == "shader")
            effect.ledShader = nullptr;
        if (missing == "object")
            effect.ledObject = nullptr;
        CoutCapture log;
        frame(500);
        // The second frame must add nothing to the log, or a missing resource would write a line
        // per frame.
        frame(520);
        EXPECT_EQ(log.text(), c.log);
        EXPECT_EQ(led(0, 0), (std::array<int, 3>{0, 0, 0}));
    }
}

} // namespace
