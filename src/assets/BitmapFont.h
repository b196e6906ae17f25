#pragma once
// A small bitmap font of our own (printable ASCII, 5x8 pixels a glyph): what a tool writes over the
// picture (the rehearsal overlay) without a font file.
#include <string>

class BitmapFont {
public:
    static constexpr int glyphWidth = 5;
    static constexpr int glyphHeight = 8;
    // From one glyph to the next, and from one line to the next, in glyph pixels.
    static constexpr int advance = 6;
    static constexpr int lineHeight = 10;

    // Whether pixel (x, y) of a character's glyph is lit, y = 0 at the top; a character outside
    // printable ASCII has the glyph of a box.
    static bool lit(char c, int x, int y);
    // Row y of a character's glyph as bits, bit x for pixel x: what painting a text reads.
    static unsigned rowBits(char c, int y);
    // The width of a text in glyph pixels.
    static int textWidth(const std::string& text);
};
