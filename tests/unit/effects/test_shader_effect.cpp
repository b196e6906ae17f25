// ShaderEffect: the script's own values (their list, their numbers, a tween's value at given
// times), what the engine hands the program read back from the pixels of a fixture shader (time,
// beat and the band of a test tone, localTime, bar and the kick, the target and an input), the
// blend modes, the inputs, what the script gets wrong refused at load, and a program compiled anew
// in place while the effect keeps drawing.
#include <GL/glew.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <functional>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "assets/DataFBOPool.h"
#include "assets/DataShaderPool.h"
#include "assets/DataTexturePool.h"
#include "assets/Shader.h"
#include "assets/Texture.h"
#include "base/TextUtils.h"
#include "effects/ShaderEffect.h"
#include "effects/ShaderValues.h"
#include "effects/SpectrumMeter.h"
#include "loading/LoadPhases.h"
#include "runtime/DataEffectPool.h"
#include "runtime/Event.h"
#include "runtime/Timeline.h"
#include "runtime/TimelineParser.h"
#include "script/DemoScriptParser.h"
#include "support/GpuTestSupport.h"
#include "support/MusicTestSupport.h"

namespace {

using ShaderValues::Numbers;
using ShaderValues::Value;

// ---------------------------------------------------------------- the script's values

struct TweenCase {
    // Doubles as the name of the generated test, through the lambda at the end of the table, so it
    // must be unique there and hold only letters, digits and underscores.
    const char* title;
    // May be null: the test then makes no call and reads the value as the list gave it.
    std::function<void(Value&)> calls; // on a vec3 that starts at 1 2 3
    uint32_t time;
    // Numbers holds four floats, but only three are compared, because the value under test is a
    // vec3.
    std::array<float, 3> expected;
};

// GoogleTest finds this overload by argument-dependent lookup, so it has to sit in the namespace
// of the type. Without it a failure would dump the bytes of the struct.
void PrintTo(const TweenCase& c, std::ostream* os) {
    *os << c.title;
}

class ValueAtATime : public ::testing::TestWithParam<TweenCase> {};

// The starting value comes from parseList rather than being built by hand, so a row covers the way
// from the script's text to the number at a time. The row's calls are then applied in order and
// at() is asked for one moment.
TEST_P(ValueAtATime, IsDecidedByTheLatestCall) {
    const TweenCase& c = GetParam();
    std::vector<Value> values;
    std::string problem;
    // The empty second argument reserves no names. The checks on size and components are ASSERTs
    // because values[0] is indexed right after them.
    ASSERT_TRUE(ShaderValues::parseList("tint 1 2 3", {}, values, problem)) << problem;
    ASSERT_EQ(values.size(), 1u);
    ASSERT_EQ(values[0].components, 3);
    // Calling an empty std::function throws, hence the check for the row without calls.
    if (c.calls)
        c.calls(values[0]);
    const Numbers at = values[0].at(c.time);
    for (int i = 0; i < 3; ++i)
        EXPECT_NEAR(at[static_cast<size_t>(i)], c.expected[static_cast<size_t>(i)], 1e-5f)
            << "component " << i;
}

// The fourth number is padding for the vec3. Each component of far differs from the others, so a
// mix-up of components shows, and its fractions at a quarter and a half are exact in a float.
const Numbers zero{0.0f, 0.0f, 0.0f, 0.0f};
const Numbers far{2.0f, 4.0f, 8.0f, 0.0f};

// The tween rows run from 1000 to 3000. At 1500 the fraction is 500 / 2000 = 0.25, so the linear
// tween gives 0.25 * (2, 4, 8) = (0.5, 1, 2). The smooth one first maps 0.25 to 0.25 * 0.25 * (3 -
// 0.5) = 0.15625, which gives (0.3125, 0.625, 1.25). The row whose tween starts and ends at 1000
// has no length to divide by and must give the end value.
INSTANTIATE_TEST_SUITE_P(
    Table, ValueAtATime,
    ::testing::Values(TweenCase{"TheBlocksValueHoldsWithoutCalls", nullptr, 90000, {1.0f, 2.0f, 3.0f}},
                      TweenCase{"ASetHoldsFromItsTime",
                                [](Value& v) {
                                    // Read at exactly 4000, so the time of a set is inclusive: the
                                    // new value already holds at that millisecond.
                                    v.set(4000, {5.0f, 6.0f, 7.0f, 0.0f});
                                },
                                4000,
                                {5.0f, 6.0f, 7.0f}},
                      TweenCase{"ALinearTweenAtItsStart",
                                [](Value& v) { v.tween(1000, 3000, zero, far, false); },
                                1000,
                                {0.0f, 0.0f, 0.0f}},
                      TweenCase{"ALinearTweenAQuarterIn",
                                [](Value& v) { v.tween(1000, 3000, zero, far, false); },
                                1500,
                                {0.5f, 1.0f, 2.0f}},
                      TweenCase{"ALinearTweenHalfway",
                                [](Value& v) { v.tween(1000, 3000, zero, far, false); },
                                2000,
                                {1.0f, 2.0f, 4.0f}},
                      // smoothstep(0.25) = 0.15625: slower than linear at the start.
                      TweenCase{"ASmoothTweenAQuarterIn",
                                [](Value& v) { v.tween(1000, 3000, zero, far, true); },
                                1500,
                                {0.3125f, 0.625f, 1.25f}},
                      TweenCase{"ASmoothTweenHalfwayMeetsTheLinear",
                                [](Value& v) { v.tween(1000, 3000, zero, far, true); },
                                2000,
                                {1.0f, 2.0f, 4.0f}},
                      TweenCase{"AfterItsEndATweenHoldsItsEnd",
                                [](Value& v) { v.tween(1000, 3000, zero, far, true); },
                                60000,
                                {2.0f, 4.0f, 8.0f}},
                      TweenCase{"ATweenWithoutLengthIsItsEnd",
                                [](Value& v) { v.tween(1000, 1000, zero, far, false); },
                                1000,
                                {2.0f, 4.0f, 8.0f}},
                      TweenCase{"ASetDuringATweenEndsIt",
                                [](Value& v) {
                                    // Left alone, this tween would stand at three quarters at
                                    // 2500, which is (1.5, 3, 6). The expected 9s show that the
                                    // later set cuts it off although its end at 3000 has not come.
                                    v.tween(1000, 3000, zero, far, false);
                                    v.set(2000, {9.0f, 9.0f, 9.0f, 0.0f});
                                },
                                2500,
                                {9.0f, 9.0f, 9.0f}},
                      TweenCase{"ATweenAfterASetStartsFromItsOwnFrom",
                                [](Value& v) {
                                    v.set(500, {9.0f, 9.0f, 9.0f, 0.0f});
                                    // Halfway this is (1, 2, 4). Had the tween started from the 9
                                    // left by the set, the first component would be 9 + (2 - 9) *
                                    // 0.5 = 5.5.
                                    v.tween(1000, 3000, zero, far, false);
                                },
                                2000,
                                {1.0f, 2.0f, 4.0f}}),
    [](const auto& info) { return std::string(info.param.title); });

struct ListCase {
    const char* text;
    bool ok;
    // Compared as the whole message, not as a part of it, so a change of wording in parseList has
    // to be made here too.
    const char* problem;         // when not ok
    std::vector<int> components; // when ok, one per value
};

void PrintTo(const ListCase& c, std::ostream* os) {
    *os << "'" << c.text << "'";
}

class ValueList : public ::testing::TestWithParam<ListCase> {};

// The names in engineUniforms() are passed as reserved. That is what gets 'beat' and 'input2Size'
// refused, while the value test above passes an empty list.
TEST_P(ValueList, ReadsNamesAndOneToFourNumbers) {
    const ListCase& c = GetParam();
    std::vector<Value> values;
    std::string problem;
    EXPECT_EQ(ShaderValues::parseList(c.text, ShaderEffect::engineUniforms(), values, problem), c.ok);
    if (!c.ok) {
        EXPECT_EQ(problem, c.problem);
        return;
    }
    // An ASSERT, since the loop indexes both vectors by the same position. For "none" both are
    // empty and the loop does not run.
    ASSERT_EQ(values.size(), c.components.size());
    for (size_t i = 0; i < values.size(); ++i)
        EXPECT_EQ(values[i].components, c.components[i]) << values[i].name;
}

// The third row puts carriage returns between entries and inside one. They count as blanks, so
// 'tint 1.0\r 0.5 0.25' is still one entry of three numbers. The row ' , ' shows that an empty
// list has to be written as none.
INSTANTIATE_TEST_SUITE_P(
    Table, ValueList,
    ::testing::Values(
        ListCase{"none", true, "", {}}, ListCase{"speed 0.5, tint 1 0.5 0.25", true, "", {1, 3}},
        ListCase{
            "speed 0.5,\r  tint 1.0\r 0.5 0.25, corner -1.0 2, fog 0.1 0.2 0.3 1.0", true, "", {1, 3, 2, 4}},
        ListCase{"speed", false, "'speed': no number after the name", {}},
        ListCase{"a 1 2 3 4 5", false, "'a': '1 2 3 4 5' is not 1 to 4 numbers", {}},
        ListCase{"a 1.0x", false, "'a': '1.0x' is not a number", {}},
        ListCase{
            "2fast 1.0", false, "'2fast 1.0' does not start with a uniform's name (letters, digits, _)", {}},
        ListCase{"gl_Color 1.0",
                 false,
                 "'gl_Color 1.0' does not start with a uniform's name (letters, digits, _)",
                 {}},
        ListCase{"beat 1.0", false, "'beat' is set by the engine", {}},
        ListCase{"input2Size 1.0 1.0", false, "'input2Size' is set by the engine", {}},
        ListCase{"a 1.0, b 2.0, a 3.0", false, "'a' is given twice", {}},
        ListCase{" , ", false, "no values: write 'name number ...' entries separated by ',', or none", {}}));

// ---------------------------------------------------------------- what the engine hands the program

std::string fixtureShader(const std::string& file) {
    return bytesToString(readAll(std::string(SHOWCORE_FIXTURES) + "/shaders/" + file));
}

// The channels are ints and not bytes, so that -1 can mark a channel whose expected value is
// worked out during the test.
struct Rgb {
    int r, g, b;
};

// Lets the messages of expectNear show whole colours, where the single failed channel would say
// little.
std::ostream& operator<<(std::ostream& os, const Rgb& c) {
    return os << "(" << c.r << ", " << c.g << ", " << c.b << ")";
}

// The probe shader in the pool, a 16 x 16 framebuffer "scene" and an 8 x 4 picture "dots", and the
// instance "probe" that draws into the 64 x 64 window; the sound block has a bpm of 120.
class ShaderGLTest : public GLTest {
protected:
    void SetUp() override {
        // A skip inside the base SetUp only returns from that function, so this one has to ask for
        // it and leave before it touches OpenGL.
        GLTest::SetUp();
        if (IsSkipped())
            return;
        std::unique_ptr<Shader> shader =
            linkedShader(fixtureShader("probe.vert"), fixtureShader("probe.frag"));
        ASSERT_NE(shader, nullptr);
        shaders.addShader("probe", std::move(shader));
        // The widths 16, 8 and 64 (framebuffer, picture, window) all differ, so a width read back
        // from the pixel tells which of them was bound.
        fbos.addFBO("scene", std::make_unique<FrameBufferObject>(16, 16, true, false));
        // Every byte is 200, so the value read does not depend on where the picture is sampled or
        // which way up it was loaded.
        writeImage(temp, "dots.png", 8, 4, 3, std::vector<uint8_t>(8 * 4 * 3, 200));
        textures.addTexture("dots", loadTexture(temp.file("dots.png"), GL_TEXTURE_2D, false));
        // These pointers are global while the pools belong to one test's fixture object, so they
        // are aimed anew for each test, before any init or draw.
        CurrentPools::shaders = &shaders;
        CurrentPools::fbos = &fbos;
        CurrentPools::textures = &textures;
        auto sound = std::make_unique<ParameterGroup>();
        sound->set("bpm", "120.0");
        // The set takes over the block. A test changes it afterwards through
        // parameters.get("sound"), as EngineUniforms does with the bpm.
        parameters.insert("sound", std::move(sound));
        DemoState::shared.parameters = &parameters;
        params.setName("probe");
        params.set("shader", "probe");
    }

