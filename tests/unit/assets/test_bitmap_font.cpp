// The built-in font: every printable character has a glyph of its own inside its cell, others get
// the box, and the rows a painter reads are the glyph's.
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "assets/BitmapFont.h"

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
    for (char c : std::string("A~\x01 "))
        for (int y = 0; y < BitmapFont::glyphHeight; ++y)
            for (int x = 0; x < BitmapFont::glyphWidth; ++x)
                EXPECT_EQ((BitmapFont::rowBits(c, y) >> x & 1u) != 0, BitmapFont::lit(c, x, y))
                    << c << x << y;
    EXPECT_EQ(BitmapFont::rowBits('A', BitmapFont::glyphHeight), 0u);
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
    EXPECT_EQ(BitmapFont::textWidth(""), 0);
    EXPECT_EQ(BitmapFont::textWidth("A"), 5);
    EXPECT_EQ(BitmapFont::textWidth("AB"), 11);
}

} // namespace
