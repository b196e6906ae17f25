// Every effect class the registry hands the loader, in one table: a clone is a fresh object of the
// class, whatever was done to the object cloned; "setRenderTarget" and the camera methods are
// answered by the classes that have them and by no other; and each class, with nothing in its pools,
// draws without a GL error and leaves the matrices and the framebuffer stack as it found them.
#include <GL/glew.h>
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <ostream>
#include <set>
#include <string>
#include <typeinfo>
#include <utility>
#include <vector>

#include "app/EffectRegistry.h"
#include "assets/Animation.h"
#include "assets/Camera.h"
#include "assets/DataAnimationPool.h"
#include "assets/DataFBOPool.h"
#include "effects/BlendEffect.h"
#include "effects/BloomEffect.h"
#include "effects/CubeTransitionEffect.h"
#include "effects/DiscoBallEffect.h"
#include "effects/DisplayTexture.h"
#include "effects/EqualizerTransitionEffect.h"
#include "effects/FadeEffect.h"
#include "effects/FrequencyEffect.h"
#include "effects/GhettoblasterEffect.h"
#include "effects/NeonRibbonEffect.h"
#include "effects/OceanEffect.h"
#include "effects/OutrunEffect.h"
#include "effects/ParticleSystemEffect.h"
#include "effects/PixelCarpetEffect.h"
#include "effects/ShaderEffect.h"
#include "runtime/DataEffectPool.h"
#include "runtime/DemoState.h"
#include "support/GpuTestSupport.h"
#include "support/StdoutCapture.h"

