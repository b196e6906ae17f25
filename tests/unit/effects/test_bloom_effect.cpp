/*
 * Checks the glow that the bloom effect adds around a bright square, comparing grey levels read
 * back from the window. The fixture compiles the shader, puts a full-size source and a half-size
 * bloom framebuffer into the pools and runs init; a test names the buffers through call and then
 * draws frames with bloomFrame. The effect empties its source on drawing, so the square is drawn
 * anew for each frame. Other tests cover setups in which nothing can be drawn, each reported once,
 * and what init and reset restore.
 */
#include <GL/glew.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <typeinfo>

#include "assets/DataFBOPool.h"
#include "assets/DataShaderPool.h"
#include "assets/Shader.h"
#include "base/TextUtils.h"
#include "effects/BloomEffect.h"
#include "support/GpuTestSupport.h"

namespace {

// The path starts at a macro set by the build, so the shader text comes from the source tree and
// not from a copy.
std::string shaderSource(const std::string& name) {
    return bytesToString(readAll(std::string(SHOWCORE_SOURCE_DIR) + "/resources/shaders/" + name));
}

// The demo's bloom shader over the framebuffers "scene" (64 x 64, the source, with depth) and
// "glow" (32 x 32: the source is averaged down to it). The effect draws to the window.
class BloomGLTest : public GLTest {
protected:
    void SetUp() override {
        GLTest::SetUp();
        // The base SetUp can skip the test but returns only from itself; going on would make GL
        // calls for a skipped test.
        if (IsSkipped())
            return;
        auto bloom = std::make_unique<Shader>();
        ASSERT_TRUE(bloom->compileVertexShader(shaderSource("bloom.vert"))) << bloom->log;
        ASSERT_TRUE(bloom->compileFragmentShader(shaderSource("bloom.frag"))) << bloom->log;
        ASSERT_TRUE(bloom->link()) << bloom->log;
        shaders.addShader("bloom", std::move(bloom));
        fbos.addFBO("scene", std::make_unique<FrameBufferObject>(64, 64, true, false));
        fbos.addFBO("glow", std::make_unique<FrameBufferObject>(32, 32, false, false));
        // An incomplete framebuffer makes the effect refuse to draw, so it is caught here instead
        // of showing up later as a missing glow.
        ASSERT_TRUE(fbos.getFBO("scene")->complete);
        ASSERT_TRUE(fbos.getFBO("glow")->complete);
        CurrentPools::shaders = &shaders;
        CurrentPools::fbos = &fbos;

        // This name appears in the effect's messages, while the "bloom" set on the next line is
        // the shader's name in the pool.
        params.setName("bloom");
        params.set("bloom_shader", "bloom");
        effect.params = &params;
        effect.init();
    }

    // Calls a method directly with a group like one from the timeline; p1 is the time and the
    // arguments start at p2. An empty p3 is left out, so methods with one argument get no extra
    // entry.
    void call(const std::string& method, const std::string& p2, const std::string& p3 = "") {
        ParameterGroup group;
        group.set("object", "bloom");
        group.set("method", method);
        group.set("p1", "00:00:000");
        group.set("p2", p2);
        if (!p3.empty())
            group.set("p3", p3);
        effect.callMethod(method, &group);
    }

    // A white square from -0.25 to 0.25 (pixels 24 to 39) into the scene target.
    void drawSquareIntoScene() {
        FrameBufferObject* scene = fbos.getFBO("scene");
        scene->bind();
        glClearColor(0.0f, 0.0f, 0.0f, 0.0f);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        // With identity matrices the square is given in the range -1 to 1: over 64 pixels, -0.25
        // falls at 24 and 0.25 at 40. Texture and depth test are switched off so that state left
        // by an earlier draw cannot tint or hide it.
        glMatrixMode(GL_PROJECTION);
        glLoadIdentity();
        glMatrixMode(GL_MODELVIEW);
        glLoadIdentity();
        glDisable(GL_TEXTURE_2D);
        glDisable(GL_DEPTH_TEST);
        glColor4f(1.0f, 1.0f, 1.0f, 1.0f);
        glRectf(-0.25f, -0.25f, 0.25f, 0.25f);
        scene->unbind();
    }

    // The window cleared to black, then the bloomed frame: the grey of a pixel just outside the
    // square's right edge, one well inside, and one far away.
    struct Frame {
        int edge, inside, far;
    };
    // Needs setBuffers first, and no framebuffer bound, since both the clear and the reads go to
    // the current target. The square spans pixels 24 to 39, so x = 42 is the third pixel outside
    // it, near enough for the glow to reach, while (4, 4) must stay black.
    Frame bloomFrame() {
        drawSquareIntoScene();
        glClearColor(0.0f, 0.0f, 0.0f, 0.0f);
        glClear(GL_COLOR_BUFFER_BIT);
        effect.draw(1000);
        EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
        return {red(42, 32), red(32, 32), red(4, 4)};
    }
    // One channel is enough because the square, the background and the glow are grey. It reads
    // from whatever is bound, so it also serves for a bound framebuffer.
    static int red(int x, int y) {
        uint8_t rgba[4];
        GLTestWindow::readPixel(x, y, rgba);
        return rgba[0];
    }

