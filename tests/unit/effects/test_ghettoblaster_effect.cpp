/*
 * Drives the boombox scene at three depths: script methods on a bare object, the timing of tape
 * and greeting scroll, and whole frames drawn into a test window. The first two need no resources:
 * they call callMethod(), tapeFrame() and advanceGreets() directly. For the third,
 * GhettoblasterGLTest fills pools with small textures, meshes, blobs, a framebuffer and a camera
 * path and hangs them in CurrentPools. It leaves init() to the tests, so that one can first swap a
 * parameter. frame(t) then draws and records lastDrawTime, from which the next frame's scroll step
 * follows.
 */
#include <GL/glew.h>
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "app/ProgramState.h"
#include "assets/Animation.h"
#include "assets/Binary.h"
#include "assets/Camera.h"
#include "assets/DataAnimationPool.h"
#include "assets/DataBinaryPool.h"
#include "assets/DataFBOPool.h"
#include "assets/DataObjectPool.h"
#include "assets/DataShaderPool.h"
#include "assets/DataTexturePool.h"
#include "assets/ObjectLoader.h"
#include "assets/ObjectWriter.h"
#include "assets/Shader.h"
#include "assets/Texture.h"
#include "base/TextUtils.h"
#include "effects/GhettoblasterEffect.h"
#include "music/Music.h"
#include "stage/DefaultLight.h"
#include "support/GpuTestSupport.h"