namespace {

using Calls = std::vector<std::pair<std::string, std::vector<std::string>>>; // method, p1, p2, ...

// How a class answers "setRenderTarget".
enum class Target {
    Quiet,      // the pool's framebuffer, or none for a name it does not hold
    Reported,   // the same, and the pool writes a line for a missing name
    NotAMethod, // renderTarget stays as it is
};

// A row drives one run of the parameterised test: the calls are made between two frames, then the
// object is cloned and the clone goes to fresh. A class that needs no set-up calls leaves the list
// empty.
struct ClassCase {
    const char* name;
    Target target;
    const char* cameraPath; // the path its camera flies along, or null
    Calls calls;            // methods that change its running values, after init and a frame
    // Expectations on an object in the constructor state: the clone of the configured one.
    std::function<void(const Effect&)> fresh;
    // How far behind the frame's time its camera is shown, ms: a frame at 60 frames/s or none.
    uint32_t cameraLag = 0;
};

// GoogleTest finds this function by the type of its argument and prints the class name for a row;
// without it a failure would show the raw bytes of the struct.
void PrintTo(const ClassCase& c, std::ostream* os) {
    *os << c.name;
}

// A cast to a reference throws std::bad_cast when the object is of another class, so a row with
// the wrong type ends in a failed test and not in a null pointer being read.
template <typename T> const T& as(const Effect& effect) {
    return dynamic_cast<const T&>(effect);
}

// Two zeros are needed because the effects hold some positions as Vec3 and others, like the
// camera's, as an array of three floats.
const Vec3 zero3{0.0f, 0.0f, 0.0f};
const std::array<float, 3> origin{0.0f, 0.0f, 0.0f};

// The state of a tween that no method has set: both ends at 0 ms, with the start marked as valid
// even so.
void expectZeroTimes(const TimeTween& tween) {
    EXPECT_TRUE(tween.start.valid);
    EXPECT_EQ(tween.start.totalMilliseconds, 0);
    EXPECT_EQ(tween.end.totalMilliseconds, 0);
}

// The first argument of each call is a time as minutes:seconds:milliseconds. A span from 00:01:000
// to 00:02:000 is half over at the frame drawn at 1500 ms, so the object is cloned in the middle
// of a change. The expected values are the constructor's defaults; when a default changes, its row
// has to follow.
const std::vector<ClassCase> classes = {
    {"DisplayTexture",
     Target::Quiet,
     nullptr,
     {{"setScaleValue", {"00:00:900", "2", "3"}},
      {"setRotation", {"00:00:900", "1", "2", "3"}},
      {"scrollTexture", {"00:00:900", "0.001", "0"}},
      {"fadeUp", {"00:01:000", "00:02:000"}},
      {"moveTo", {"00:01:000", "00:02:000", "1", "2", "3"}},
      {"easeIn", {"00:01:000", "00:02:000", "1", "2", "3"}}},
     [](const Effect& e) {
         // The zero times count as valid, so validity alone does not tell whether a fade was ever
         // asked for.
         const auto& d = as<DisplayTexture>(e);
         EXPECT_EQ(d.texture, nullptr);
         EXPECT_EQ(d.alpha, 0.0f);
         EXPECT_EQ(d.xscale, 0.0f);
         EXPECT_EQ(d.yscale, 0.0f);
         EXPECT_EQ(d.rotationSpeed, zero3);
         EXPECT_EQ(d.angle, zero3);
         EXPECT_FALSE(d.scrolling);
         EXPECT_EQ(d.uSpeed, 0.0f);
         EXPECT_EQ(d.fadeUpProgress, 0.0);
         EXPECT_EQ(d.moveProgress, 0.0);
         EXPECT_TRUE(d.fadeStart.valid);
         EXPECT_EQ(d.fadeStart.totalMilliseconds, 0);
         EXPECT_EQ(d.moveTarget, zero3);
         expectZeroTimes(d.easeInMove);
     }},
    {"FadeEffect",
     Target::NotAMethod,
     nullptr,
     {{"fade", {"00:01:000", "00:02:000", "1", "1", "1", "1", "0", "0", "0", "0"}}},
     [](const Effect& e) {
         // Progress starts at 1 here, unlike the fade and move progress of DisplayTexture, which
         // start at 0. The fade times are reached through a pointer-like member, so they must
         // exist even before the first fade.
         const auto& f = as<FadeEffect>(e);
         EXPECT_EQ(f.progress, 1.0);
         EXPECT_TRUE(f.fadeStart->valid);
         EXPECT_EQ(f.fadeStart->totalMilliseconds, 0);
         EXPECT_EQ(f.fadeEnd->totalMilliseconds, 0);
         for (int i = 0; i < 4; ++i) {
             EXPECT_EQ(f.colour[i], 0.0f);
             EXPECT_EQ(f.fromColour[i], 0.0f);
             EXPECT_EQ(f.toColour[i], 0.0f);
         }
     }},
    {"FrequencyEffect",
     Target::NotAMethod,
     nullptr,
     {{"setRange", {"00:01:000", "64", "2", "5", "0.5"}},
      {"debug", {"00:01:000", "true"}},
      {"cooldown", {"00:01:000", "100"}},
      {"notifyEffect", {"00:01:000", "flash"}}},
     [](const Effect& e) {
         // None of the numbers in the calls (64, 2, 5, 0.5 and 100) equals a default listed here
         // (512, 0, 16, 0.18 and 250), so a setting that came along with the clone would be
         // noticed.
         const auto& f = as<FrequencyEffect>(e);
         EXPECT_TRUE(f.leftSpectrum.empty());
         EXPECT_TRUE(f.meanSpectrum.empty());
         EXPECT_EQ(f.valueCount, 512);
         EXPECT_EQ(f.bandStart, 0);
         EXPECT_EQ(f.bandEnd, 16);
         EXPECT_FLOAT_EQ(f.threshold, 0.18f);
         EXPECT_EQ(f.cooldown, 250);
         EXPECT_FALSE(f.debug);
         EXPECT_TRUE(f.notifyName.empty());
         EXPECT_EQ(f.notifyTarget, nullptr);
     }},
    {"BloomEffect",
     Target::Reported,
     nullptr,
     {{"setBuffers", {"00:01:000", "target", "second"}},
      {"setContrast", {"00:01:000", "2.5"}},
      {"setBrightness", {"00:01:000", "0.5"}}},
     [](const Effect& e) {
         // The flag and the two buffer pointers belong together: a clone that kept the flag but
         // not the pointers would take its buffers for set while having none.
         const auto& b = as<BloomEffect>(e);
         EXPECT_FALSE(b.buffersSet);
         EXPECT_EQ(b.bloomShader, nullptr);
         EXPECT_EQ(b.sourceBuffer, nullptr);
         EXPECT_EQ(b.bloomBuffer, nullptr);
         EXPECT_EQ(b.contrast, 1.0f);
         EXPECT_EQ(b.brightness, 0.0f);
     }},
    {"OutrunEffect",
     Target::Quiet,
     nullptr,
     {{"softTurn", {"00:01:000", "00:02:000", "0", "1"}},
      {"softSpeed", {"00:01:000", "00:02:000", "0", "1"}}},
     [](const Effect& e) {
         // One end of each of the two spans is enough here: after the calls they would read 2000
         // and 1000 ms if the clone had kept them.
         const auto& o = as<OutrunEffect>(e);
         EXPECT_EQ(o.road, nullptr);
         EXPECT_EQ(o.roadmapData, nullptr);
         EXPECT_EQ(o.carTexture, nullptr);
         EXPECT_EQ(o.turnEnd.totalMilliseconds, 0);
         EXPECT_EQ(o.speedStart.totalMilliseconds, 0);
     }},
    {"CubeTransitionEffect",
     Target::NotAMethod,
     nullptr,
     {{"setBuffers", {"00:01:000", "target", "second"}},
      {"easeIn", {"00:00:500", "00:00:900", "1", "2", "3"}},
      {"rotateTo", {"00:01:000", "00:02:000", "0", "90"}}},
     [](const Effect& e) {
         // The easeIn ends at 900 ms, before the frame at 1500 ms, while rotateTo is then half
         // way, so the row covers a finished and a running movement.
         const auto& c = as<CubeTransitionEffect>(e);
         EXPECT_FALSE(c.buffersSet);
         EXPECT_EQ(c.frontBuffer, nullptr);
         EXPECT_EQ(c.sideBuffer, nullptr);
         EXPECT_EQ(c.position, zero3);
         EXPECT_EQ(c.angle, 0.0f);
         expectZeroTimes(c.easeInTween);
         expectZeroTimes(c.rotateTween);
     }},
    {"NeonRibbonEffect",
     Target::Quiet,
     nullptr,
     {{"setTimeInterval", {"00:00:500", "00:01:000", "00:02:000"}}},
     [](const Effect& e) {
         // The point count is a fixed default of the constructor, while the ribbons themselves are
         // still missing in a clone.
         const auto& n = as<NeonRibbonEffect>(e);
         EXPECT_EQ(n.ribbon1, nullptr);
         EXPECT_EQ(n.ribbon2, nullptr);
         EXPECT_EQ(n.floorTexture, nullptr);
         EXPECT_EQ(n.pointCount, 10000);
         expectZeroTimes(n.growTween);
         EXPECT_EQ(n.growTween.to, zero3);
     }},
    {"BlendEffect",
     Target::NotAMethod,
     nullptr,
     {{"setBuffers", {"00:01:000", "target", "second"}}},
     [](const Effect& e) {
         const auto& b = as<BlendEffect>(e);
         EXPECT_FALSE(b.buffersSet);
         EXPECT_EQ(b.blendShader, nullptr);
         EXPECT_EQ(b.sourceBuffer, nullptr);
         EXPECT_EQ(b.destinationBuffer, nullptr);
         // The parameters given to the cloned object hold an opacity of 0.25, so the default of 1
         // also shows that the clone did not take that value over.
         EXPECT_EQ(b.opacity, 1.0f);
     }},
    {"OceanEffect",
     Target::Quiet,
     nullptr,
     {},
     [](const Effect& e) {
         // With no calls in the row, the phases and the particle time can only have moved through
         // init and the frames; a clone has to start them again from 0.
         const auto& o = as<OceanEffect>(e);
         EXPECT_EQ(o.grid, nullptr);
         EXPECT_EQ(o.particles, nullptr);
         EXPECT_EQ(o.oceanShader, nullptr);
         EXPECT_EQ(o.bloomBuffer, nullptr);
         EXPECT_EQ(o.wavePhase, 0.0f);
         EXPECT_EQ(o.leafPhase, 0.0f);
         EXPECT_EQ(o.particleTime, 0.0f);
         EXPECT_EQ(o.noise.amplitude, 0.75f);
         EXPECT_EQ(o.noise.frequency, 0.025f);
         EXPECT_EQ(o.noise.persistence, 0.25f);
         EXPECT_EQ(o.noise.octaves, 1);
     }},
    {"ParticleSystemEffect",
     Target::NotAMethod,
     nullptr,
     {},
     [](const Effect& e) {
         const auto& p = as<ParticleSystemEffect>(e);
         EXPECT_EQ(p.particles, nullptr);
         EXPECT_EQ(p.spriteShader, nullptr);
         EXPECT_EQ(p.spriteTexture, nullptr);
         EXPECT_EQ(p.particleTime, 0.0f);
     }},
    {"GhettoblasterEffect",
     Target::NotAMethod,
     "ghetto1anim",
     {{"showGreets", {"00:01:000"}},
      {"setPanelLocation", {"00:01:000", "1", "2", "3"}},
      {"setCasetteLocation", {"00:01:000", "4", "5", "6"}}},
     [](const Effect& e) {
         // The clone is taken after startCamera and a frame in mid-flight, so the empty player and
         // the false flag show that a running flight is not handed on.
         const auto& g = as<GhettoblasterEffect>(e);
         EXPECT_FALSE(g.showGreets);
         EXPECT_EQ(g.greetsOffset, 0);
         EXPECT_EQ(g.panelPosition, origin);
         EXPECT_EQ(g.cassettePosition, origin);
         EXPECT_TRUE(g.meter.weightedSpectrum.empty());
         EXPECT_EQ(g.meter.valueCount, 64);
         EXPECT_FLOAT_EQ(g.meter.ledGreen, 0.95f);
         EXPECT_EQ(g.boomboxObject, nullptr);
         EXPECT_EQ(g.camera.cameraPlayer, nullptr);
         EXPECT_FALSE(g.camera.cameraRunning);
     }},
    {"DiscoBallEffect",
     Target::Quiet,
     nullptr,
     {},
     [](const Effect& e) {
         // The spins are sums that grow with the frames, and the facet lists are built data; a
         // clone begins without either and keeps just the fixed threshold.
         const auto& d = as<DiscoBallEffect>(e);
         EXPECT_EQ(d.spin, 0.0f);
         EXPECT_EQ(d.roomSpin, 0.0f);
         EXPECT_EQ(d.glint, 0.0f);
         EXPECT_TRUE(d.facets.empty());
         EXPECT_TRUE(d.facetColors.empty());
         EXPECT_EQ(d.ballObject, nullptr);
         EXPECT_FLOAT_EQ(d.glintThreshold, 0.985f);
     }},
    {"PixelCarpetEffect",
     Target::NotAMethod,
     "pixelcarpetanim",
     {},
     [](const Effect& e) {
         // The 17 at the end of this row is its camera lag: the frame has to be drawn 17 ms later
         // for the camera to stand at the same place on its path.
         const auto& p = as<PixelCarpetEffect>(e);
         EXPECT_EQ(p.carpet, nullptr);
         EXPECT_TRUE(p.heights.empty());
         EXPECT_TRUE(p.leftSpectrum.empty());
         EXPECT_EQ(p.spin, 0.0f);
         EXPECT_EQ(p.textureSpin, 0.0f);
         EXPECT_EQ(p.camera.cameraPlayer, nullptr);
         EXPECT_FALSE(p.camera.cameraRunning);
     },
     17},
    {"EqualizerTransitionEffect",
     Target::NotAMethod,
     "equalizeranim",
     {},
     [](const Effect& e) {
         const auto& q = as<EqualizerTransitionEffect>(e);
         EXPECT_TRUE(q.meter.weightedSpectrum.empty());
         EXPECT_EQ(q.ledTexture, nullptr);
         EXPECT_EQ(q.camera.cameraPlayer, nullptr);
         EXPECT_FALSE(q.camera.cameraRunning);
     }},
    {"ShaderEffect",
     Target::Quiet,
     nullptr,
     {{"setInput", {"00:01:000", "0", "second"}}, {"set", {"00:01:000", "speed", "2.0"}}},
     [](const Effect& e) {
         const auto& s = as<ShaderEffect>(e);
         EXPECT_EQ(s.shader, nullptr);
         EXPECT_EQ(s.blend, ShaderEffect::Blend::None);
         // An unused input carries the name "none", not an empty one. The setInput call has put
         // "second" into input 0, so that slot would show a copied list.
         for (const ShaderEffect::Input& input : s.inputs) {
             EXPECT_EQ(input.name, "none");
             EXPECT_EQ(input.picture, nullptr);
             EXPECT_EQ(input.framebuffer, nullptr);
         }
         EXPECT_TRUE(s.values.empty());
         EXPECT_EQ(s.spectrumUploads, 0);
     }},
};

// The template pool as the loader fills it, two framebuffers, and one camera path per flying
// class, each at its own distance along x; nothing else is in the pools.
class EffectRegistryTest : public GLTest {
protected:
    // The base set-up may skip the test, but a skip there returns only from the base function.
    // Without the check below, framebuffers would be made with no GL context to hold them.
    void SetUp() override {
        GLTest::SetUp();
        if (IsSkipped())
            return;
        registerEffectTemplates(templates);
        fbos.addFBO("target", std::make_unique<FrameBufferObject>(32, 32, true, false));
        fbos.addFBO("second", std::make_unique<FrameBufferObject>(32, 32, true, false));
        float x = 100.0f;
        // The paths are centred on x = 100, 200 and 300 and have five keyframes each. For the
        // first one these are 90, 100, 110, 120 and 130, so its middle keyframe is 110, against
        // 210 and 310 for the others. A class that flies along the wrong path is therefore off by
        // at least 100.
        for (const char* path : {"ghetto1anim", "pixelcarpetanim", "equalizeranim"}) {
            auto animation = std::make_unique<Animation>();
            for (float dx : {-10.0f, 0.0f, 10.0f, 20.0f, 30.0f})
                animation->keyframes.push_back({x + dx, 0.0f, 0.0f, 0.0f, 0.0f});
            animations.addAnimation(path, std::move(animation));
            x += 100.0f;
        }
        // These are plain pointers to members of the fixture, so a name looked up through them
        // finds just what was added above.
        CurrentPools::fbos = &fbos;
        CurrentPools::animations = &animations;
        params.setName("probe");
        params.set("opacity", "0.25");
    }