    // The effect is declared last and so destroyed first, while the pools and parameters it points
    // to still exist.
    DataShaderPool shaders;
    DataFBOPool fbos;
    ParameterGroup params;
    BloomEffect effect;
};

// Takes the plain scene as the baseline and then the bloomed one, so the difference at the edge
// pixel is the glow alone. The margin of 40 grey levels keeps rounding from passing for a glow.
TEST_F(BloomGLTest, BrightSquareIsBrighterAroundItsEdgeThanWithoutBloom) {
    // Without bloom: the scene drawn as it is.
    drawSquareIntoScene();
    glClearColor(0.0f, 0.0f, 0.0f, 0.0f);
    glClear(GL_COLOR_BUFFER_BIT);
    fbos.getFBO("scene")->drawTexture(1.0f);
    const int plainEdge = red(42, 32);
    EXPECT_EQ(red(32, 32), 255);

    call("setBuffers", "scene", "glow");
    CoutCapture log;
    const Frame bloomed = bloomFrame();
    EXPECT_EQ(bloomed.inside, 255);
    EXPECT_GT(bloomed.edge, plainEdge + 40);
    EXPECT_EQ(bloomed.far, 0);
    // The uniforms exist in the shader and are set without complaint.
    EXPECT_EQ(log.text(), "");
    // The effect must hand back the context as it found it: no framebuffer still bound, and no
    // blending, colour material or shader left on for what is drawn next.
    EXPECT_EQ(FBOBindStack::depth(), 0);
    EXPECT_FALSE(glIsEnabled(GL_BLEND));
    EXPECT_FALSE(glIsEnabled(GL_COLOR_MATERIAL));
    GLint program = -1;
    glGetIntegerv(GL_CURRENT_PROGRAM, &program);
    EXPECT_EQ(program, 0);

    // The source is empty after the frame.
    FrameBufferObject* scene = fbos.getFBO("scene");
    scene->bind();
    EXPECT_EQ(red(32, 32), 0);
    scene->unbind();
}

// Each setting is tried alone, so brightness goes back to 0.0 before contrast changes. The edge
// pixel serves as the gauge: once the source falls below the threshold the glow there goes away.
TEST_F(BloomGLTest, BrightnessAndContrastTakeEffectOnTheNextFrame) {
    call("setBuffers", "scene", "glow");
    const int normal = bloomFrame().edge;
    call("setBrightness", "-1.0");
    EXPECT_EQ(effect.brightness, -1.0f);
    EXPECT_LT(bloomFrame().edge, normal - 40);
    call("setBrightness", "0.0");
    call("setContrast", "0.0"); // everything mid grey: below the glow threshold
    EXPECT_LT(bloomFrame().edge, normal - 40);
    effect.reset();
    EXPECT_EQ(effect.contrast, 1.0f);
    EXPECT_EQ(effect.brightness, 0.0f);
    // An exact match is expected because the same scene is drawn with the same settings. It also
    // shows that reset keeps the buffers, since setBuffers is not called again.
    EXPECT_EQ(bloomFrame().edge, normal);
}

// The window starts blue, so a draw that cleared it or painted over it would show. Three draws
// give one message, which keeps a faulty script from filling the log on every frame.
TEST_F(BloomGLTest, DrawBeforeSetBuffersIsReportedOnceAndDrawsNothing) {
    glClearColor(0.0f, 0.0f, 1.0f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT);
    CoutCapture log;
    for (uint32_t time : {0u, 20u, 40u})
        effect.draw(time);
    EXPECT_EQ(log.text(), "BloomEffect 'bloom' : drawn before setBuffers, nothing is drawn\n");
    uint8_t rgba[4];
    GLTestWindow::readPixel(32, 32, rgba);
    EXPECT_EQ(rgba[2], 255);
    EXPECT_EQ(rgba[0], 0);
    EXPECT_EQ(FBOBindStack::depth(), 0);
}

// The cases share one effect. Init and setBuffers run again for each, and each must give its
// message anew, but only once over the two draws.
TEST_F(BloomGLTest, MissingShaderOrFramebufferIsReportedOnceAndDrawsNothing) {
    struct Case {
        const char* shader;
        const char* source;
        const char* bloom;
        const char* log;
    };
    // In the second case the pool writes its own line about the failed lookup before the effect's
    // message, so both are expected in that order.
    const Case cases[] = {
        {"nothing", "scene", "glow",
         "BloomEffect 'bloom' : bloom shader 'nothing' not found, nothing is drawn\n"},
        {"bloom", "scene", "lost",
         "FrameBufferObject::getFBO(lost) cannot find the requested VBO\n"
         "BloomEffect 'bloom' : bloom framebuffer 'lost' is missing or incomplete, nothing is drawn\n"},
        {"bloom", "scene", "scene",
         "BloomEffect 'bloom' : source and bloom framebuffer are the same, nothing is drawn\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.log);
        params.set("bloom_shader", c.shader);
        effect.init();
        drawSquareIntoScene();
        glClearColor(0.0f, 0.0f, 0.0f, 0.0f);
        glClear(GL_COLOR_BUFFER_BIT);
        CoutCapture log;
        call("setBuffers", c.source, c.bloom);
        effect.draw(0);
        effect.draw(20);
        EXPECT_EQ(log.text(), c.log);
        // The square in the scene covers this pixel, so any drawing of the source would turn it
        // white.
        EXPECT_EQ(red(32, 32), 0);
        EXPECT_EQ(FBOBindStack::depth(), 0);
    }
}

// Contrast is first moved to 2.5, so the 1.0 found after init proves that init restores it and
// that it was not simply never changed.
TEST_F(BloomGLTest, SetBuffersTakesThemFromThePoolAndInitForgetsThem) {
    call("setContrast", "2.5");
    call("setBuffers", "scene", "glow");
    EXPECT_TRUE(effect.buffersSet);
    EXPECT_EQ(effect.sourceBuffer, fbos.getFBO("scene"));
    EXPECT_EQ(effect.bloomBuffer, fbos.getFBO("glow"));

    effect.init();
    EXPECT_FALSE(effect.buffersSet);
    EXPECT_EQ(effect.contrast, 1.0f);
    EXPECT_EQ(effect.bloomShader, shaders.getShader("bloom"));
}

} // namespace
