/*
 * Checks, by reading pixels back, that the effect mixes a source and a destination framebuffer
 * into whatever target is bound and then empties both. The fixture compiles the shaders, fills the
 * pools in which names are looked up, and runs init once; a drawing test then calls setBuffers,
 * prepareFrame and draw in that order. Init forgets the buffers, so a test that changes a
 * parameter runs init again before setBuffers. One table covers finding the buffers, another the
 * mixed colours, and the last three tests cover draws that lack something and what init and reset
 * keep.
 */
#include <GL/glew.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <memory>
#include <ostream>
#include <string>
#include <typeinfo>

#include "assets/DataFBOPool.h"
#include "assets/DataShaderPool.h"
#include "assets/Shader.h"
#include "base/TextUtils.h"
#include "effects/BlendEffect.h"
#include "support/GpuTestSupport.h"

namespace {

// Reads the file from the source tree, so the tests compile the shaders kept in resources/shaders
// and not copies that could drift apart from them.
std::string shaderSource(const std::string& name) {
    return bytesToString(readAll(std::string(SHOWCORE_SOURCE_DIR) + "/resources/shaders/" + name));
}

struct Rgb {
    int r, g, b;
};

// The demo's blend shaders, and three 64 x 64 framebuffers: "red" (with depth), "blue" and
// "spare". The effect "mixer" draws to the window.
class BlendGLTest : public GLTest {
protected:
    void SetUp() override {
        GLTest::SetUp();
        // A skip in the base SetUp returns only from that function, so it has to be asked for here
        // before any GL call is made.
        if (IsSkipped())
            return;
        // The pool name is also the file name: "crossfade" loads crossfade.vert and
        // crossfade.frag. A failed assertion leaves SetUp with the shader's log as its message,
        // and the test body does not run.
        for (const char* name : {"crossfade", "screenblend"}) {
            auto shader = std::make_unique<Shader>();
            ASSERT_TRUE(shader->compileVertexShader(shaderSource(std::string(name) + ".vert")))
                << shader->log;
            ASSERT_TRUE(shader->compileFragmentShader(shaderSource(std::string(name) + ".frag")))
                << shader->log;
            ASSERT_TRUE(shader->link()) << shader->log;
            shaders.addShader(name, std::move(shader));
        }
        fbos.addFBO("red", std::make_unique<FrameBufferObject>(64, 64, true, false));
        fbos.addFBO("blue", std::make_unique<FrameBufferObject>(64, 64, false, false));
        fbos.addFBO("spare", std::make_unique<FrameBufferObject>(64, 64, false, false));
        // The pools are reached through global pointers into this fixture, so they have to be set
        // before init, which looks the shader up by name.
        CurrentPools::shaders = &shaders;
        CurrentPools::fbos = &fbos;

        params.setName("mixer");
        params.set("shader", "crossfade");
        params.set("opacity", "0.25");
        // The effect keeps a pointer to the group, so a test can change params and call init again
        // without setting it anew.
        effect.params = &params;
        effect.init();
    }

    // Builds the group by hand as a timeline call would carry it: p1 is the time, p2 the source
    // and p3 the destination. The call takes effect at once, whatever p1 says, and the group is
    // gone when this helper returns.
    void setBuffers(const std::string& p2, const std::string& p3) {
        ParameterGroup group;
        group.set("object", "mixer");
        group.set("method", "setBuffers");
        group.set("p1", "00:00:000");
        group.set("p2", p2);
        group.set("p3", p3);
        effect.callMethod("setBuffers", &group);
    }

    // Fills a framebuffer with one colour.
    void fill(const std::string& name, float r, float g, float b) {
        FrameBufferObject* target = fbos.getFBO(name);
        target->bind();
        glClearColor(r, g, b, 1.0f);
        glClear(GL_COLOR_BUFFER_BIT);
        target->unbind();
    }

    // The colour at the middle of a framebuffer, or of the window without a name.
    Rgb middle(const std::string& name = "") {
        // Without a name nothing is bound, so the read comes from the current target; that is the
        // window only while no framebuffer is bound.
        FrameBufferObject* target = name.empty() ? nullptr : fbos.getFBO(name);
        if (target)
            target->bind();
        uint8_t rgba[4];
        GLTestWindow::readPixel(32, 32, rgba);
        if (target)
            target->unbind();
        return {rgba[0], rgba[1], rgba[2]};
    }

    // Red in "red", blue in "blue", grey in the window; the clear colour black again.
    void prepareFrame() {
        // The fills bind and unbind their own targets, but the grey clear goes to whatever is
        // bound, so call this before binding a render target. The grey of 0.5 reads back as 128,
        // which tells an untouched window from one that was drawn to or cleared.
        fill("red", 1.0f, 0.0f, 0.0f);
        fill("blue", 0.0f, 0.0f, 1.0f);
        glClearColor(0.5f, 0.5f, 0.5f, 1.0f);
        glClear(GL_COLOR_BUFFER_BIT);
        // Were the clear colour left grey, a later clear that uses the current colour would leave
        // 128 in the buffers, and the checks for emptied ones would fail.
        glClearColor(0.0f, 0.0f, 0.0f, 0.0f);
    }

