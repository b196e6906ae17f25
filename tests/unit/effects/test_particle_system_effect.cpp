/*
 * Drives a particle effect in a real GL window and judges it by its fields, its console output,
 * its GL state and the pixels it leaves. The fixture fills its own texture, shader and framebuffer
 * pools, points the global pools at them and then runs init, which looks its resources up there.
 * The tests advance the effect frame by frame, where the gap between the given time and
 * lastDrawTime moves the particle clock. Some tests set that clock directly to reach a moment when
 * sparks are visible.
 */
#include <GL/glew.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <string>
#include <typeinfo>
#include <vector>

#include "assets/DataFBOPool.h"
#include "assets/DataShaderPool.h"
#include "assets/DataTexturePool.h"
#include "assets/GLBuffer.h"
#include "assets/ParticleBuffers.h"
#include "assets/PolygonMesh.h"
#include "assets/Random.h"
#include "assets/Shader.h"
#include "assets/Texture.h"
#include "assets/VBO.h"
#include "assets/VBODynamic.h"
#include "base/TextUtils.h"
#include "effects/ParticleSystemEffect.h"
#include "support/GpuTestSupport.h"

namespace {

// Uses EXPECT because the ASSERT macros need a function returning void. After a failed compile or
// link the shader is still returned, and the failure carries its log.
std::unique_ptr<Shader> spriteShader() {
    const std::string folder = std::string(SHOWCORE_SOURCE_DIR) + "/resources/shaders/";
    auto shader = std::make_unique<Shader>();
    EXPECT_TRUE(shader->compileVertexShader(bytesToString(readAll(folder + "particlesprite.vert"))))
        << shader->log;
    EXPECT_TRUE(shader->compileFragmentShader(bytesToString(readAll(folder + "particlesprite.frag"))))
        << shader->log;
    EXPECT_TRUE(shader->link()) << shader->log;
    return shader;
}

// The demo's sprite shader with a plain white sprite, in a 64 x 64 window under the show's
// letterbox and frustum.
class ParticleSystemGLTest : public GLTest {
protected:
    void SetUp() override {
        GLTest::SetUp();
        // A skip in the base SetUp returns from that function alone, so it has to be checked here
        // before any GL work.
        if (IsSkipped())
            return;
        writeImage(dir, "white.png", 4, 4, 4, std::vector<uint8_t>(4 * 4 * 4, 255));
        textures.addTexture("spark", loadTexture(dir.file("white.png"), GL_TEXTURE_2D, false));
        shaders.addShader("sprites", spriteShader());
        fbos.addFBO("offscreen", std::make_unique<FrameBufferObject>(16, 16, false, false));
        // The pools must be in place before init.
        CurrentPools::textures = &textures;
        CurrentPools::shaders = &shaders;
        CurrentPools::fbos = &fbos;
        params.setName("sparks");
        params.set("particlespriteshader", "sprites");
        params.set("texture", "spark");
        effect.params = &params;
        CoutCapture log;
        effect.init();
        initLog = log.text();
        Screen::applyViewport();
        glClearColor(0.0f, 0.0f, 0.0f, 0.0f);
    }

    // One frame on a cleared window, as the action pool runs it.
    void frame(uint32_t time) {
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        glMatrixMode(GL_MODELVIEW);
        glLoadIdentity();
        // Switched on before each draw, so finding it off afterwards shows that the effect did it.
        glEnable(GL_DEPTH_TEST);
        effect.draw(time);
        // Set after the draw, because draw measures its step from the previous value; set earlier,
        // the step would be 0.
        effect.lastDrawTime = time;
    }