    // Whatever else a test wants in the block (blend, input0, another shader) must be set in
    // params before this call, because init works from the block as it stands. The effect keeps a
    // pointer to params, not a copy of its own.
    void init(const std::string& values) {
        params.set("uniforms", values);
        effect.params = &params;
        effect.init();
    }

    // Builds the group of parameters for a method call, with the arguments numbered from p1. The
    // call {"00:01:000", "0", "scene"} becomes p1 = the time, p2 = the input's index and p3 = its
    // source.
    void call(const std::string& method, const std::vector<std::string>& args) {
        ParameterGroup group;
        group.set("object", "probe");
        group.set("method", method);
        for (size_t i = 0; i < args.size(); ++i)
            group.set("p" + intToString(static_cast<int>(i) + 1), args[i]);
        effect.callMethod(method, &group);
    }

    // Clears the window grey, draws the effect at `time` and reads the middle of the target.
    Rgb frame(uint32_t time, FrameBufferObject* target = nullptr) {
        glViewport(0, 0, windowWidth, windowHeight);
        // Grey comes back as about 128. It is the background the blend modes mix with, and what
        // remains when the effect draws nothing. The clear comes before the target is bound, so it
        // reaches the window and leaves the target's content alone.
        glClearColor(0.5f, 0.5f, 0.5f, 1.0f);
        glClear(GL_COLOR_BUFFER_BIT);
        // The clear colour is global OpenGL state. Put back to zero, it cannot tint a later clear,
        // such as the emptying of a framebuffer that the Inputs test expects to read as 0.
        glClearColor(0.0f, 0.0f, 0.0f, 0.0f);
        if (target) {
            // The field tells the effect which framebuffer it draws into, which it needs to notice
            // an input that is the same one. The field keeps its value after the frame, so a test
            // that draws into a target passes it on each frame.
            effect.renderTarget = target;
            target->bind();
        }
        effect.draw(time);
        // Runs with each frame of each test, so an OpenGL error fails the test even when the pixel
        // is right.
        EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
        uint8_t rgba[4];
        // Has to come before the unbind, as it reads from whatever framebuffer is bound. The
        // middle is (32, 32) in the 64 x 64 window and (8, 8) in the 16 x 16 framebuffer.
        GLTestWindow::readPixel(target ? target->width / 2 : 32, target ? target->height / 2 : 32, rgba);
        if (target)
            target->unbind();
        return {rgba[0], rgba[1], rgba[2]};
    }

