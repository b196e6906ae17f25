// The canvas a tool paints on: rectangles and text land on the right pixels and are cut at its
// edges, and drawn over the window each canvas pixel becomes a square of window pixels, only where
// shown, blended, with the GL state left as it was.
#include <GL/glew.h>
#include <gtest/gtest.h>

#include <array>

#include "assets/BitmapFont.h"
#include "assets/PixelCanvas.h"
#include "support/GpuTestSupport.h"

namespace {

TEST(PixelCanvas, PaintsTextAndRectanglesCutAtTheEdges) {
    PixelCanvas canvas;
    canvas.reset(20, 10);
    canvas.fill(-5, -5, 3, 2, {1.0f, 0.0f, 0.0f, 1.0f});
    canvas.fill(18, 8, 40, 40, {0.0f, 0.0f, 0.0f, 0.5f});
    // Half of the "L" hangs off the bottom; a text past the right edge paints nothing there.
    canvas.text(5, 4, "L", {0.0f, 1.0f, 0.0f, 1.0f});
    canvas.text(19, 0, "WWW", {1.0f, 1.0f, 1.0f, 1.0f});

    EXPECT_EQ(canvas.pixel(0, 0), 0xff0000ffu);
    EXPECT_EQ(canvas.pixel(2, 1), 0xff0000ffu);
    EXPECT_EQ(canvas.pixel(3, 1), 0u);
    EXPECT_EQ(canvas.pixel(19, 9), 0x00000080u);
    EXPECT_EQ(canvas.pixel(17, 9), 0u);
    int lit = 0;
    for (int y = 4; y < 10; ++y)
        for (int x = 5; x < 10; ++x) {
            const bool green = canvas.pixel(x, y) == 0x00ff00ffu;
            EXPECT_EQ(green, BitmapFont::lit('L', x - 5, y - 4)) << x << "," << y;
            lit += green;
        }
    EXPECT_EQ(lit, 6); // the stem's six rows; the foot lies below the canvas
    EXPECT_EQ(canvas.pixel(19, 0), BitmapFont::lit('W', 0, 0) ? 0xffffffffu : 0u);
    EXPECT_EQ(canvas.pixel(20, 0), 0u);
    EXPECT_EQ(canvas.pixel(-1, 0), 0u);

    canvas.show(-3, 5, 4, 30);
    canvas.show(5, 5, 5, 9); // empty
    EXPECT_EQ(canvas.shownRectangles(), 1u);
    canvas.reset(4, 4);
    EXPECT_EQ(canvas.shownRectangles(), 0u);
    EXPECT_EQ(canvas.pixel(0, 0), 0u);
}

class PixelCanvasGL : public GLTest {
protected:
    static std::array<int, 3> windowPixel(int x, int yFromTop) {
        std::array<uint8_t, 3> rgb{};
        glReadPixels(x, windowHeight - 1 - yFromTop, 1, 1, GL_RGB, GL_UNSIGNED_BYTE, rgb.data());
        return {rgb[0], rgb[1], rgb[2]};
    }
};

TEST_F(PixelCanvasGL, DrawsTheShownRectanglesScaledAndBlended) {
    glClearColor(1.0f, 0.0f, 0.0f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glEnable(GL_DEPTH_TEST);
    glViewport(3, 4, 20, 10);

    // "R@" on a half-transparent black panel at twice its size; a band painted but not shown.
    PixelCanvas canvas;
    canvas.reset(30, 20);
    canvas.fill(0, 0, 14, 10, {0.0f, 0.0f, 0.0f, 0.5f});
    canvas.text(1, 1, "R@", {1.0f, 1.0f, 1.0f, 1.0f});
    canvas.fill(20, 0, 30, 20, {0.0f, 1.0f, 0.0f, 1.0f});
    canvas.show(0, 0, 14, 10);
    canvas.draw(2, windowWidth, windowHeight);

    const std::array<int, 3> panel = windowPixel(0, 0);
    EXPECT_NEAR(panel[0], 128, 2);
    EXPECT_EQ(panel[1], 0);
    int wrong = 0;
    for (int i = 0; i < 2; ++i)
        for (int y = 0; y < BitmapFont::glyphHeight * 2; ++y)
            for (int x = 0; x < BitmapFont::glyphWidth * 2; ++x) {
                const bool lit = BitmapFont::lit("R@"[i], x / 2, y / 2);
                const std::array<int, 3> p = windowPixel(2 + i * BitmapFont::advance * 2 + x, 2 + y);
                wrong += lit ? p != std::array<int, 3>{255, 255, 255} : p != panel;
            }
    EXPECT_EQ(wrong, 0);
    EXPECT_EQ(windowPixel(27, 19), panel);
    EXPECT_EQ(windowPixel(28, 19), (std::array<int, 3>{255, 0, 0}));
    EXPECT_EQ(windowPixel(27, 20), (std::array<int, 3>{255, 0, 0}));
    EXPECT_EQ(windowPixel(45, 10), (std::array<int, 3>{255, 0, 0})) << "drawn where nothing is shown";

    GLint viewport[4];
    glGetIntegerv(GL_VIEWPORT, viewport);
    EXPECT_EQ(viewport[0], 3);
    EXPECT_EQ(viewport[2], 20);
    EXPECT_TRUE(glIsEnabled(GL_DEPTH_TEST));
    EXPECT_FALSE(glIsEnabled(GL_BLEND));
    EXPECT_FALSE(glIsEnabled(GL_TEXTURE_2D));
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

TEST_F(PixelCanvasGL, ACanvasWiderThanTheRenderersTexturesIsCutNotLost) {
    GLint largest = 0;
    glGetIntegerv(GL_MAX_TEXTURE_SIZE, &largest);
    glClearColor(1.0f, 0.0f, 0.0f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT);
    PixelCanvas canvas;
    canvas.reset(largest + 8, 2);
    canvas.fill(0, 0, largest + 8, 2, {0.0f, 1.0f, 0.0f, 1.0f});
    canvas.show(0, 0, largest + 8, 2);
    canvas.draw(1, windowWidth, windowHeight);
    EXPECT_EQ(windowPixel(0, 0), (std::array<int, 3>{0, 255, 0}));
    EXPECT_EQ(windowPixel(windowWidth - 1, 1), (std::array<int, 3>{0, 255, 0}));
    EXPECT_EQ(windowPixel(0, 2), (std::array<int, 3>{255, 0, 0}));
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

} // namespace