    // The summed brightness of the letterboxed picture.
    static long brightness() {
        std::vector<uint8_t> rgba(64 * 64 * 4);
        glReadPixels(0, 0, 64, 64, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
        long sum = 0;
        // Steps over whole pixels and leaves alpha out, so a black picture sums to 0 whatever its
        // alpha.
        for (size_t i = 0; i < rgba.size(); i += 4)
            sum += rgba[i] + rgba[i + 1] + rgba[i + 2];
        return sum;
    }

    // Members are destroyed in reverse order, so the effect goes before the parameters and pools
    // it points to.
    TempDir dir{"particles"};
    DataTexturePool textures;
    DataShaderPool shaders;
    DataFBOPool fbos;
    ParameterGroup params;
    ParticleSystemEffect effect;
    std::string initLog;
};

TEST_F(ParticleSystemGLTest, InitFillsAHundredParticlesAndResetsTheClock) {
    EXPECT_EQ(initLog.substr(0, 12), "Index = 100\n");
    EXPECT_EQ(effect.spriteShader, shaders.getShader("sprites"));
    EXPECT_EQ(effect.spriteTexture, textures.getTexture("spark"));
    ASSERT_TRUE(effect.particles);
    const ParticleBuffers& particles = *effect.particles; // until the second init
    EXPECT_NE(particles.vertexBuffer, 0u);
    for (int i = 0; i < ParticleBuffers::particleCount; ++i) {
        EXPECT_LE(std::abs(particles.positions[3 * i]), 0.005f);
        EXPECT_GE(particles.startTimes[i], 0.0f);
        EXPECT_LE(particles.startTimes[i], 100.0f);
    }

    // Two frames move the clock off 0, so the 0 after the second init shows a real restart.
    frame(20);
    frame(40);
    EXPECT_GT(effect.particleTime, 0.0f);
    // The names are copied now because the particles reference is no longer valid after the next
    // init.
    const std::vector<uint32_t> oldBuffers = {particles.vertexBuffer, particles.colorBuffer,
                                              particles.velocityBuffer, particles.startBuffer};
    CoutCapture log;
    effect.init();
    EXPECT_EQ(effect.particleTime, 0.0f);
    EXPECT_EQ(log.text().substr(0, 12), "Index = 100\n");
    ASSERT_TRUE(effect.particles);
    EXPECT_NE(effect.particles->vertexBuffer, 0u);
    // The first particles' buffers are gone (or handed out again to the new ones).
    const std::vector<uint32_t> newBuffers = {effect.particles->vertexBuffer, effect.particles->colorBuffer,
                                              effect.particles->velocityBuffer,
                                              effect.particles->startBuffer};
    // GL may hand a freed name out again, so a name that is still a buffer counts as a leak only
    // if the new particles don't own it.
    for (uint32_t name : oldBuffers) {
        const bool reused = std::find(newBuffers.begin(), newBuffers.end(), name) != newBuffers.end();
        EXPECT_TRUE(reused || !glIsBuffer(name)) << "buffer " << name << " outlived its particles";
    }
}

TEST_F(ParticleSystemGLTest, TheClockRunsInHundredthsOfASecondAndALongGapCountsAsSixteenMilliseconds) {
    struct Step {
        const char* name;
        uint32_t previous, now;
        float advance;
    };
    // A gap of exactly 1000 ms still counts in full: 1000 / 100 = 10. In the wrapped case 32-bit
    // unsigned subtraction gives 10 - 4294967290 = 16 ms, the same 0.16 that a long gap gets.
    const Step steps[] = {
        {"ordinary frame", 1000, 1016, 0.16f},
        {"exactly one second", 1000, 2000, 10.0f},
        {"pause of more than a second", 1000, 2500, 0.16f},
        {"first frame after a late start", 0, 30000, 0.16f},
        {"clock wrapped around", 4294967290u, 10, 0.16f},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.name);
        effect.reset();
        // Set after reset, so the step starts from this value whatever reset does to it.
        effect.lastDrawTime = step.previous;
        frame(step.now);
        EXPECT_FLOAT_EQ(effect.particleTime, step.advance);
    }