    // The middle of a framebuffer now.
    Rgb middleOf(const std::string& name) {
        FrameBufferObject* fbo = fbos.getFBO(name);
        fbo->bind();
        uint8_t rgba[4];
        GLTestWindow::readPixel(fbo->width / 2, fbo->height / 2, rgba);
        fbo->unbind();
        return {rgba[0], rgba[1], rgba[2]};
    }

    // Gives the framebuffer a known red, so that a test can tell its being read (red arrives) from
    // its being emptied (red is gone).
    void fillScene(float red) {
        FrameBufferObject* scene = fbos.getFBO("scene");
        scene->bind();
        glClearColor(red, 0.0f, 0.0f, 1.0f);
        glClear(GL_COLOR_BUFFER_BIT);
        glClearColor(0.0f, 0.0f, 0.0f, 0.0f);
        scene->unbind();
    }

    TempDir temp{"shader"};
    DataShaderPool shaders;
    DataFBOPool fbos;
    DataTexturePool textures;
    ParameterGroupSet parameters;
    ParameterGroup params;
    // Declared last and therefore destroyed first, while the pools and the parameters it points to
    // still exist. Keep it below them.
    ShaderEffect effect;
};

// The tolerance covers rounding to 8 bits: 0.5 * 255 is 127.5, which may be stored as 127 or 128.
void expectNear(const Rgb& actual, const Rgb& expected, int tolerance = 2) {
    EXPECT_NEAR(actual.r, expected.r, tolerance) << actual << " against " << expected;
    EXPECT_NEAR(actual.g, expected.g, tolerance) << actual << " against " << expected;
    EXPECT_NEAR(actual.b, expected.b, tolerance) << actual << " against " << expected;
}

// The test tones: on the left and the right a bass tone on value 2 of the latch's 512 (86 Hz: the
// kick band, values 1 to 3) and a softer one on value 97 (4.2 kHz, the 24th of 32 bands).
double tones(int64_t frame, int) {
    return sine(spectrumValueHz(2, 512), ToneRate, frame, 0.5) +
           sine(spectrumValueHz(97, 512), ToneRate, frame, 0.025);
}

constexpr int toneBand = 23;  // values 90 to 105
constexpr int quietBand = 14; // values 20 to 23, far from both tones

// A band's value as the equaliser's meter sees the music now, 0 to 255.
int meterBand(int band) {
    SpectrumMeter meter;
    meter.useBands(ShaderEffect::spectrumBands);
    meter.allocate();
    meter.query();
    return static_cast<int>(std::lround(ShaderEffect::bandValue(meter.columnLevel(band)) * 255.0f));
}

struct UniformCase {
    const char* title;
    bool music; // the test tones play; else silence
    // Both "0" and an empty text stand for no tempo. Beat and bar must then be 0.
    const char* bpm;
    uint32_t start; // the instance's start time
    uint32_t time;  // the frame's demo time
    int probe;      // what the pixel shows (probe.frag)
    int band;       // the spectrum band probe 0 shows
    Rgb expected;   // a channel of -1: the meter's value of the band
};

void PrintTo(const UniformCase& c, std::ostream* os) {
    *os << c.title;
}

// ShaderGLTest is already a GoogleTest fixture, so the parameter comes in through
// WithParamInterface. TestWithParam would bring a second Test base class.
class EngineUniforms : public ShaderGLTest, public ::testing::WithParamInterface<UniformCase> {};

// The fixture shader turns the chosen uniforms into a colour, so one pixel checks three of them at
// once. The captured log must stay empty, which also shows that the program has the uniforms
// 'probe' and 'band' with the sizes given.
TEST_P(EngineUniforms, ShowInThePixel) {
    const UniformCase& c = GetParam();
    if (c.music)
        playTone(temp, parameters, tones);
    // Replaces the 120.0 of SetUp before init, so the effect meets the row's tempo from the start.
    parameters.get("sound")->set("bpm", c.bpm);
    init("probe " + intToString(c.probe) + ".0, band " + intToString(c.band) + ".0");
    effect.startTime = c.start;
    CoutCapture log;
    const Rgb pixel = frame(c.time);
    EXPECT_EQ(log.text(), "");
    Rgb expected = c.expected;
    // Only blue is looked at for the -1, so red and green need real numbers in each row.
    if (expected.b < 0) {
        expected.b = meterBand(c.band);
        // Exact, unlike the pixel: the byte kept for the upload never goes through the shader, so
        // no tolerance is needed.
        EXPECT_EQ(effect.uploadedBands[static_cast<size_t>(c.band)], expected.b);
    }
    expectNear(pixel, expected);
}

INSTANTIATE_TEST_SUITE_P(
    Table, EngineUniforms,
    ::testing::Values(
        // 0.25 s: a quarter of a second, half of a beat at 120 bpm.
        UniformCase{"TimeBeatAndTheTonesBand", true, "120.0", 0, 250, 0, toneBand, {64, 128, -1}},
        UniformCase{"TimeWrapsAndAQuarterBeat", true, "120.0", 0, 3125, 0, toneBand, {32, 64, -1}},
        UniformCase{"AQuietBand", true, "120.0", 0, 250, 0, quietBand, {64, 128, -1}},
        UniformCase{"SilenceHasNoSpectrum", false, "120.0", 0, 250, 0, toneBand, {64, 128, 0}},
        UniformCase{"WithoutABpmNoBeat", true, "0", 0, 250, 0, toneBand, {64, 0, -1}},
        // 0.3 s after the start; 1.3 s is 2.6 beats, 0.65 of a bar.
        UniformCase{"LocalTimeBarAndTheKick", true, "120.0", 1000, 1300, 1, 0, {77, 166, 255}},
        UniformCase{"SilenceHasNoKick", false, "120.0", 1000, 1300, 1, 0, {77, 166, 0}},
        UniformCase{"WithoutABpmNoBar", true, "", 1000, 1300, 1, 0, {77, 0, 255}}),
    [](const auto& info) { return std::string(info.param.title); });

TEST_F(ShaderGLTest, TheTonesBandStandsOutAndIsSentOnlyWhenItChanges) {
    playTone(temp, parameters, tones);
    // The 23 is toneBand written out as text. If the tone moves to another band, change both.
    init("probe 0.0, band 23.0");
    const int loud = meterBand(toneBand);
    EXPECT_GT(loud, 60);
    EXPECT_LT(loud, 250); // not cut at 1, so the value is the meter's own
    EXPECT_LT(meterBand(quietBand), loud / 4);
    // Frames at the same moment of the music: the texture is sent once.
    frame(250);
    frame(260);
    frame(270);
    // The first frame has to send the texture, so the count is 1 and not 0. The demo time differs
    // between the frames, so it is the unchanged bands, not an unchanged time, that prevent
    // another upload.
    EXPECT_EQ(effect.spectrumUploads, 1);
}

struct BlendCase {
    const char* blend;
    Rgb expected; // tint 0.25 0.5 1.0 at opacity 0.5 over grey 0.5
};

void PrintTo(const BlendCase& c, std::ostream* os) {
    *os << c.blend;
}

class BlendModes : public ShaderGLTest, public ::testing::WithParamInterface<BlendCase> {};

// Red by row: none writes 0.25 and ignores the opacity, 64. Alpha gives 0.25 * 0.5 + 0.5 * 0.5 =
// 0.375, 96. Add gives 0.5 + 0.25 * 0.5 = 0.625, 159, so the opacity scales what is added. Blue
// under add comes to 0.5 + 0.5 = 1.0, just at the limit.
TEST_P(BlendModes, CombineWithWhatIsThere) {
    const BlendCase& c = GetParam();
    params.set("blend", c.blend);
    init("probe 3.0, tint 0.25 0.5 1.0, opacity 0.5");
    expectNear(frame(1000), c.expected);
    // Starts at -1, so a query that writes nothing cannot pass for 'no program'. The effect must
    // leave no program bound and blending off, whichever mode it used.
    GLint program = -1;
    glGetIntegerv(GL_CURRENT_PROGRAM, &program);
    EXPECT_EQ(program, 0);
    EXPECT_FALSE(glIsEnabled(GL_BLEND));
}

INSTANTIATE_TEST_SUITE_P(Table, BlendModes,
                         ::testing::Values(BlendCase{"none", {64, 128, 255}},
                                           BlendCase{"alpha", {96, 128, 191}},
                                           BlendCase{"add", {159, 191, 255}}),
                         [](const auto& info) { return std::string(info.param.blend); });

TEST_F(ShaderGLTest, TheTimelineMovesTheScriptsValues) {
    init("probe 3.0, tint 0.2 0.4 0.6");
    expectNear(frame(0), {51, 102, 153});
    // At 2000 the tween is halfway: (0.2 + 1.0) / 2 = 0.6, (0.4 + 0.0) / 2 = 0.2 and (0.6 + 0.2) /
    // 2 = 0.4, which are 153, 51 and 102. At 5000 it holds its end.
    call("tween", {"00:01:000", "00:03:000", "tint", "0.2 0.4 0.6", "1.0 0.0 0.2"});
    expectNear(frame(2000), {153, 51, 102});
    expectNear(frame(5000), {255, 0, 51});
    call("set", {"00:06:000", "tint", "0.0 1.0 0.0"});
    expectNear(frame(6000), {0, 255, 0});
    // A jump back: the values are those of the time, from the calls up to it.
    effect.reset();
    // No call is made again after the reset, so the block's own 0.2 0.4 0.6 shows, where the same
    // time gave 153, 51, 102 before it.
    expectNear(frame(2000), {51, 102, 153});
}

// Both complaints arrive in one line, and the second frame adds nothing. 'opacity' fits the
// program and is not mentioned, so one wrong value does not put the right ones under suspicion.
TEST_F(ShaderGLTest, AValueTheProgramLacksOrDeclaresOtherwiseIsSaidOnceAndNotSet) {
    CoutCapture log;
    init("probe 3.0, sped 1.0, tint 1.0, opacity 1.0");
    frame(0);
    frame(20);
    EXPECT_EQ(log.text(),
              "ShaderEffect 'probe' : shader 'probe' lacks the uniform 'sped' and declares 'tint' "
              "as a vec3 (given 1 number): not set\n");
}

struct InputCase {
    const char* title;
    const char* input0;                // the block's input0
    // Holds the input's index and the name of its source. The test itself puts the time 00:01:000
    // in front as p1.
    std::vector<std::string> setInput; // a setInput call's p2 and p3, or none
    bool intoScene;                    // drawn into "scene" itself
    Rgb expected;                      // target width, input0 width, input0 red
    const char* log;
};

void PrintTo(const InputCase& c, std::ostream* os) {
    *os << c.title;
}

class Inputs : public ShaderGLTest, public ::testing::WithParamInterface<InputCase> {};

// The frame is drawn at 1000, the very time of the setInput call, so the call must already count
// then. The second frame is there for the log: a message about a left-out input may appear only
// once.
TEST_P(Inputs, AreBoundWithTheirSizesAndAFramebufferIsEmptiedAfterwards) {
    const InputCase& c = GetParam();
    params.set("input0", c.input0);
    init("probe 2.0");
    if (!c.setInput.empty())
        call("setInput", {"00:01:000", c.setInput[0], c.setInput[1]});
    fillScene(1.0f);
    CoutCapture log;
    FrameBufferObject* scene = fbos.getFBO("scene");
    expectNear(frame(1000, c.intoScene ? scene : nullptr), c.expected);
    frame(1020, c.intoScene ? scene : nullptr);
    EXPECT_EQ(log.text(), c.log);
    // Emptying is expected only when input 0 really is the framebuffer and the effect does not
    // draw into it. The scene was filled with red before, so a red of 0 can only come from a clear
    // after the read.
    if (!c.intoScene && effect.inputs[0].framebuffer == scene) {
        EXPECT_EQ(middleOf("scene").r, 0) << "the framebuffer it read is not emptied";
    }
}

// Widths show as the channel's own number: 64 for the window, 16 for the scene, 8 for the picture,
// 0 for no input. The row with index 4 changes nothing and logs nothing while drawing. The same
// mistake is refused earlier, at load, as the script table below checks.
INSTANTIATE_TEST_SUITE_P(
    Table, Inputs,
    ::testing::Values(
        InputCase{"AFramebuffer", "scene", {}, false, {64, 16, 255}, ""},
        InputCase{"APicture", "dots", {}, false, {64, 8, 200}, ""},
        InputCase{"None", "none", {}, false, {64, 0, 0}, ""},
        InputCase{"SetInputGivesOne", "none", {"0", "scene"}, false, {64, 16, 255}, ""},
        InputCase{"SetInputTakesItAway", "dots", {"0", "none"}, false, {64, 0, 0}, ""},
        InputCase{"SetInputOutOfRangeChangesNothing", "dots", {"4", "scene"}, false, {64, 8, 200}, ""},
        // Drawn into the framebuffer it reads: that input is left out, said once.
        InputCase{"ItsOwnTargetIsLeftOut",
                  "scene",
                  {},
                  true,
                  {16, 0, 0},
                  "ShaderEffect 'probe' : input0 'scene' is the framebuffer it draws into: left "
                  "out\n"}),
    [](const auto& info) { return std::string(info.param.title); });

// The capture begins after init, so the message is tied to the first draw and not to the setup.
// The background stays at 128 in both frames.
TEST_F(ShaderGLTest, AMissingShaderIsSaidOnceAndNothingIsDrawn) {
    params.set("shader", "nothing");
    init("none");
    CoutCapture log;
    expectNear(frame(0), {128, 128, 128});
    expectNear(frame(20), {128, 128, 128});
    EXPECT_EQ(log.text(), "ShaderEffect 'probe' : shader 'nothing' not found, nothing is drawn\n");
}

// A rehearsal compiles a saved pair into the same pool entry: a pair that does not compile leaves
// the program as it was, one that does replaces it, and the effect finds its uniforms in the new one.
TEST_F(ShaderGLTest, AProgramCompiledAnewInPlaceIsDrawnAndABrokenOneChangesNothing) {
    init("probe 3.0, tint 0.2 0.4 0.6, opacity 1.0");
    expectNear(frame(0), {51, 102, 153});
    // The pool keeps this object for the whole test. Only the program inside it changes, so the
    // pointer stays good across the swap.
    Shader* entry = shaders.getShader("probe");
    const GLuint before = entry->program;

    temp.write("broken.vert", fixtureShader("probe.vert"));
    // The missing semicolon before the closing brace is deliberate. The vertex half is the good
    // one, so the failure must be reported for the fragment shader.
    temp.write("broken.frag", "uniform vec3 tint;\nvoid main() { gl_FragColor = vec4(tint, 1.0) }\n");
    std::string error;
    EXPECT_EQ(compileShaderPair(temp.prefix(), "broken", error), nullptr);
    // rfind with position 0 asks whether the text begins with this. What follows is the driver's
    // own message, which differs between machines.
    EXPECT_EQ(error.rfind("Error while compiling fragment shader\nShader: broken.frag\n", 0), 0u) << error;
    EXPECT_EQ(entry->program, before);
    expectNear(frame(20), {51, 102, 153});

    // Other uniforms before it, so that its location moves: the old one would miss.
    temp.write("swapped.vert", fixtureShader("probe.vert"));
    // first and second take part in the result so that the compiler cannot drop them as unused.
    // Neither is set, and uniforms start at zero after linking, so their product adds nothing. The
    // colour is tint.bgr: 0.2 0.4 0.6 becomes 153, 102, 51.
    temp.write("swapped.frag", "uniform vec4 first;\nuniform float second;\nuniform vec3 tint;\n"
                               "void main() { gl_FragColor = vec4(tint.bgr, 1.0) + first * second; }\n");
    std::unique_ptr<Shader> compiled = compileShaderPair(temp.prefix(), "swapped", error);
    ASSERT_NE(compiled, nullptr) << error;
    entry->takeProgram(*compiled);
    EXPECT_NE(entry->program, before);
    // takeProgram trades the two programs, so the old one now belongs to the compiled object and
    // the reset below destroys it. The next frame therefore draws with nothing left of the old
    // program.
    EXPECT_EQ(compiled->program, before); // goes with the compiled object
    compiled.reset();
    CoutCapture log;
    expectNear(frame(40), {153, 102, 51});
    // The new program has no "probe" or "opacity": said once, for this program.
    EXPECT_EQ(log.text(), "ShaderEffect 'probe' : shader 'probe' lacks the uniform 'probe' and lacks the "
                          "uniform 'opacity': not set\n");
}

// ---------------------------------------------------------------- the script, at load and --check

// A ShaderEffect "p" in a script with the shipped definitions: the shader "glow", the picture
// "logo" and the framebuffers "a" and "b".
class ShaderScriptTest : public ::testing::Test {
protected:
    // The program state is reset before and after each test, so that nothing a script sets
    // globally reaches the next one. The effect template has to be registered before a script that
    // uses ShaderEffect is parsed.
    void SetUp() override {
        resetProgramState();
        templates.addEffect("ShaderEffect", std::make_unique<ShaderEffect>());
        addStandardEventTemplates(events);
        CurrentPools::effectTemplates = &templates;
    }
    void TearDown() override {
        CoutCapture quiet;
        parser.reset();
        resetProgramState();
    }

