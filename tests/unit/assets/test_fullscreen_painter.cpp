// Opaque full-screen layers: a picture with another added on top, into the window or a framebuffer
// with or without depth buffer, which draws into the framebuffer's colour without its depth buffer
// and leaves it bound as it was.
#include <GL/glew.h>
#include <gtest/gtest.h>

#include <array>
#include <memory>

#include "assets/FullscreenPainter.h"
#include "assets/Texture.h"
#include "support/GpuTestSupport.h"

namespace {

// A framebuffer filled with one colour, as a picture to draw.
std::unique_ptr<FrameBufferObject> filled(int size, float r, float g, float b) {
    auto picture = std::make_unique<FrameBufferObject>(size, size, false, false);
    picture->bind();
    glClearColor(r, g, b, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT);
    picture->unbind();
    return picture;
}

std::array<int, 3> pixel(int x, int y) {
    std::array<uint8_t, 3> rgb{};
    glReadPixels(x, y, 1, 1, GL_RGB, GL_UNSIGNED_BYTE, rgb.data());
    return {rgb[0], rgb[1], rgb[2]};
}

bool near(const std::array<int, 3>& got, const std::array<int, 3>& expected) {
    for (int i = 0; i < 3; ++i)
        if (got[i] < expected[i] - 2 || got[i] > expected[i] + 2)
            return false;
    return true;
}

class FullscreenPainterGL : public GLTest {};

TEST_F(FullscreenPainterGL, DrawsThePictureWithTheAddedOneIntoWhateverIsBoundAndLeavesItBound) {
    auto base = filled(8, 0.25f, 0.5f, 0.0f);
    auto added = filled(4, 0.5f, 0.75f, 0.25f);
    enum Target { Window, WithDepth, WithoutDepth };
    for (const Target kind : {Window, WithDepth, WithoutDepth}) {
        std::unique_ptr<FrameBufferObject> target;
        if (kind != Window) {
            target = std::make_unique<FrameBufferObject>(16, 16, kind == WithDepth, false);
            target->bind();
        }
        const GLuint expectedBinding = target ? target->framebuffer : windowFramebuffer;
        glClearColor(0, 0, 1, 1);
        glClearDepth(0.0); // nothing passes a depth test now: a layer must not take one
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        glClearDepth(1.0);
        glEnable(GL_DEPTH_TEST);
        glEnable(GL_BLEND);
        glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);

        FullscreenPainter painter;
        painter.draw(*base->colorTexture);
        // In the window, a point inside the letterbox viewport (from y = 14).
        const int x = 5, y = kind == Window ? 30 : 5;
        EXPECT_TRUE(near(pixel(x, y), {64, 128, 0})) << kind; // replaced, not blended
        painter.drawWithAdded(*base->colorTexture, true, *added->colorTexture, 0, 0, 1, 1);
        EXPECT_TRUE(near(pixel(x, y), {191, 255, 64})) << kind; // the sum, clamped

        GLint bound = -1;
        glGetIntegerv(GL_FRAMEBUFFER_BINDING_EXT, &bound);
        EXPECT_EQ(static_cast<GLuint>(bound), expectedBinding) << kind;
        EXPECT_TRUE(glIsEnabled(GL_DEPTH_TEST)) << kind;
        EXPECT_TRUE(glIsEnabled(GL_BLEND)) << kind;
        glDisable(GL_DEPTH_TEST);
        glDisable(GL_BLEND);
        painter.release();
        if (target)
            target->unbind();
    }
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

// The added picture is read from (u0, v0) to (u1, v1): here only its left half shows, stretched.
TEST_F(FullscreenPainterGL, TheAddedPictureIsReadFromTheGivenCorners) {
    auto base = filled(8, 0.0f, 0.0f, 0.0f);
    FrameBufferObject added(8, 8, false, false);
    added.bind();
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    glEnable(GL_SCISSOR_TEST);
    glScissor(0, 0, 4, 8);
    glClearColor(1, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    glDisable(GL_SCISSOR_TEST);
    added.unbind();

    FrameBufferObject target(16, 16, true, false);
    target.bind();
    FullscreenPainter painter;
    painter.drawWithAdded(*base->colorTexture, true, *added.colorTexture, 0.0f, 0.0f, 0.25f, 1.0f);
    EXPECT_TRUE(near(pixel(14, 8), {255, 0, 0}));
    painter.drawWithAdded(*base->colorTexture, true, *added.colorTexture, 0.75f, 0.0f, 1.0f, 1.0f);
    EXPECT_TRUE(near(pixel(1, 8), {0, 0, 0}));
    painter.release();
    target.unbind();
}

} // namespace