    // Ten seconds at a steady 16 ms per frame.
    effect.reset();
    effect.lastDrawTime = 0;
    // 625 frames of 0.16 add up to 100; the tolerance below absorbs the float rounding of that
    // many additions.
    for (uint32_t t = 16; t <= 10000; t += 16)
        frame(t);
    EXPECT_NEAR(effect.particleTime, 100.0f, 0.05f);
}

TEST_F(ParticleSystemGLTest, SparksAppearOnlyAfterTheirStartTimesAndStayInTheMiddle) {
    // The first frame (a late start counts as one ordinary frame) shows time 0: no particle has
    // started yet.
    frame(1500);
    EXPECT_EQ(brightness(), 0);
    EXPECT_FALSE(glIsEnabled(GL_DEPTH_TEST));
    GLfloat modelview[16];
    // Element 14 is the z translation of a column-major matrix. The shift stays on the matrix
    // after draw, so frame loads the identity each time to keep it from adding up.
    glGetFloatv(GL_MODELVIEW_MATRIX, modelview);
    EXPECT_FLOAT_EQ(modelview[14], -10.0f);
    EXPECT_FALSE(glIsEnabled(GL_BLEND));
    GLint program = -1;
    glGetIntegerv(GL_CURRENT_PROGRAM, &program);
    EXPECT_EQ(program, 0);

    // Five seconds later (particle time 50) about half of them are flying, around the middle.
    effect.particleTime = 50.0f;
    frame(1516);
    std::vector<uint8_t> rgba(64 * 64 * 4);
    glReadPixels(0, 0, 64, 64, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
    double total = 0.0, sumX = 0.0, sumY = 0.0;
    for (int y = 0; y < 64; ++y) {
        for (int x = 0; x < 64; ++x) {
            const uint8_t* p = &rgba[4 * (static_cast<size_t>(y) * 64 + x)];
            const double level = p[0] + p[1] + p[2];
            total += level;
            sumX += level * x;
            sumY += level * y;
        }
    }
    // Stops here if the picture is nearly black, since the centre below is divided by this total.
    ASSERT_GT(total, 1000.0);
    // The brightness-weighted mean position; 31.5 is the middle of pixels 0 to 63.
    EXPECT_NEAR(sumX / total, 31.5, 8.0);
    EXPECT_NEAR(sumY / total, 31.5, 8.0);
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

TEST_F(ParticleSystemGLTest, MissingShaderOrTextureIsReportedOnceAndNothingIsDrawn) {
    struct Case {
        const char* shader;
        const char* texture;
        const char* log;
    };
    const Case cases[] = {
        {"lost", "spark",
         "ParticleSystemEffect 'sparks' : missing particlespriteshader 'lost'; nothing is drawn\n"},
        {"sprites", "gone", "ParticleSystemEffect 'sparks' : missing texture 'gone'; nothing is drawn\n"},
        {"", "",
         "ParticleSystemEffect 'sparks' : missing particlespriteshader '', texture ''; nothing is drawn\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.log);
        params.set("particlespriteshader", c.shader);
        params.set("texture", c.texture);
        CoutCapture log;
        effect.init();
        // At this time sparks would be visible, so a black picture comes from the missing resource
        // and not from an early clock.
        effect.particleTime = 50.0f;
        frame(16);
        frame(32);
        const std::string text = log.text();
        // Compares everything from the first message to the end of the output, so a repeat in the
        // second frame would fail. Init's earlier lines are cut off.
        EXPECT_EQ(text.substr(text.find("ParticleSystemEffect")), c.log);
        EXPECT_EQ(brightness(), 0);
        EXPECT_GT(effect.particleTime, 50.0f); // its clock still runs
    }
}

TEST_F(ParticleSystemGLTest, HasNoMethods) {
    for (const char* method : {"setRenderTarget", "reset", "start", ""}) {
        SCOPED_TRACE(method);
        ParameterGroup group;
        group.set("object", "sparks");
        group.set("method", method);
        // This framebuffer exists in the pool, so a null render target can't be blamed on a failed
        // lookup.
        group.set("p2", "offscreen");
        // A value other than 0, so that a call which reset the clock would show.
        effect.particleTime = 3.0f;
        CoutCapture log;
        effect.callMethod(method, &group);
        EXPECT_EQ(effect.renderTarget, nullptr);
        EXPECT_EQ(effect.particleTime, 3.0f);
        EXPECT_EQ(log.text(), "");
    }
}

} // namespace