    // Turns a list into the numbered parameters of a script call: {"00:01:000", "64"} becomes p1 =
    // "00:01:000" and p2 = "64". The numbers start at 1 while the list starts at 0.
    static ParameterGroup group(const std::string& method, const std::vector<std::string>& args) {
        ParameterGroup g;
        g.set("object", "probe");
        g.set("method", method);
        for (size_t i = 0; i < args.size(); ++i)
            g.set("p" + std::to_string(i + 1), args[i]);
        return g;
    }
    // The group lives only until this function returns, so an effect must take what it needs
    // during the call and not read the pointer later.
    static void call(Effect& effect, const std::string& method, const std::vector<std::string>& args) {
        ParameterGroup g = group(method, args);
        effect.callMethod(method, &g);
    }

    // One frame as the action pool gives it, then what it must leave behind.
    void frame(Effect& effect, uint32_t t) {
        // Each frame starts from known matrices, as glFrustum multiplies onto the current one and
        // would otherwise build on the last frame's projection. The half height of 0.5625 to a
        // half width of 1 is a 16:9 picture.
        glMatrixMode(GL_PROJECTION);
        glLoadIdentity();
        glFrustum(-1.0, 1.0, -0.5625, 0.5625, 1.0, 800.0);
        glMatrixMode(GL_MODELVIEW);
        glLoadIdentity();
        effect.draw(t);
        // Set after the draw, because during it the effect should still see the time of the frame
        // before: draw(1500) finds 1000 here and can work out a step of 500 ms.
        effect.lastDrawTime = t;
        // Read before the state queries below, so that an error they might raise is not put down
        // to the frame.
        EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
        // Each start value differs from the one expected below, the program's being -1 because 0
        // is the right answer there. A query that writes nothing therefore fails.
        GLint mode = 0, modelview = 0, projection = 0, texture = 0, program = -1;
        glGetIntegerv(GL_MATRIX_MODE, &mode);
        glGetIntegerv(GL_MODELVIEW_STACK_DEPTH, &modelview);
        glGetIntegerv(GL_PROJECTION_STACK_DEPTH, &projection);
        glGetIntegerv(GL_TEXTURE_STACK_DEPTH, &texture);
        glGetIntegerv(GL_CURRENT_PROGRAM, &program);
        EXPECT_EQ(mode, GL_MODELVIEW);
        // A matrix stack with nothing pushed has depth 1, so a push without its pop shows as 2.
        // Only the depth is compared, not the matrix on top.
        EXPECT_EQ(modelview, 1);
        EXPECT_EQ(projection, 1);
        EXPECT_EQ(texture, 1);
        EXPECT_EQ(program, 0);
        EXPECT_EQ(FBOBindStack::depth(), 0);
    }