namespace {

// Builds a script call for the object "box". p1 holds the time stamp, so the arguments start at
// p2: for setPanelLocation, x, y and z are p2, p3 and p4.
ParameterGroup methodGroup(const std::string& method, const std::vector<std::string>& args) {
    ParameterGroup group;
    group.set("object", "box");
    group.set("method", method);
    group.set("p1", "00:01:000");
    for (size_t i = 0; i < args.size(); ++i)
        group.set("p" + std::to_string(i + 2), args[i]);
    return group;
}

// Calls the effect directly, with no scheduler in between. The p1 time does not become methodTime;
// a test that needs a start time sets that field itself.
void call(GhettoblasterEffect& effect, const std::string& method, const std::vector<std::string>& args = {}) {
    ParameterGroup group = methodGroup(method, args);
    effect.callMethod(method, &group);
}

// The method table, without any resources: each call and the state it leaves.
struct MethodCase {
    const char* name;
    const char* method;
    std::vector<std::string> args;
    // May be null when the fresh object is already the right start; check must be filled in, as it
    // is called without a test.
    std::function<void(GhettoblasterEffect&)> before;
    std::function<void(const GhettoblasterEffect&)> check;
};
// GoogleTest finds PrintTo() through the parameter's type. With it a failure names the case, where
// otherwise the raw bytes of the struct would be printed.
void PrintTo(const MethodCase& c, std::ostream* os) {
    *os << c.name;
}

// Program state and camera are shared by the whole process, so they are reset on both sides:
// before, against what earlier tests left, and after, for those that follow.
class GhettoblasterMethods : public ::testing::TestWithParam<MethodCase> {
protected:
    void SetUp() override {
        resetProgramState();
        Camera::shared.reset();
    }
    void TearDown() override {
        resetProgramState();
        Camera::shared.reset();
    }
};

TEST_P(GhettoblasterMethods, SetsTheRunningValues) {
    GhettoblasterEffect effect;
    if (GetParam().before)
        GetParam().before(effect);
    call(effect, GetParam().method, GetParam().args);
    GetParam().check(effect);
}

const std::array<float, 3> origin{0.0f, 0.0f, 0.0f};

INSTANTIATE_TEST_SUITE_P(
    Table, GhettoblasterMethods,
    ::testing::Values(MethodCase{"ShowGreets",
                                 "showGreets",
                                 {},
                                 nullptr,
                                 [](const GhettoblasterEffect& e) { EXPECT_TRUE(e.showGreets); }},
                      MethodCase{"NoShowGreets",
                                 "noShowGreets",
                                 {},
                                 [](GhettoblasterEffect& e) { e.showGreets = true; },
                                 [](const GhettoblasterEffect& e) { EXPECT_FALSE(e.showGreets); }},
                      MethodCase{"ResetGreetsKeepsTheScrollRunning",
                                 "resetGreets",
                                 {},
                                 [](GhettoblasterEffect& e) {
                                     e.greetsOffset = 1234;
                                     e.showGreets = true;
                                 },
                                 [](const GhettoblasterEffect& e) {
                                     EXPECT_EQ(e.greetsOffset, 0);
                                     EXPECT_TRUE(e.showGreets);
                                 }},
                      MethodCase{
                          "SetCasetteLocation",
                          "setCasetteLocation",
                          {"1.5", "-2.0", "3.25"},
                          nullptr,
                          [](const GhettoblasterEffect& e) {
                              EXPECT_EQ(e.cassettePosition, (std::array<float, 3>{1.5f, -2.0f, 3.25f}));
                              EXPECT_EQ(e.panelPosition, origin);
                          }},
                      MethodCase{"SetPanelLocation",
                                 "setPanelLocation",
                                 {"46.0", "80.0", "-14.0"},
                                 nullptr,
                                 [](const GhettoblasterEffect& e) {
                                     EXPECT_EQ(e.panelPosition, (std::array<float, 3>{46.0f, 80.0f, -14.0f}));
                                     EXPECT_EQ(e.cassettePosition, origin);
                                 }},
                      // The spelling with one s is the method's name; the usual spelling is not one.
                      MethodCase{"CassetteSpelledRightIsIgnored",
                                 "setCassetteLocation",
                                 {"1.0", "2.0", "3.0"},
                                 nullptr,
                                 [](const GhettoblasterEffect& e) { EXPECT_EQ(e.cassettePosition, origin); }},
                      MethodCase{"UnknownNameChangesNothing",
                                 "spin",
                                 {"1.0"},
                                 nullptr,
                                 [](const GhettoblasterEffect& e) {
                                     EXPECT_FALSE(e.showGreets);
                                     EXPECT_EQ(e.greetsOffset, 0);
                                     EXPECT_FALSE(e.camera.cameraRunning);
                                 }}),
    [](const ::testing::TestParamInfo<MethodCase>& info) { return std::string(info.param.name); });

struct ValueCase {
    const char* name;
    float input;
    int expected;
};
void PrintTo(const ValueCase& c, std::ostream* os) {
    *os << c.name;
}

class TapeFrame : public ::testing::TestWithParam<ValueCase> {};

// The expected values follow 3 - (t % 400) / 100 in integers: 399 gives 3 - 3 = 0, and 4100 leaves
// 100 in its cycle and gives 3 - 1 = 2. The cases sit on both sides of a step, where an off-by-one
// would show.
TEST_P(TapeFrame, RunsFromTheFourthToTheFirstEvery400Ms) {
    EXPECT_EQ(GhettoblasterEffect::tapeFrame(static_cast<uint32_t>(GetParam().input)), GetParam().expected);
}

// Frame 3 is "tape4", frame 0 is "tape1".
INSTANTIATE_TEST_SUITE_P(Table, TapeFrame,
                         ::testing::Values(ValueCase{"Start", 0.0f, 3}, ValueCase{"Before100", 99.0f, 3},
                                           ValueCase{"At100", 100.0f, 2}, ValueCase{"At200", 200.0f, 1},
                                           ValueCase{"At300", 300.0f, 0}, ValueCase{"Before400", 399.0f, 0},
                                           ValueCase{"NextCycle", 4100.0f, 2}),
                         [](const ::testing::TestParamInfo<ValueCase>& info) {
                             return std::string(info.param.name);
                         });

// The scroll position after one frame of dt milliseconds.
struct ScrollCase {
    const char* name;
    bool showing;
    int offset;
    float dt;
    int expectedOffset;
    bool expectedShowing;
};
void PrintTo(const ScrollCase& c, std::ostream* os) {
    *os << c.name;
}

class GreetsScroll : public ::testing::TestWithParam<ScrollCase> {};

// A case is a single step of 0.3 values per millisecond: 16 ms give 4.8, rounded to 5, and 33.3 ms
// give 10. From 5094 the scroll comes to 5099 and goes on; from 5095 it would come to 5100, which
// ends it, rewinds to 0 and hides the greets. A hidden scroll keeps its offset.
TEST_P(GreetsScroll, MovesFiveValuesPerFrameAt60FramesASecond) {
    GhettoblasterEffect effect;
    effect.showGreets = GetParam().showing;
    effect.greetsOffset = GetParam().offset;
    effect.advanceGreets(0, GetParam().dt);
    EXPECT_EQ(effect.greetsOffset, GetParam().expectedOffset);
    EXPECT_EQ(effect.showGreets, GetParam().expectedShowing);
}

INSTANTIATE_TEST_SUITE_P(
    Table, GreetsScroll,
    ::testing::Values(ScrollCase{"SixteenMsMovesFive", true, 0, 16.0f, 5, true},
                      ScrollCase{"ThirtyFramesASecondMovesTen", true, 10, 1000.0f / 30.0f, 20, true},
                      ScrollCase{"HiddenDoesNotMove", false, 300, 16.0f, 300, false},
                      ScrollCase{"JustBeforeTheEnd", true, 5094, 16.0f, 5099, true},
                      ScrollCase{"ReachingTheEndStopsAndRewinds", true, 5095, 16.0f, 0, false}),
    [](const ::testing::TestParamInfo<ScrollCase>& info) { return std::string(info.param.name); });

// Shown from 00:01:000, at any frame rate each frame shows the scroll at its own time: 0.3 values a
// ms, 5 a frame at 60 frames/s as before, from where it was asked for.
TEST(GreetsScrollOverTime, EachFrameShowsTheScrollAtItsOwnTime) {
    // Rounding each step on its own would drift: at 144 frames/s the steps of 6 and 7 ms are 1.8
    // and 2.1 values, both 2 when rounded, which makes 288 after a second instead of 300. The
    // fraction has to carry over between frames.
    for (int fps : {60, 30, 144, 24}) {
        SCOPED_TRACE(std::to_string(fps) + " frames/s");
        GhettoblasterEffect effect;
        effect.methodTime = 1000;
        call(effect, "showGreets");
        std::vector<int> offsets;
        // The frame before the call lies at 990, so the first step is 10 ms although the greets
        // are asked for at 1000. Those 10 ms came before the call and must not move the scroll,
        // which has to read 0 at t = 1000.
        uint32_t previous = 990;
        for (uint32_t k = 0; k * 1000 / static_cast<uint32_t>(fps) <= 1000; ++k) {
            // Frames on the frame rate's own grid of whole ms; the first one at or after the call.
            const uint32_t t =
                1000 + (k * 1000 + static_cast<uint32_t>(fps) - 1) / static_cast<uint32_t>(fps);
            effect.advanceGreets(t, static_cast<float>(t - previous));
            previous = t;
            offsets.push_back(effect.greetsOffset);
            EXPECT_NEAR(effect.greetsOffset, 0.3 * (t - 1000), 0.5 + 1e-3) << "at " << t;
        }
        // At 60 frames/s the times are 1000, 1017, 1034 and 1050, so the scroll is at 0, 5.1, 10.2
        // and 15 before rounding.
        if (fps == 60) {
            EXPECT_EQ(std::vector<int>(offsets.begin(), offsets.begin() + 4),
                      (std::vector<int>{0, 5, 10, 15}));
        }
    }
}

// The whole scene with small resources made in the test.
class GhettoblasterGLTest : public GLTest {
protected:
    void SetUp() override {
        GLTest::SetUp();
        // GLTest::SetUp() can skip the test, but that returns from the base method alone; without
        // this check the rest would go on to make GL calls.
        if (IsSkipped())
            return;
        for (const char* name : {"bass_shader", "box_shader"}) {
            // The shader sources come from the project's resources, not from the test, so a
            // uniform that the effect sets and the shader lacks is noticed when a frame is drawn.
            auto shader = std::make_unique<Shader>();
            const std::string base = std::string(SHOWCORE_SOURCE_DIR) + "/resources/shaders/" + name;
            ASSERT_TRUE(shader->compileVertexShader(bytesToString(readAll(base + ".vert")))) << shader->log;
            ASSERT_TRUE(shader->compileFragmentShader(bytesToString(readAll(base + ".frag")))) << shader->log;
            ASSERT_TRUE(shader->link()) << shader->log;
            shaders.addShader(name, std::move(shader));
        }
        // Every picture is plain white, 4 x 4.
        writeImage(dir, "white.png", 4, 4, 3, std::vector<uint8_t>(48, 255));
        for (const char* name : {"ground_texture1", "tape1", "tape2", "tape3", "tape4", "glow"})
            textures.addTexture(name, loadTexture(dir.file("white.png"), GL_TEXTURE_2D, false));

        // All five boxes share one place and size; what counts is their names, by which the effect
        // looks the meshes up. short.obj takes the first three and so lacks BassSphereLeft and
        // BassElementLeft, the case of a boombox with missing parts.
        std::vector<MeshRecord> meshes;
        const std::array<float, 3> half{1.0f, 1.0f, 1.0f};
        for (const char* name :
             {"Body", "BassSphereRight", "BassElementRight", "BassSphereLeft", "BassElementLeft"})
            meshes.push_back(boxMesh(name, {0.0f, 1.0f, 0.0f}, half));
        ASSERT_TRUE(writeObjectFile(dir.file("box.obj"), meshes));
        ASSERT_TRUE(writeObjectFile(dir.file("short.obj"), {meshes[0], meshes[1], meshes[2]}));
        for (const char* name : {"box", "short"}) {
            ObjectLoader loader(dir.file(std::string(name) + ".obj"));
            std::unique_ptr<Object3D> object = loader.load();
            ASSERT_NE(object, nullptr) << loader.message;
            objects.addObject(name, std::move(object));
        }

        // Every value lights its dot.
        binaries.addBinary("greets", std::make_unique<Binary>(std::vector<uint8_t>(43680, 0)));
        binaries.addBinary("tiny", std::make_unique<Binary>(std::vector<uint8_t>(10, 0)));
        fbos.addFBO("tv", std::make_unique<FrameBufferObject>(16, 16, false, false));
        auto path = std::make_unique<Animation>();
        // The spline runs from the second key to the third: z from 300 to 200.
        path->keyframes = {Keyframe{0, 25, 300, 0, 0}, Keyframe{0, 25, 300, 0, 0}, Keyframe{0, 25, 200, 0, 0},
                           Keyframe{0, 25, 200, 0, 0}};
        animations.addAnimation("ghetto1anim", std::move(path));

        // The effect finds its resources through these global pointers, so they have to be set
        // before init() runs.
        CurrentPools::shaders = &shaders;
        CurrentPools::textures = &textures;
        CurrentPools::objects = &objects;
        CurrentPools::binaries = &binaries;
        CurrentPools::fbos = &fbos;
        CurrentPools::animations = &animations;

        params.setName("box");
        // Parameter name on the left, resource name on the right. The boombox and the TV share the
        // object "box", while the name set above is the one that appears in the effect's log
        // lines.
        const std::pair<const char*, const char*> names[] = {{"ghettoobj", "box"},
                                                             {"tvobj", "box"},
                                                             {"bass_shader", "bass_shader"},
                                                             {"box_shader", "box_shader"},
                                                             {"ground_texture1", "ground_texture1"},
                                                             {"tape1", "tape1"},
                                                             {"tape2", "tape2"},
                                                             {"tape3", "tape3"},
                                                             {"tape4", "tape4"},
                                                             {"glow", "glow"},
                                                             {"greets_map", "greets"},
                                                             {"trans_buffer", "tv"}};
        for (const auto& [parameter, value] : names)
            params.set(parameter, value);
        // The effect holds a pointer to params, so a test may still change an entry between here
        // and init().
        effect.params = &params;
    }

