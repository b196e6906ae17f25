#pragma once
// A small bitmap font of our own (printable ASCII, 5x8 pixels a glyph, in one texture) and the batch
// of coloured quads that text and plain rectangles go into, drawn with one call: what a tool draws
// over the picture (the rehearsal overlay) without a font file.
#include <cstddef>
#include <string>
#include <vector>

struct QuadColor {
    float r = 1.0f;
    float g = 1.0f;
    float b = 1.0f;
    float a = 1.0f;
};

// Quads in window pixels (x right, y down): plain rectangles, and glyphs with their texture corners.
// The rectangles are drawn first, then the glyphs over them.
class QuadBatch {
public:
    void clear() {
        rects.clear();
        glyphs.clear();
        translucentGlyphs = 0;
    }
    void addRect(float x0, float y0, float x1, float y1, QuadColor color);
    // A glyph from (x0, y0) to (x1, y1) showing the texture from (u0, v0) to (u1, v1).
    void addGlyph(float x0, float y0, float x1, float y1, float u0, float v0, float u1, float v1,
                  QuadColor color);
    size_t quads() const { return rectQuads() + glyphQuads(); }
    size_t rectQuads() const { return rects.size() / (4 * kFloats); }
    size_t glyphQuads() const { return glyphs.size() / (4 * kFloats); }
    const float* rectData() const { return rects.data(); }
    const float* glyphData() const { return glyphs.data(); }
    // Whether every glyph is opaque, so that they need no blending.
    bool opaqueGlyphs() const { return translucentGlyphs == 0; }

    // x, y, u, v, r, g, b, a per vertex.
    static constexpr int kFloats = 8;

private:
    std::vector<float> rects;
    std::vector<float> glyphs;
    size_t translucentGlyphs = 0;
};

class BitmapFont {
public:
    static constexpr int glyphWidth = 5;
    static constexpr int glyphHeight = 8;
    // From one glyph to the next, and from one line to the next, in glyph pixels.
    static constexpr int advance = 6;
    static constexpr int lineHeight = 10;

    BitmapFont() = default;
    ~BitmapFont();
    BitmapFont(const BitmapFont&) = delete;
    BitmapFont& operator=(const BitmapFont&) = delete;

    // Whether pixel (x, y) of a character's glyph is lit, y = 0 at the top; a character outside
    // printable ASCII has the glyph of a box.
    static bool lit(char c, int x, int y);
    // The width of a text in window pixels, each glyph pixel `scale` pixels wide.
    static int textWidth(const std::string& text, int scale);

    // Appends the glyphs of a text with its top left corner at (x, y); spaces add nothing.
    void text(QuadBatch& batch, int x, int y, const std::string& text, int scale, QuadColor color) const;
    // Appends a plain rectangle.
    void rect(QuadBatch& batch, float x0, float y0, float x1, float y1, QuadColor color) const;
    // Draws the batch over the whole w x h window, leaving the GL state as it found it (the bound
    // program aside: none is bound after). Makes the texture at the first call. On a software
    // renderer every textured or blended pixel costs: the rectangles are drawn untextured, and opaque
    // glyphs with an alpha test instead of blending.
    void draw(const QuadBatch& batch, int width, int height);

private:
    void makeTexture();
    unsigned int texture = 0;
};