    // Members are destroyed in reverse order of declaration, so this one has to stay first.
    CoutCapture log; // outlives the pools, whose destructors write their own lines
    DataFBOPool fbos;
    DataAnimationPool animations;
    DataEffectPool templates;
    ParameterGroup params;
};

TEST_F(EffectRegistryTest, TheTableHasARowForEveryRegisteredClass) {
    std::set<std::string> registered, rows;
    for (int i = 0; i < templates.size(); ++i)
        registered.insert(templates.keyAt(i));
    for (const ClassCase& c : classes)
        rows.insert(c.name);
    // Comparing whole sets catches both directions: a class registered without a row, and a row
    // whose class is no longer registered.
    EXPECT_EQ(registered, rows);
}

// Joins the pools of the fixture with one table row per test; each row gets its own fixture, so
// what one class does to the pools does not reach the next.
class EveryClass : public EffectRegistryTest, public ::testing::WithParamInterface<ClassCase> {};

TEST_P(EveryClass, ClonesFreshAnswersItsOwnMethodsAndDrawsCleanWithNothingInItsPools) {
    const ClassCase& c = GetParam();
    ASSERT_TRUE(templates.contains(c.name));
    Effect* prototype = templates.getEffect(c.name);
    ASSERT_NE(prototype, nullptr);
    // The test works on a clone, so the prototype in the pool stays unconfigured and serves below
    // only to compare types.
    std::unique_ptr<Effect> effect = prototype->clone();
    ASSERT_NE(effect, nullptr);
    // typeid of the dereferenced pointers gives the real classes. A class that inherits clone from
    // its parent instead of having its own would return the parent's type and fail here. The next
    // check covers the case where both are the bare base class, which this one would let pass.
    ASSERT_EQ(typeid(*effect), typeid(*prototype));
    ASSERT_NE(typeid(*effect), typeid(Effect));

    // Configured every way its class allows: parameters, init, frames, methods, times, a target.
    effect->params = &params;
    // The parameters are assigned first, so that init can already read them.
    effect->init();
    frame(*effect, 1000);
    // The calls come between the frames at 1000 and 1500 ms, so the second frame works with what
    // they have set.
    for (const auto& [method, args] : c.calls)
        call(*effect, method, args);
    frame(*effect, 1500);
    if (c.cameraPath) {
        // The flight runs from 1000 to 3000 ms, so 2000 ms is its middle and falls on the third of
        // the five keyframes. For a class that shows its camera one frame late, the draw comes at
        // 2000 + 17 = 2017 ms; 17 is 1000 / 60 rounded up.
        call(*effect, "startCamera", {"00:01:000", "00:03:000"});
        EXPECT_TRUE(DemoState::shared.cameraActive);
        frame(*effect, 2000 + c.cameraLag);
        // Half way along its own path.
        EXPECT_NEAR(Camera::shared.position[0], animations.getAnimation(c.cameraPath)->keyframes[2].x, 0.01f);
    }
    // The fields of the base class get values other than zero or null before the clone is taken,
    // since the checks on the copy would prove nothing if they still held their defaults. The last
    // draw time has been set by the frames already.
    effect->startTime = 1000;
    effect->methodTime = 1500;
    effect->renderTarget = fbos.getFBO("target");

    std::unique_ptr<Effect> copy = effect->clone();
    ASSERT_NE(copy, nullptr);
    ASSERT_EQ(typeid(*copy), typeid(*prototype));
    // The copy must be a separate object with no link to the parameters or the target of the
    // first, both of which are only borrowed pointers.
    EXPECT_NE(copy.get(), effect.get());
    EXPECT_EQ(copy->params, nullptr);
    EXPECT_EQ(copy->startTime, 0u);
    EXPECT_EQ(copy->methodTime, 0u);
    EXPECT_EQ(copy->lastDrawTime, 0u);
    EXPECT_EQ(copy->renderTarget, nullptr);
    c.fresh(*copy);

    // "resetCamera" ends a flight and puts the camera at the origin; others leave the camera be.
    Camera::shared.position = {1.0f, 2.0f, 3.0f};
    // The position was just moved away from the origin by hand, so finding it there afterwards can
    // only be the work of this call.
    call(*effect, "resetCamera", {"00:02:500"});
    EXPECT_FALSE(DemoState::shared.cameraActive);
    // One comparison serves both kinds of class: those with a path must be at the origin, and
    // those without must not.
    EXPECT_EQ(Camera::shared.position == origin, c.cameraPath != nullptr);
    if (!c.cameraPath) {
        // The same call that started a flight above has to be ignored by a class without a camera.
        call(*effect, "startCamera", {"00:01:000", "00:03:000"});
        EXPECT_FALSE(DemoState::shared.cameraActive);
    }

    // "setRenderTarget": the pool's framebuffer, or none for a name it does not hold.
    struct Step {
        const char* name;
        FrameBufferObject* before;
        FrameBufferObject* after; // for a class that has the method
        const char* line;         // what a reporting class writes
    };
    FrameBufferObject* target = fbos.getFBO("target");
    FrameBufferObject* second = fbos.getFBO("second");
    // In each step the target before differs from the one expected after, so a class that ignores
    // the call cannot pass for one that answers it. The empty name is looked up like any other and
    // also ends in no target.
    const Step steps[] = {
        {"second", target, second, ""},
        {"lost", target, nullptr, "FrameBufferObject::getFBO(lost) cannot find the requested VBO\n"},
        {"", second, nullptr, "FrameBufferObject::getFBO() cannot find the requested VBO\n"},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(std::string("setRenderTarget '") + step.name + "'");
        effect->renderTarget = step.before;
        // Takes std::cout over from the fixture's log for one step and hands it back at the end of
        // the loop body. Starting empty each time, it holds the lines of this step alone. Captures
        // must end in the reverse order of their start, which the nested scopes ensure.
        CoutCapture written;
        call(*effect, "setRenderTarget", {"00:03:000", step.name});
        EXPECT_EQ(effect->renderTarget, c.target == Target::NotAMethod ? step.before : step.after);
        // Classes that answer quietly, and those without the method, must write nothing even for a
        // missing name.
        EXPECT_EQ(written.text(), c.target == Target::Reported ? step.line : "");
    }
    // Without an argument group, and under a name no class has, nothing changes.
    effect->renderTarget = target;
    // The target is set again first, as the last step left none for the classes that have the
    // method. The name with an extra "s" at the end shows that a method is matched by its whole
    // name and not by its beginning.
    CoutCapture written;
    effect->callMethod("setRenderTarget", nullptr);
    call(*effect, "setRenderTargets", {"00:03:000", "second"});
    EXPECT_EQ(effect->renderTarget, target);
    EXPECT_EQ(written.text(), "");
}

// The class name becomes the last part of the test name, so a single class can be run by filter.
// GoogleTest wants these names unique and made of letters, digits and underscores, which a new row
// has to keep to.
INSTANTIATE_TEST_SUITE_P(Registry, EveryClass, ::testing::ValuesIn(classes),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
