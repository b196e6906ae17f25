// The built-in font: every printable character has a glyph of its own inside its cell, others get
// the box, and a batch drawn over the window lights exactly the glyph's pixels, blends its
// rectangles and leaves the GL state as it was.
#include <GL/glew.h>
#include <gtest/gtest.h>

#include <array>
#include <set>
#include <string>

#include "assets/BitmapFont.h"
#include "support/GpuTestSupport.h"

namespace {

// A glyph as 40 characters, '#' for a lit pixel.
std::string glyphOf(char c) {
    std::string bits;
    for (int y = 0; y < BitmapFont::glyphHeight; ++y)
        for (int x = 0; x < BitmapFont::glyphWidth; ++x)
            bits += BitmapFont::lit(c, x, y) ? '#' : '.';
    return bits;
}

TEST(BitmapFont, EveryPrintableCharacterHasItsOwnGlyph) {
    std::set<std::string> seen;
    const std::string box = glyphOf('\x7f');
    for (char c = '!'; c <= '~'; ++c) {
        const std::string glyph = glyphOf(c);
        EXPECT_NE(glyph.find('#'), std::string::npos) << "'" << c << "' is empty";
        EXPECT_NE(glyph, box) << "'" << c << "'";
        EXPECT_TRUE(seen.insert(glyph).second) << "'" << c << "' looks like another character";
    }
    EXPECT_EQ(glyphOf(' '), std::string(40, '.'));
    EXPECT_EQ(glyphOf('\t'), box);
    EXPECT_EQ(glyphOf('\xe9'), box);
    EXPECT_FALSE(BitmapFont::lit('#', -1, 0));
    EXPECT_FALSE(BitmapFont::lit('#', 0, BitmapFont::glyphHeight));
}

TEST(BitmapFont, GlyphsSitWhereTheyShould) {
    // A few shapes whose every pixel is known: a misplaced sheet shifts them.
    // Rows of five, top first.
    EXPECT_EQ(glyphOf('-'), "....."
                            "....."
                            "....."
                            "#####"
                            "....."
                            "....."
                            "....."
                            ".....");
    EXPECT_EQ(glyphOf('_'), "....."
                            "....."
                            "....."
                            "....."
                            "....."
                            "....."
                            "#####"
                            ".....");
    EXPECT_EQ(glyphOf('|'), "..#....#....#....#....#....#....#.......");
    EXPECT_EQ(glyphOf('L'), "#....#....#....#....#....#....#####.....");
    // Descenders use the last row.
    EXPECT_TRUE(BitmapFont::lit('g', 1, 7));
    EXPECT_FALSE(BitmapFont::lit('a', 1, 7));
}

TEST(BitmapFont, TextWidth) {
    EXPECT_EQ(BitmapFont::textWidth("", 2), 0);
    EXPECT_EQ(BitmapFont::textWidth("A", 1), 5);
    EXPECT_EQ(BitmapFont::textWidth("AB", 3), 33);
}

class BitmapFontGL : public GLTest {
protected:
    static std::array<int, 3> windowPixel(int x, int yFromTop) {
        std::array<uint8_t, 3> rgb{};
        glReadPixels(x, windowHeight - 1 - yFromTop, 1, 1, GL_RGB, GL_UNSIGNED_BYTE, rgb.data());
        return {rgb[0], rgb[1], rgb[2]};
    }
};

TEST_F(BitmapFontGL, DrawsTheGlyphPixelsOverBlendedRectangles) {
    glClearColor(1.0f, 0.0f, 0.0f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glEnable(GL_DEPTH_TEST);
    glViewport(3, 4, 20, 10);

    BitmapFont font;
    QuadBatch batch;
    // A half-transparent black band on the right, the text "R@" at twice its size on the left.
    font.rect(batch, 40, 0, 64, 64, {0.0f, 0.0f, 0.0f, 0.5f});
    font.text(batch, 2, 3, "R@", 2, {1.0f, 1.0f, 1.0f, 1.0f});
    ASSERT_EQ(batch.quads(), 3u);
    font.draw(batch, windowWidth, windowHeight);

    int wrong = 0;
    for (int i = 0; i < 2; ++i) {
        const char c = "R@"[i];
        for (int y = 0; y < BitmapFont::glyphHeight * 2; ++y)
            for (int x = 0; x < BitmapFont::glyphWidth * 2; ++x) {
                const std::array<int, 3> expected = BitmapFont::lit(c, x / 2, y / 2)
                                                        ? std::array<int, 3>{255, 255, 255}
                                                        : std::array<int, 3>{255, 0, 0};
                wrong += windowPixel(2 + i * BitmapFont::advance * 2 + x, 3 + y) != expected;
            }
    }
    EXPECT_EQ(wrong, 0);
    const std::array<int, 3> band = windowPixel(50, 30);
    EXPECT_NEAR(band[0], 128, 2);
    EXPECT_EQ(band[1], 0);
    EXPECT_EQ(windowPixel(39, 30), (std::array<int, 3>{255, 0, 0}));

    GLint viewport[4];
    glGetIntegerv(GL_VIEWPORT, viewport);
    EXPECT_EQ(viewport[0], 3);
    EXPECT_EQ(viewport[2], 20);
    EXPECT_TRUE(glIsEnabled(GL_DEPTH_TEST));
    EXPECT_FALSE(glIsEnabled(GL_BLEND));
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

} // namespace