    // errorText, or "" when the script and its timeline parse.
    std::string check(const std::string& blocks, const std::string& body, const std::string& calls) {
        script = "{VRLDS1}\npaths {\n    definition = " + std::string(SHOWCORE_SOURCE_DIR) +
                 "/resources/definitions/;\n}\nshaders {\n    glow = glow;\n}\ngraphics {\n    logo = "
                 "logo.png;\n}\n"
                 "framebuffers {\n    a = 16, 16, COLOR_BUFFER;\n    b = 16, 16, COLOR_BUFFER;\n}\n" +
                 blocks + "p*ShaderEffect {\n" + body + "}\ntimeline {\n" + calls + "}\n";
        CoutCapture quiet;
        parser = DemoScriptParser::fromText(script);
        // These two settings have to be in place before parse() runs, as it works by them.
        parser->useDefinitions = true;
        parser->templateNames = {"ShaderEffect"};
        parser->parse();
        if (!parser->ok)
            return "parse: " + parser->errorText;
        std::unique_ptr<Timeline> timeline = TimelineParser(*parser, &events).parse();
        return parser->ok ? std::string() : parser->errorText;
    }

    // The script's line that holds `text`.
    int lineOf(const std::string& text) const {
        const size_t at = script.find(text);
        return at == std::string::npos
                   ? -1
                   : 1 + static_cast<int>(
                             std::count(script.begin(), script.begin() + static_cast<long>(at), '\n'));
    }

