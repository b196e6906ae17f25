/*
 * Checks how a fade turns script arguments and a draw time into a colour, first on the object's
 * fields and then on pixels read back from a test window. fadeGroup() builds the argument set for
 * callMethod(); draw(time) then works out progress and colour, which lie open as fields. Except
 * for the corner test, the GL tests go through drawAt(), which clears to white, draws, records
 * lastDrawTime and reads one pixel, so black blended over it shows as a value below 255.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>
#include <typeinfo>

#include "app/ProgramState.h"
#include "effects/FadeEffect.h"
#include "runtime/CurrentPools.h"
#include "script/ParameterGroup.h"
#include "show/VRLShowcore.h"
#include "support/GLWindow.h"

namespace {

// Packs one fade the way callMethod() takes it: p1 and p2 are the times, p3 to p6 the start colour
// and p7 to p10 the end colour, in the order red, green, blue, alpha. std::to_string writes six
// decimals, so 0.125 travels as "0.125000" and loses nothing.
ParameterGroup fadeGroup(const std::string& from, const std::string& to, const float start[4],
                         const float end[4]) {
    ParameterGroup group;
    group.set("object", "fader");
    group.set("method", "fade");
    group.set("p1", from);
    group.set("p2", to);
    for (int i = 0; i < 4; ++i) {
        group.set("p" + std::to_string(3 + i), std::to_string(start[i]));
        group.set("p" + std::to_string(7 + i), std::to_string(end[i]));
    }
    return group;
}

// Both blacks share their red, green and blue, so a fade between them changes alpha alone and
// darkens what lies beneath.
const float transparentBlack[4] = {0.0f, 0.0f, 0.0f, 0.0f};
const float opaqueBlack[4] = {0.0f, 0.0f, 0.0f, 1.0f};

// The colour state without a window.
class FadeEffectTest : public ::testing::Test {
protected:
    void TearDown() override { resetProgramState(); }
};

// The unknown name comes first and with a complete argument set, so it is the name that makes the
// effect ignore it; progress stays at 1.0, the value of a finished fade.
TEST_F(FadeEffectTest, FadeTakesItsArgumentsAndOtherMethodsAreIgnored) {
    FadeEffect fade;
    const float from[4] = {0.25f, 0.5f, 0.75f, 1.0f};
    const float to[4] = {1.0f, 0.0f, 0.5f, 0.125f};
    ParameterGroup group = fadeGroup("00:20:000", "01:22:500", from, to);
    fade.callMethod("fadeUp", &group);
    EXPECT_EQ(fade.progress, 1.0);
    fade.callMethod("fade", &group);
    EXPECT_EQ(fade.progress, 0.0);
    // 00:20:000 is 20 s, and 01:22:500 is 60000 + 22000 + 500 = 82500 ms.
    EXPECT_EQ(fade.fadeStart->totalMilliseconds, 20000);
    EXPECT_EQ(fade.fadeEnd->totalMilliseconds, 82500);
    for (int i = 0; i < 4; ++i) {
        EXPECT_FLOAT_EQ(fade.fromColour[i], from[i]);
        EXPECT_FLOAT_EQ(fade.toColour[i], to[i]);
    }
    fade.init();
    EXPECT_EQ(fade.progress, 1.0);
}

// The flash replaces the scripted fade: it starts at lastDrawTime, 95250, ends 500 ms later at
// 95750, and runs from 0.75 to 0 in all four channels. lastDrawTime is set by hand because nothing
// has been drawn.
TEST_F(FadeEffectTest, MusicEventFlashesFromTheLastDrawTime) {
    FadeEffect fade;
    ParameterGroup group = fadeGroup("00:20:000", "00:22:000", transparentBlack, opaqueBlack);
    fade.callMethod("fade", &group);
    fade.lastDrawTime = 95250;
    fade.musicEvent();
    EXPECT_EQ(fade.progress, 0.0);
    EXPECT_EQ(fade.fadeStart->totalMilliseconds, 95250);
    EXPECT_EQ(fade.fadeEnd->totalMilliseconds, 95750);
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(fade.fromColour[i], 0.75f);
        EXPECT_EQ(fade.toColour[i], 0.0f);
    }
}

class FadeEffectGLTest : public ::testing::Test {
protected:
    void SetUp() override {
        // GoogleTest still runs TearDown() after a skip, so close() is also reached when open()
        // has failed.
        if (!window.open())
            GTEST_SKIP() << "no OpenGL context: " << window.error;
        fade.init();
    }
    void TearDown() override {
        window.close();
        resetProgramState();
    }

    // Clears to white, draws the effect at the time and reads the centre pixel.
    void drawAt(uint32_t time, uint8_t rgba[4]) {
        glClearColor(1.0f, 1.0f, 1.0f, 1.0f);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        fade.draw(time);
        fade.lastDrawTime = time;
        GLTestWindow::readPixel(32, 32, rgba);
        ASSERT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
    }

    GLTestWindow window;
    FadeEffect fade;
};

TEST_F(FadeEffectGLTest, FadeToBlackIsHalfWayAtTheMiddleAndBlackFromTheEndOn) {
    ParameterGroup group = fadeGroup("00:20:000", "00:22:000", transparentBlack, opaqueBlack);
    fade.callMethod("fade", &group);

    struct Sample {
        uint32_t time;
        int grey; // expected red, green and blue over the white clear colour
    };
    // The fade spans 2000 ms, so 21000 gives progress 0.5 and alpha 0.5, and white becomes 255 *
    // 0.5, about 128. At 19000 progress is -0.5 and the negative alpha counts as 0. At 60000
    // progress is held at 1.0 and the black stays.
    const Sample samples[] = {{19000, 255}, {20000, 255}, {21000, 128}, {22000, 0}, {60000, 0}};
    for (const Sample& sample : samples) {
        SCOPED_TRACE("time " + std::to_string(sample.time));
        uint8_t pixel[4];
        drawAt(sample.time, pixel);
        for (int c = 0; c < 3; ++c)
            EXPECT_NEAR(pixel[c], sample.grey, 2);
    }
    EXPECT_EQ(fade.progress, 1.0);
}

TEST_F(FadeEffectGLTest, FreshInstanceChangesNothing) {
    uint8_t pixel[4];
    drawAt(5000, pixel);
    EXPECT_EQ(pixel[0], 255);
    EXPECT_EQ(pixel[1], 255);
    EXPECT_EQ(pixel[2], 255);
}

TEST_F(FadeEffectGLTest, CornersAreCoveredAndMatricesAreRestored) {
    const float red[4] = {1.0f, 0.0f, 0.0f, 1.0f};
    // Red to red keeps the colour the same at any progress, so draw(500), half way through, must
    // give pure red. drawAt() would clear to white, which also has a red of 255; against blue, an
    // uncovered corner shows.
    ParameterGroup group = fadeGroup("00:00:000", "00:01:000", red, red);
    fade.callMethod("fade", &group);
    // A frustum and a moved modelview, as the frame sets them before effects draw.
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glFrustum(-1, 1, -1, 1, 1, 100);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glTranslatef(3.0f, 0.0f, -10.0f);
    GLfloat projectionBefore[16], modelviewBefore[16];
    glGetFloatv(GL_PROJECTION_MATRIX, projectionBefore);
    glGetFloatv(GL_MODELVIEW_MATRIX, modelviewBefore);

    glClearColor(0.0f, 0.0f, 1.0f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT);
    fade.draw(500);
    const int corners[4][2] = {{0, 0}, {63, 0}, {0, 63}, {63, 63}};
    for (const auto& corner : corners) {
        uint8_t pixel[4];
        GLTestWindow::readPixel(corner[0], corner[1], pixel);
        EXPECT_EQ(pixel[0], 255);
        EXPECT_EQ(pixel[2], 0);
    }

    GLfloat projectionAfter[16], modelviewAfter[16];
    glGetFloatv(GL_PROJECTION_MATRIX, projectionAfter);
    glGetFloatv(GL_MODELVIEW_MATRIX, modelviewAfter);
    GLint mode = 0;
    glGetIntegerv(GL_MATRIX_MODE, &mode);
    // The caller's matrices have to come back value for value, with the modelview stack selected,
    // or whatever draws next would be misplaced.
    EXPECT_EQ(mode, GL_MODELVIEW);
    for (int i = 0; i < 16; ++i) {
        EXPECT_EQ(projectionAfter[i], projectionBefore[i]);
        EXPECT_EQ(modelviewAfter[i], modelviewBefore[i]);
    }
    EXPECT_FALSE(glIsEnabled(GL_BLEND));
}

TEST_F(FadeEffectGLTest, FadeStartingLaterExtrapolatesAndIsClampedByGL) {
    // From half-transparent red to opaque red between 10 s and 12 s; at 8 s progress is -1,
    // so alpha is 0.5 - (1 - 0.5) = 0 and the picture is untouched.
    const float halfRed[4] = {1.0f, 0.0f, 0.0f, 0.5f};
    const float red[4] = {1.0f, 0.0f, 0.0f, 1.0f};
    ParameterGroup group = fadeGroup("00:10:000", "00:12:000", halfRed, red);
    fade.callMethod("fade", &group);
    uint8_t pixel[4];
    drawAt(8000, pixel);
    EXPECT_DOUBLE_EQ(fade.progress, -1.0);
    EXPECT_FLOAT_EQ(fade.colour[3], 0.0f);
    EXPECT_NEAR(pixel[1], 255, 1);
    drawAt(6000, pixel); // alpha -0.5, clamped to 0
    EXPECT_FLOAT_EQ(fade.colour[3], -0.5f);
    EXPECT_NEAR(pixel[1], 255, 1);
    drawAt(11000, pixel); // alpha 0.75 of red over white
    EXPECT_NEAR(pixel[0], 255, 1);
    // Green is 255 * (1 - 0.75), about 64, as the red quad adds none.
    EXPECT_NEAR(pixel[1], 64, 2);
}

// Start and end are both 5000 ms, so the span to divide by is zero. Progress has to be 0 before
// that moment and 1 from it on, with nothing in between.
TEST_F(FadeEffectGLTest, ZeroLengthFadeHoldsItsStartColourThenJumpsToItsEnd) {
    ParameterGroup group = fadeGroup("00:05:000", "00:05:000", transparentBlack, opaqueBlack);
    fade.callMethod("fade", &group);
    uint8_t pixel[4];
    drawAt(4000, pixel);
    EXPECT_EQ(pixel[0], 255);
    EXPECT_EQ(fade.progress, 0.0);
    drawAt(5000, pixel);
    EXPECT_EQ(pixel[0], 0);
    EXPECT_EQ(fade.progress, 1.0);
}

TEST_F(FadeEffectGLTest, SecondFadeRestartsFromItsOwnStartColour) {
    ParameterGroup first = fadeGroup("00:00:000", "00:02:000", transparentBlack, opaqueBlack);
    fade.callMethod("fade", &first);
    uint8_t pixel[4];
    drawAt(1000, pixel);
    EXPECT_NEAR(pixel[0], 128, 2);
    const float white[4] = {1.0f, 1.0f, 1.0f, 1.0f};
    const float red[4] = {1.0f, 0.0f, 0.0f, 1.0f};
    // The second fade begins at the very time already drawn, so its progress is 0 there and its
    // start colour must replace the first fade's grey at once.
    ParameterGroup second = fadeGroup("00:01:000", "00:03:000", white, red);
    fade.callMethod("fade", &second);
    drawAt(1000, pixel); // jumps to white, away from the half black of the first fade
    EXPECT_EQ(pixel[1], 255);
    drawAt(3000, pixel);
    EXPECT_EQ(pixel[0], 255);
    EXPECT_EQ(pixel[1], 0);
}

} // namespace

// An invisible fade skips its quad and an opaque one its blending: what the next effect finds
// must not depend on that.
TEST_F(FadeEffectGLTest, StateLeftBehindIsTheSameWhateverTheAlpha) {
    struct Snapshot {
        GLboolean blend, depth, lighting, texture, colourMaterial;
        float colour[4];
    };
    auto drawAndRead = [this](float alpha) {
        const float colour[4] = {0.2f, 0.4f, 0.6f, alpha};
        ParameterGroup group = fadeGroup("00:00:000", "00:00:001", colour, colour);
        fade.callMethod("fade", &group);
        // The same state is set before each run, so a switch that is settled on one path through
        // draw() but not on another shows up as a difference.
        glEnable(GL_BLEND);
        glEnable(GL_DEPTH_TEST);
        glEnable(GL_LIGHTING);
        glEnable(GL_TEXTURE_2D);
        glColor4f(1.0f, 1.0f, 1.0f, 1.0f);
        uint8_t pixel[4];
        drawAt(1000, pixel);
        Snapshot s{};
        s.blend = glIsEnabled(GL_BLEND);
        s.depth = glIsEnabled(GL_DEPTH_TEST);
        s.lighting = glIsEnabled(GL_LIGHTING);
        s.texture = glIsEnabled(GL_TEXTURE_2D);
        s.colourMaterial = glIsEnabled(GL_COLOR_MATERIAL);
        glGetFloatv(GL_CURRENT_COLOR, s.colour);
        return std::make_pair(s, int(pixel[0]));
    };
    // Alpha 0.5 needs both the quad and the blending, so this run is the reference for the two
    // shortcuts.
    const auto [half, halfRed] = drawAndRead(0.5f);
    EXPECT_NEAR(halfRed, 153, 2); // 0.5 * 0.2 + 0.5 * 1.0, over the white clear
    for (float alpha : {0.0f, 1.0f}) {
        SCOPED_TRACE("alpha " + std::to_string(alpha));
        const auto [s, red] = drawAndRead(alpha);
        // At alpha 0 the white stays; at alpha 1 the pixel is the fade's own red, 0.2 * 255 = 51.
        EXPECT_EQ(red, alpha == 0.0f ? 255 : 51);
        EXPECT_EQ(s.blend, half.blend);
        EXPECT_EQ(s.depth, half.depth);
        EXPECT_EQ(s.lighting, half.lighting);
        EXPECT_EQ(s.texture, half.texture);
        EXPECT_EQ(s.colourMaterial, half.colourMaterial);
        for (int c = 0; c < 3; ++c)
            EXPECT_FLOAT_EQ(s.colour[c], half.colour[c]);
        // Alpha differs between the runs by design, so it is checked against its own input and not
        // against the reference.
        EXPECT_FLOAT_EQ(s.colour[3], alpha);
    }
}