    std::string initLog() {
        CoutCapture log;
        effect.init();
        return log.text();
    }

    // One frame into the window, cleared to blue first; the grey of the middle pixel.
    int frame(uint32_t t) {
        glClearColor(0.0f, 0.0f, 1.0f, 1.0f);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        Screen::applyViewport();
        effect.draw(t);
        // The caller records the time, as draw() is given only the current one; the next frame's
        // step is measured from here.
        effect.lastDrawTime = t;
        uint8_t rgba[4];
        GLTestWindow::readPixel(32, 32, rgba);
        // The clear colour has no red, so the red channel shows the grey of what was drawn and
        // reads 0 where nothing was.
        return rgba[0];
    }

    // Puts the scroller, 96 x 6.4 units, 50 units in front of the camera at (0, 25, 300).
    void panelBeforeTheCamera() { call(effect, "setPanelLocation", {"24.9", "-18.3", "250.0"}); }

    TempDir dir{"ghettoblaster"};
    DataShaderPool shaders;
    DataTexturePool textures;
    DataObjectPool objects;
    DataBinaryPool binaries;
    DataFBOPool fbos;
    DataAnimationPool animations;
    ParameterGroup params;
    // Declared last, so it is destroyed first, while the pools and params it points to still
    // exist.
    GhettoblasterEffect effect;
};

TEST_F(GhettoblasterGLTest, InitTakesEverythingAndAFrameLeavesTheStateAsPromised) {
    EXPECT_EQ(initLog(), "");
    // The camera already stands at the second key of the path, where the spline begins, before a
    // frame has been drawn.
    EXPECT_EQ(Camera::shared.position, (std::array<float, 3>{0.0f, 25.0f, 300.0f}));
    EXPECT_EQ(objects.getObject("box")->material->ambient, (Rgb{1.0f, 1.0f, 1.0f}));
    EXPECT_FALSE(effect.bassSphereLeft->visible);
    EXPECT_FALSE(effect.bassElementRight->visible);
    EXPECT_TRUE(objects.getObject("box")->findMesh("Body")->visible);
    EXPECT_EQ(textures.getTexture("tape3")->wrap, static_cast<uint32_t>(GL_CLAMP_TO_EDGE));
    EXPECT_EQ(textures.getTexture("glow")->wrap, static_cast<uint32_t>(GL_REPEAT));
    EXPECT_EQ(effect.camera.cameraAnimation, animations.getAnimation("ghetto1anim"));
    EXPECT_EQ(effect.meter.weightedSpectrum, std::vector<float>(64, 0.0f));

    // Something in the TV picture before the frame; nothing after it.
    FrameBufferObject* tv = fbos.getFBO("tv");
    // The picture starts out red, so a red of 0 after the frame proves that the frame has
    // overwritten it.
    tv->bind();
    glClearColor(1.0f, 0.0f, 0.0f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT);
    tv->unbind();

    CoutCapture log;
    frame(2000);
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
    // Every uniform exists in the shaders: a missing "SpecularPower" would be reported.
    EXPECT_EQ(log.text(), "");
    EXPECT_EQ(FBOBindStack::depth(), 0);
    EXPECT_TRUE(glIsEnabled(GL_LIGHTING));
    EXPECT_TRUE(glIsEnabled(GL_LIGHT0));
    EXPECT_TRUE(glIsEnabled(GL_DEPTH_TEST));
    EXPECT_TRUE(glIsEnabled(GL_CULL_FACE));
    EXPECT_FALSE(glIsEnabled(GL_COLOR_MATERIAL));
    GLint program = -1, stackDepth = 0;
    glGetIntegerv(GL_CURRENT_PROGRAM, &program);
    glGetIntegerv(GL_MODELVIEW_STACK_DEPTH, &stackDepth);
    // Program 0 means no shader is bound, and a stack depth of 1 is GL's base level, so no pushed
    // matrix is left behind.
    EXPECT_EQ(program, 0);
    EXPECT_EQ(stackDepth, 1);
    // Light 0 sits at the camera.
    EXPECT_EQ(DefaultLight::position[2], 300.0f);

    tv->bind();
    uint8_t rgba[4];
    GLTestWindow::readPixel(8, 8, rgba);
    tv->unbind();
    EXPECT_EQ(rgba[0], 0);
}

TEST_F(GhettoblasterGLTest, GreetingDotsLightOnlyWhileShownAndALateFrameScrollsFive) {
    ASSERT_EQ(initLog(), "");
    panelBeforeTheCamera();
    const int dim = frame(1000);
    EXPECT_EQ(effect.greetsOffset, 0);
    call(effect, "showGreets");
    // Asked for at 0 ms, over a second before the frame: the scroll starts where it stands.
    const int bright = frame(1016);
    EXPECT_GT(bright, dim + 100);
    EXPECT_LT(dim, 100);
    EXPECT_EQ(effect.greetsOffset, 0);
    // More than a second after the previous frame counts as 16 ms.
    frame(5000);
    // 3984 ms have passed since 1016; taken as 16 ms they move the scroll by 4.8, rounded to 5,
    // where the full time would have given about 1195.
    EXPECT_EQ(effect.greetsOffset, 5);
    call(effect, "noShowGreets");
    // Hiding pauses the scroll: the offset stays at 5, unlike at the end of the text, where it
    // goes back to 0.
    EXPECT_EQ(frame(5016), dim);
    EXPECT_EQ(effect.greetsOffset, 5);
}

// A resource the pools do not hold: one line at init, and frames that draw the rest.
struct MissingCase {
    const char* name;
    const char* parameter;
    const char* value;
    const char* log;
};
void PrintTo(const MissingCase& c, std::ostream* os) {
    *os << c.name;
}

// WithParamInterface adds the parameter without a second ::testing::Test base, which TestWithParam
// would bring in beside the one from GLTest.
class GhettoblasterMissing : public GhettoblasterGLTest, public ::testing::WithParamInterface<MissingCase> {};

TEST_P(GhettoblasterMissing, IsReportedOnceAndTheFrameStillDraws) {
    // Has to come before init(), which does the lookup and the reporting.
    params.set(GetParam().parameter, GetParam().value);
    EXPECT_EQ(initLog(), GetParam().log);
    panelBeforeTheCamera();
    call(effect, "showGreets");
    CoutCapture log;
    // Every tape frame in turn: tape4, tape3, tape2, tape1.
    for (uint32_t t : {1000u, 1150u, 1250u, 1350u})
        frame(t);
    // The four times leave 200, 350, 50 and 150 ms of the 400 ms cycle, so the frames pass through
    // all four tape textures, a missing one included. Silence here means that a gap is reported at
    // init() and not again with each frame.
    EXPECT_EQ(log.text(), "");
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
    // Leaving out a part must not leave out the release that goes with it: framebuffer binds and
    // matrix pushes have to balance with a resource missing as well.
    EXPECT_EQ(FBOBindStack::depth(), 0);
    GLint stackDepth = 0;
    glGetIntegerv(GL_MODELVIEW_STACK_DEPTH, &stackDepth);
    EXPECT_EQ(stackDepth, 1);
}

// Two cases expect two lines: BassMeshes, as short.obj lacks two meshes, and Framebuffer, where
// the pool prints a line of its own before the effect does. In ShortBlob the blob is found, so the
// effect goes on with its 10 values; 43677 is the count it needs, just below the 43680 of the full
// blob.
INSTANTIATE_TEST_SUITE_P(
    Table, GhettoblasterMissing,
    ::testing::Values(
        MissingCase{"Object", "ghettoobj", "lost",
                    "GhettoblasterEffect 'box' : object 'lost' not found, it is not drawn\n"},
        MissingCase{
            "BassMeshes", "ghettoobj", "short",
            "GhettoblasterEffect 'box' : mesh 'BassSphereLeft' not found in the boombox object, it is not "
            "drawn\n"
            "GhettoblasterEffect 'box' : mesh 'BassElementLeft' not found in the boombox object, it is not "
            "drawn\n"},
        MissingCase{"Shader", "bass_shader", "lost",
                    "GhettoblasterEffect 'box' : shader 'lost' not found, it is not drawn\n"},
        MissingCase{"Texture", "glow", "lost",
                    "GhettoblasterEffect 'box' : texture 'lost' not found, it is not drawn\n"},
        MissingCase{"TapeFrame", "tape2", "lost",
                    "GhettoblasterEffect 'box' : texture 'lost' not found, it is not drawn\n"},
        MissingCase{"Blob", "greets_map", "lost",
                    "GhettoblasterEffect 'box' : blob 'lost' not found, it is not drawn\n"},
        MissingCase{"ShortBlob", "greets_map", "tiny",
                    "GhettoblasterEffect 'box' : blob 'tiny' holds 10 values, fewer than 43677, the dots "
                    "beyond it stay "
                    "dim\n"},
        MissingCase{"Framebuffer", "trans_buffer", "lost",
                    "FrameBufferObject::getFBO(lost) cannot find the requested VBO\n"
                    "GhettoblasterEffect 'box' : framebuffer 'lost' not found, it is not drawn\n"}),
    [](const ::testing::TestParamInfo<MissingCase>& info) { return std::string(info.param.name); });

TEST_F(GhettoblasterGLTest, ShortBitmapLightsOnlyTheDotsItHolds) {
    params.set("greets_map", "tiny");
    initLog();
    call(effect, "showGreets");
    // The ten values are numbered 0 to 9, and neighbouring dots lie three values apart, so dot 3
    // uses the last one. A dot past the end counts as dim.
    EXPECT_TRUE(effect.greetsDotLit(0, 3));  // value 9 is there
    EXPECT_FALSE(effect.greetsDotLit(0, 4)); // value 12 is not
    EXPECT_FALSE(effect.greetsDotLit(1, 0));
}

TEST_F(GhettoblasterGLTest, ResetOnlyClearsSpectrumAndCamera) {
    ASSERT_EQ(initLog(), "");
    call(effect, "showGreets");
    call(effect, "setPanelLocation", {"1.0", "2.0", "3.0"});
    for (std::vector<float>* spectrum :
         {&effect.meter.leftSpectrum, &effect.meter.rightSpectrum, &effect.meter.weightedSpectrum})
        spectrum->assign(64, 1.0f);
    Camera::shared.position = {5.0f, 5.0f, 5.0f};
    effect.reset();
    for (const std::vector<float>* spectrum :
         {&effect.meter.leftSpectrum, &effect.meter.rightSpectrum, &effect.meter.weightedSpectrum})
        EXPECT_EQ(*spectrum, std::vector<float>(64, 0.0f));
    // Back at the start of the camera path. Script settings survive a reset: greets and panel
    // position stay as the calls above left them.
    EXPECT_EQ(Camera::shared.position, (std::array<float, 3>{0.0f, 25.0f, 300.0f}));
    EXPECT_TRUE(effect.showGreets);
    EXPECT_EQ(effect.panelPosition, (std::array<float, 3>{1.0f, 2.0f, 3.0f}));
}

} // namespace