    DataEffectPool templates;
    DataEventPool events;
    // A member and not a local of check(), because the test reads errorLine from it after check()
    // has returned.
    std::unique_ptr<DemoScriptParser> parser;
    std::string script;
};

struct ScriptCase {
    const char* title;
    // These fields are std::string and not const char*, since many rows join pieces with +, and a
    // pointer into such a temporary would not outlive the row.
    std::string blocks; // before the instance
    std::string body;   // of p*ShaderEffect
    std::string calls;  // the timeline
    std::string error;  // the error's own line; "" for a script that passes
    std::string at;     // the text on the line the error names
};

void PrintTo(const ScriptCase& c, std::ostream* os) {
    *os << c.title;
}

const std::string glow = "    shader = shaders[glow];\n";
// Declares speed with one number and tint with three. The rows for set and tween are measured
// against exactly these names and sizes.
const std::string values = glow + "    uniforms = speed 1.0, tint 1.0 0.5 0.2;\n";

class ScriptChecks : public ShaderScriptTest, public ::testing::WithParamInterface<ScriptCase> {};

TEST_P(ScriptChecks, RefuseWhatCannotDrawAtTheLineAtFault) {
    const ScriptCase& c = GetParam();
    const std::string error = check(c.blocks, c.body, c.calls);
    if (c.error.empty()) {
        EXPECT_EQ(error, "");
        return;
    }
    // A search within the text, so a row may quote just the telling part of a message and need not
    // repeat its heading.
    EXPECT_NE(error.find(c.error), std::string::npos) << error;
    // Checks the row itself: with a mistyped text, lineOf gives -1 and the comparison of lines
    // would say nothing useful.
    ASSERT_NE(lineOf(c.at), -1) << c.at;
    EXPECT_EQ(parser->errorLine, lineOf(c.at)) << error;
}

// A feedback loop can be closed by any of three calls (start, setRenderTarget, setInput), so each
// has a row, and the error must name the line of the call that closes it, not the line of the
// input in the block. When no line is at fault, as with a shader that is not given, the error
// points at the head of the instance.
INSTANTIATE_TEST_SUITE_P(
    Table, ScriptChecks,
    ::testing::Values(
        ScriptCase{
            "AShaderThatIsNotInTheBlock", "", "    shader = glowing;\n", "",
            "Parameter :  'shader'\nValue :  'glowing'\nError : names no shader of the shaders block\n",
            "shader = glowing"},
        ScriptCase{"NoShaderAtAll", "", "    blend = add;\n", "",
                   "Error : names no shader of the shaders block", "p*ShaderEffect"},
        ScriptCase{
            "AnInputThatNamesNothing", "", glow + "    input1 = ghost;\n", "",
            "Parameter :  'input1'\nValue :  'ghost'\nError : 'ghost' is no picture of the graphics block "
            "and no framebuffer of the framebuffers block\n",
            "input1 = ghost"},
        ScriptCase{
            "AnInputThatNamesAPictureAndAFramebuffer", "graphics {\n    a = a.png;\n}\n",
            glow + "    input0 = a;\n", "",
            "Error : 'a' is both a picture of the graphics block and a framebuffer of the framebuffers "
            "block: rename one",
            "input0 = a"},
        ScriptCase{"AValueWithoutNumbers", "", glow + "    uniforms = speed;\n", "",
                   "Error : 'speed': no number after the name", "uniforms = speed"},
        ScriptCase{"AValueTheEngineSets", "", glow + "    uniforms = beat 1.0;\n", "",
                   "Error : 'beat' is set by the engine", "uniforms = beat"},
        ScriptCase{"ASetOfANameTheBlockDoesNotGive", "", values, "    p.set(00:01:000, sped, 1.0);\n",
                   "object : p\nmethod : set\nError : 'sped' is not among the uniforms of 'p' (give it there "
                   "with its first value)",
                   "p.set("},
        ScriptCase{
            "ATweenOfTheWrongSize", "", values,
            "    p.start(00:00:000, 10);\n    p.tween(00:01:000, 00:02:000, tint, 1.0, 0.5 0.5 0.5);\n",
            "Error : 'tint' takes 3 numbers, as the block gives it, not 1", "p.tween("},
        ScriptCase{"ASetOfNoNumber", "", values, "    p.set(00:01:000, speed, fast);\n",
                   "Error : 'speed': 'fast' is not a number", "p.set("},
        ScriptCase{"ATweenThatEndsBeforeItStarts", "", values,
                   "    p.smoothTween(00:05:000, 00:02:000, speed, 1.0, 2.0);\n",
                   "Error : the tween ends at 00:02:000, before it starts", "p.smoothTween("},
        ScriptCase{"AnInputBeyondThree", "", glow, "    p.setInput(00:01:000, 4, a);\n",
                   "Error : input '4' is none of 0, 1, 2 and 3", "p.setInput("},
        ScriptCase{"ASetInputThatNamesNothing", "", glow, "    p.setInput(00:01:000, 0, ghost);\n",
                   "Error : 'ghost' is no picture", "p.setInput("},
        ScriptCase{
            "StartedIntoTheFramebufferItReads", "", glow + "    input0 = a;\n",
            "    p.start(00:01:000, 10, a);\n",
            "Error : 'p' would draw into the framebuffer 'a' while it reads it as input0, a feedback loop: "
            "draw into another framebuffer or read another",
            "p.start("},
        ScriptCase{"SetRenderTargetOntoItsInput", "", glow + "    input2 = b;\n",
                   "    p.start(00:00:000, 10);\n    p.setRenderTarget(00:03:000, b);\n",
                   "while it reads it as input2, a feedback loop", "p.setRenderTarget("},
        ScriptCase{"SetInputOfItsTarget", "", glow,
                   "    p.start(00:00:000, 10, a);\n    p.setInput(00:04:000, 3, a);\n",
                   "while it reads it as input3, a feedback loop", "p.setInput("},
        // Passing scripts: what holds after all the calls of one time counts, and only while it runs.
        ScriptCase{"SwappingTargetAndInputAtOneTime", "", glow + "    input0 = b;\n",
                   "    p.start(00:00:000, 10, a);\n    p.setRenderTarget(00:05:000, b);\n"
                   "    p.setInput(00:05:000, 0, a);\n",
                   "", ""},
        ScriptCase{
            "ALoopWhileStopped", "", glow,
            "    p.start(00:00:000, 10, a);\n    p.stop(00:02:000);\n    p.setInput(00:03:000, 0, a);\n"
            "    p.start(00:04:000, 10, b);\n",
            "", ""},
        ScriptCase{"EverythingGiven", "",
                   values +
                       "    blend = alpha;\n    input0 = graphics[logo];\n    input1 = framebuffers[a];\n",
                   "    p.start(00:00:000, 10, b);\n    p.set(00:01:000, speed, 2);\n"
                   "    p.tween(00:01:000, 00:02:000, tint, 1 0.5 0.2, 0.2 0.5 1.0);\n"
                   "    p.setInput(00:02:000, 1, none);\n    p.setRenderTarget(00:03:000, screen);\n",
                   "", ""}),
    [](const auto& info) { return std::string(info.param.title); });

} // namespace