    // Members are destroyed in reverse order, so the effect goes before the parameters and pools
    // it points into.
    DataShaderPool shaders;
    DataFBOPool fbos;
    ParameterGroup params;
    BlendEffect effect;
};

// One row of the lookup table. Both expected names must exist in the pool: the test looks them up
// while output is captured, and a failed lookup could add to the compared log.
struct BuffersCase {
    const char* title;
    const char* p2;
    const char* p3;
    bool set;
    const char* source; // after the call; the first call set "spare" and "spare"
    const char* destination;
    const char* log;
};

// Lets gtest show a row by its title; without it the raw bytes of the struct would be printed. It
// must stay in the namespace of the type to be found.
void PrintTo(const BuffersCase& c, std::ostream* os) {
    *os << c.title;
}

class BlendSetBuffers : public BlendGLTest, public ::testing::WithParamInterface<BuffersCase> {};

// The first call stores "spare" twice, so after the second call each pointer shows whether it was
// replaced or kept. It also sets the flag, so a false afterwards proves that a failed call clears
// it.
TEST_P(BlendSetBuffers, FindBothFramebuffersOrFail) {
    const BuffersCase& c = GetParam();
    setBuffers("spare", "spare");
    ASSERT_TRUE(effect.buffersSet);
    // Capturing starts after the first call, so only the output of the call under test is
    // compared.
    CoutCapture log;
    setBuffers(c.p2, c.p3);
    EXPECT_EQ(effect.buffersSet, c.set);
    EXPECT_EQ(effect.sourceBuffer, fbos.getFBO(c.source));
    EXPECT_EQ(effect.destinationBuffer, fbos.getFBO(c.destination));
    EXPECT_EQ(log.text(), c.log);
}

// The two lookups are independent: with "red" and "lost" the source becomes red, the destination
// stays spare and the flag turns false. Two missing names still give a single line of output.
INSTANTIATE_TEST_SUITE_P(Table, BlendSetBuffers,
                         ::testing::Values(BuffersCase{"BothFound", "red", "blue", true, "red", "blue", ""},
                                           BuffersCase{"SourceMissing", "lost", "blue", false, "spare",
                                                       "spare", "Failed to locate vbo\n"},
                                           BuffersCase{"DestinationMissingSourceStillReplaced", "red", "lost",
                                                       false, "red", "spare", "Failed to locate vbo\n"},
                                           BuffersCase{"BothMissing", "lost", "gone", false, "spare", "spare",
                                                       "Failed to locate vbo\n"}),
                         [](const auto& info) { return std::string(info.param.title); });

// One row of the mixing table: the shader and opacity go in as parameter text, and the expected
// colour is in steps of 0 to 255.
struct MixCase {
    const char* title;
    const char* shader;
    const char* opacity;
    Rgb expected; // of red as source over blue as destination
};

void PrintTo(const MixCase& c, std::ostream* os) {
    *os << c.title;
}

class BlendMix : public BlendGLTest, public ::testing::WithParamInterface<MixCase> {};

// Draws one frame under deliberately awkward conditions, then checks the picture, the GL state
// left behind and the two inputs. The state checks matter because later effects draw in the same
// context.
TEST_P(BlendMix, CombinesSourceAndDestinationThenClearsBoth) {
    const MixCase& c = GetParam();
    params.set("shader", c.shader);
    params.set("opacity", c.opacity);
    // Init reads the new shader and opacity. It has to come before setBuffers because it drops
    // buffers set earlier.
    effect.init();
    setBuffers("red", "blue");
    prepareFrame();
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    // A perspective and an offset that would shift and shrink the quad if the effect used the
    // matrices it finds.
    glFrustum(-1.0, 1.0, -1.0, 1.0, 1.0, 10.0);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glTranslatef(0.3f, 0.0f, -2.0f);

    // Drawn into "spare" as the action pool would for a render target.
    FrameBufferObject* spare = fbos.getFBO("spare");
    // Bound only after prepareFrame, whose grey clear would otherwise land in "spare" instead of
    // the window.
    spare->bind();
    CoutCapture log;
    effect.draw(1000);
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
    EXPECT_EQ(log.text(), "");
    // The quad covers the whole target whatever the matrices were.
    for (int xy : {0, 32, 63}) {
        uint8_t rgba[4];
        GLTestWindow::readPixel(xy, xy, rgba);
        // The tolerance of 2 leaves room for rounding, as in 0.25 * 255 = 63.75.
        EXPECT_NEAR(rgba[0], c.expected.r, 2) << "at " << xy;
        EXPECT_NEAR(rgba[1], c.expected.g, 2) << "at " << xy;
        EXPECT_NEAR(rgba[2], c.expected.b, 2) << "at " << xy;
    }
    // Identity matrices are left for what follows in the same target; depth testing is back on.
    for (GLenum matrix : {GL_PROJECTION_MATRIX, GL_MODELVIEW_MATRIX}) {
        float m[16];
        glGetFloatv(matrix, m);
        // In a 4 x 4 matrix stored as 16 floats the diagonal is at 0, 5, 10 and 15, the multiples
        // of 5.
        for (int i = 0; i < 16; ++i)
            EXPECT_EQ(m[i], i % 5 == 0 ? 1.0f : 0.0f) << "matrix " << matrix << " element " << i;
    }
    spare->unbind();
    EXPECT_TRUE(glIsEnabled(GL_DEPTH_TEST));
    EXPECT_FALSE(glIsEnabled(GL_COLOR_MATERIAL));
    GLint program = -1;
    glGetIntegerv(GL_CURRENT_PROGRAM, &program);
    EXPECT_EQ(program, 0);
    // A bind without its unbind would leave the stack above zero, and later reads meant for the
    // window would hit another target.
    EXPECT_EQ(FBOBindStack::depth(), 0);

    // Both pictures are emptied for the next frame.
    const Rgb red = middle("red");
    const Rgb blue = middle("blue");
    EXPECT_EQ(red.r + red.g + red.b, 0);
    EXPECT_EQ(blue.r + blue.g + blue.b, 0);
}

// Crossfade at 0.25 gives red 0.25 * 255 = 64 and blue 0.75 * 255 = 191. Screen at 0.5 gives red
// 128 but keeps blue at 255, where a crossfade would have halved it too.
INSTANTIATE_TEST_SUITE_P(
    Table, BlendMix,
    ::testing::Values(MixCase{"CrossfadeQuarterSource", "crossfade", "0.25", {64, 0, 191}},
                      MixCase{"CrossfadeSourceOnly", "crossfade", "1.0", {255, 0, 0}},
                      MixCase{"CrossfadeDestinationOnly", "crossfade", "0.0", {0, 0, 255}},
                      MixCase{"ScreenHalfSourceLightensDestination", "screenblend", "0.5", {128, 0, 255}}),
    [](const auto& info) { return std::string(info.param.title); });

// The fixture has run init but not setBuffers. Both draws must stay silent and leave the window
// grey and the two pictures as they were filled.
TEST_F(BlendGLTest, WithoutSetBuffersNothingIsDrawnOrCleared) {
    prepareFrame();
    CoutCapture log;
    effect.draw(0);
    effect.draw(20);
    EXPECT_EQ(log.text(), "");
    EXPECT_EQ(middle().r, 128);
    EXPECT_EQ(middle("red").r, 255);
    EXPECT_EQ(middle("blue").b, 255);
}

// The inputs are emptied even though nothing can be mixed, so old pictures do not pile up in them.
// The frame is prepared again before each draw, which shows that the clearing happens each time
// while the message comes only once.
TEST_F(BlendGLTest, MissingShaderIsReportedOnceAndOnlyTheBuffersAreCleared) {
    params.set("shader", "nothing");
    effect.init();
    EXPECT_EQ(effect.blendShader, nullptr);
    setBuffers("red", "blue");
    CoutCapture log;
    for (uint32_t time : {0u, 20u, 40u}) {
        prepareFrame();
        effect.draw(time);
        EXPECT_EQ(middle().r, 128);
        EXPECT_EQ(middle("red").r, 0);
        EXPECT_EQ(middle("blue").b, 0);
    }
    EXPECT_EQ(log.text(), "BlendEffect 'mixer' : shader 'nothing' not found, nothing is drawn\n");
}

// Reset puts opacity at 1.0, not back to the 0.25 from the parameters, and keeps the buffers. The
// exact float comparisons hold because 0.25 and 1.0 have exact binary forms.
TEST_F(BlendGLTest, InitReadsItsParametersAndResetRestoresOpacity) {
    EXPECT_EQ(effect.opacity, 0.25f);
    EXPECT_EQ(effect.blendShader, shaders.getShader("crossfade"));
    EXPECT_FALSE(effect.buffersSet);
    setBuffers("red", "blue");
    effect.reset();
    EXPECT_EQ(effect.opacity, 1.0f);
    EXPECT_TRUE(effect.buffersSet);

    // A second init forgets the buffers; without an "opacity" entry the reset value stands.
    ParameterGroup bare;
    bare.set("shader", "screenblend");
    effect.params = &bare;
    effect.init();
    EXPECT_FALSE(effect.buffersSet);
    EXPECT_EQ(effect.opacity, 1.0f);
    EXPECT_EQ(effect.blendShader, shaders.getShader("screenblend"));
}

} // namespace
