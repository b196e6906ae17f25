/*
 * Draws text and coloured rectangles over a picture with fixed-function OpenGL, using a font kept
 * as character art in the source. Callers first collect quads in a QuadBatch through text() and
 * rect(), which make no GL calls, and then pass the batch to draw(). The first draw with something
 * to show turns the sheet into a texture, which the font keeps until its destructor. glyphIndex()
 * and the 16-column grid are shared by the sheet lookup, the texture layout and the texture
 * coordinates, so these must change together.
 */
#include "assets/BitmapFont.h"

#include <GL/glew.h>

#include <cstdint>

namespace {

// The glyphs of the characters 32 to 126 and of the box, 16 a row: eight text lines per row of
// glyphs, a glyph five characters wide with one space between glyphs.
const char* const kSheet = R"(
..... ..#.. .#.#. .#.#. ..#.. ##... .##.. ..#.. ...#. .#... ..... ..... ..... ..... ..... .....
..... ..#.. .#.#. .#.#. .#### ##..# #..#. ..#.. ..#.. ..#.. ..#.. ..#.. ..... ..... ..... ....#
..... ..#.. ..... ##### #.#.. ...#. #.#.. ..... .#... ...#. #.#.# ..#.. ..... ..... ..... ...#.
..... ..#.. ..... .#.#. .###. ..#.. .#... ..... .#... ...#. .###. ##### ..... ##### ..... ..#..
..... ..#.. ..... ##### ..#.# .#... #.#.# ..... .#... ...#. #.#.# ..#.. ..... ..... ..... .#...
..... ..... ..... .#.#. ####. #..## #..#. ..... ..#.. ..#.. ..#.. ..#.. .##.. ..... .##.. #....
..... ..#.. ..... .#.#. ..#.. ...## .##.# ..... ...#. .#... ..... ..... ..#.. ..... .##.. .....
..... ..... ..... ..... ..... ..... ..... ..... ..... ..... ..... ..... .#... ..... ..... .....
.###. ..#.. .###. ##### ...#. ##### ..##. ##### .###. .###. ..... ..... ...#. ..... .#... .###.
#...# .##.. #...# ...#. ..##. #.... .#... ....# #...# #...# .##.. .##.. ..#.. ..... ..#.. #...#
#..## ..#.. ....# ..#.. .#.#. ####. #.... ...#. #...# #...# .##.. .##.. .#... ##### ...#. ....#
#.#.# ..#.. ...#. ...#. #..#. ....# ####. ..#.. .###. .#### ..... ..... #.... ..... ....# ...#.
##..# ..#.. ..#.. ....# ##### ....# #...# .#... #...# ....# .##.. .##.. .#... ##### ...#. ..#..
#...# ..#.. .#... #...# ...#. #...# #...# .#... #...# ...#. .##.. ..#.. ..#.. ..... ..#.. .....
.###. .###. ##### .###. ...#. .###. .###. .#... .###. .##.. ..... .#... ...#. ..... .#... ..#..
..... ..... ..... ..... ..... ..... ..... ..... ..... ..... ..... ..... ..... ..... ..... .....
.###. .###. ####. .###. ###.. ##### ##### .###. #...# .###. ..### #...# #.... #...# #...# .###.
#...# #...# #...# #...# #..#. #.... #.... #...# #...# ..#.. ...#. #..#. #.... ##.## #...# #...#
....# #...# #...# #.... #...# #.... #.... #.... #...# ..#.. ...#. #.#.. #.... #.#.# ##..# #...#
.##.# ##### ####. #.... #...# ####. ####. #.### ##### ..#.. ...#. ##... #.... #.#.# #.#.# #...#
#.#.# #...# #...# #.... #...# #.... #.... #...# #...# ..#.. ...#. #.#.. #.... #...# #..## #...#
#.#.# #...# #...# #...# #..#. #.... #.... #...# #...# ..#.. #..#. #..#. #.... #...# #...# #...#
.###. #...# ####. .###. ###.. ##### #.... .#### #...# .###. .##.. #...# ##### #...# #...# .###.
..... ..... ..... ..... ..... ..... ..... ..... ..... ..... ..... ..... ..... ..... ..... .....
####. .###. ####. .#### ##### #...# #...# #...# #...# #...# ##### .###. ..... .###. ..#.. .....
#...# #...# #...# #.... ..#.. #...# #...# #...# #...# #...# ....# .#... #.... ...#. .#.#. .....
#...# #...# #...# #.... ..#.. #...# #...# #...# .#.#. .#.#. ...#. .#... .#... ...#. #...# .....
####. #...# ####. .###. ..#.. #...# #...# #.#.# ..#.. ..#.. ..#.. .#... ..#.. ...#. ..... .....
#.... #.#.# #.#.. ....# ..#.. #...# #...# #.#.# .#.#. ..#.. .#... .#... ...#. ...#. ..... .....
#.... #..#. #..#. ....# ..#.. #...# .#.#. #.#.# #...# ..#.. #.... .#... ....# ...#. ..... .....
#.... .##.# #...# ####. ..#.. .###. ..#.. .#.#. #...# ..#.. ##### .###. ..... .###. ..... #####
..... ..... ..... ..... ..... ..... ..... ..... ..... ..... ..... ..... ..... ..... ..... .....
.#... ..... #.... ..... ....# ..... ..##. ..... #.... ..#.. ...#. #.... .##.. ..... ..... .....
..#.. ..... #.... ..... ....# ..... .#..# ..... #.... ..... ..... #.... ..#.. ..... ..... .....
..... .###. ####. .###. .#### .###. .#... .#### #.##. .##.. ..##. #..#. ..#.. ##.#. #.##. .###.
..... ....# #...# #.... #...# #...# ###.. #...# ##..# ..#.. ...#. #.#.. ..#.. #.#.# ##..# #...#
..... .#### #...# #.... #...# ##### .#... #...# #...# ..#.. ...#. ##... ..#.. #.#.# #...# #...#
..... #...# #...# #...# #...# #.... .#... .#### #...# ..#.. ...#. #.#.. ..#.. #.#.# #...# #...#
..... .#### ####. .###. .#### .###. .#... ....# #...# .###. #..#. #..#. .###. #.#.# #...# .###.
..... ..... ..... ..... ..... ..... ..... .###. ..... ..... .##.. ..... ..... ..... ..... .....
..... ..... ..... ..... .#... ..... ..... ..... ..... ..... ..... ...## ..#.. ##... ..... #####
..... ..... ..... ..... .#... ..... ..... ..... ..... ..... ..... ..#.. ..#.. ..#.. ..... #...#
####. .#### #.##. .#### ###.. #...# #...# #...# #...# #...# ##### ..#.. ..#.. ..#.. .#... #...#
#...# #...# ##..# #.... .#... #...# #...# #...# .#.#. #...# ...#. .#... ..#.. ...#. #.#.# #...#
#...# #...# #.... .###. .#... #...# #...# #.#.# ..#.. #...# ..#.. ..#.. ..#.. ..#.. ...#. #...#
####. .#### #.... ....# .#..# #..## .#.#. #.#.# .#.#. .#### .#... ..#.. ..#.. ..#.. ..... #...#
#.... ....# #.... ####. ..##. .##.# ..#.. .#.#. #...# ....# ##### ...## ..#.. ##... ..... #####
#.... ....# ..... ..... ..... ..... ..... ..... ..... .###. ..... ..... ..... ..... ..... .....
)";

constexpr int kFirst = 32;
constexpr int kGlyphs = 96; // 95 printable characters and the box
constexpr int kPerRow = 16;
// The texture: glyph cells of 8x8 texels.
constexpr int kCell = 8;
// 16 cells of 8 texels fill the width. The six glyph rows take 48 of the 64 texel rows; the rest
// stays clear.
constexpr int kTextureWidth = 128;
constexpr int kTextureHeight = 64;

// Codes 32 to 126 map to 0 to 94, so 'A' (65) is 33: row 2, column 1. Everything else maps to the
// box at 95, including each byte of a multi-byte UTF-8 character, so such a character shows as
// several boxes.
int glyphIndex(char c) {
    const int code = static_cast<unsigned char>(c);
    return code >= kFirst && code < kFirst + kGlyphs - 1 ? code - kFirst : kGlyphs - 1;
}

} // namespace

namespace {

void addQuad(std::vector<float>& vertices, float x0, float y0, float x1, float y1, float u0, float v0,
             float u1, float v1, QuadColor c) {
    // The corners go round the outline, as GL_QUADS needs; a zigzag order would draw a crossed
    // shape. Each vertex is x, y, u, v, r, g, b, a, and the pointer offsets in draw() and
    // QuadBatch::kFloats must agree with this.
    const float corners[4][4] = {{x0, y0, u0, v0}, {x0, y1, u0, v1}, {x1, y1, u1, v1}, {x1, y0, u1, v0}};
    for (const auto& p : corners)
        vertices.insert(vertices.end(), {p[0], p[1], p[2], p[3], c.r, c.g, c.b, c.a});
}

} // namespace

void QuadBatch::addRect(float x0, float y0, float x1, float y1, QuadColor color) {
    // Rectangles are drawn untextured, so their texture coordinates are just zeros that keep the
    // vertex layout the same.
    addQuad(rects, x0, y0, x1, y1, 0.0f, 0.0f, 0.0f, 0.0f, color);
}

void QuadBatch::addGlyph(float x0, float y0, float x1, float y1, float u0, float v0, float u1, float v1,
                         QuadColor color) {
    addQuad(glyphs, x0, y0, x1, y1, u0, v0, u1, v1, color);
    // Adds 1 for an alpha below 1. Such glyphs need blending: under the alpha test in draw(), an
    // alpha of 0.7 would come out solid and one of 0.3 would vanish.
    translucentGlyphs += color.a < 1.0f;
}

BitmapFont::~BitmapFont() {
    // A font that never drew has no texture and makes no GL call here. Otherwise the context that
    // owns the texture must be current.
    if (texture)
        glDeleteTextures(1, &texture);
}

bool BitmapFont::lit(char c, int x, int y) {
    // Without this test a coordinate outside the cell would read a neighbouring glyph or leave the
    // sheet.
    if (x < 0 || x >= glyphWidth || y < 0 || y >= glyphHeight)
        return false;
    const int index = glyphIndex(c);
    // Each text line of the sheet: its line end, then 16 glyphs of 6 characters less the last space.
    constexpr int lineLength = kPerRow * advance;
    const int line = (index / kPerRow) * glyphHeight + y;
    return kSheet[1 + line * lineLength + (index % kPerRow) * advance + x] == '#';
}

int BitmapFont::textWidth(const std::string& text, int scale) {
    // The gap after the last glyph is not counted: three characters at scale 2 give (3 * 6 - 1) *
    // 2 = 34. Empty text is handled apart, as the formula would give a negative width.
    return text.empty() ? 0 : (static_cast<int>(text.size()) * advance - 1) * scale;
}

void BitmapFont::text(QuadBatch& batch, int x, int y, const std::string& text, int scale,
                      QuadColor color) const {
    const float w = static_cast<float>(glyphWidth * scale);
    const float h = static_cast<float>(glyphHeight * scale);
    for (char c : text) {
        // A space needs no quad; it only moves x on.
        if (c != ' ') {
            const int index = glyphIndex(c);
            // The cell's corner as a fraction of the texture: 'A' in column 1, row 2 starts at u =
            // 8 / 128 = 0.0625 and v = 16 / 64 = 0.25. The quad covers only the glyph's own width,
            // not the spare columns of the cell.
            const float u = static_cast<float>((index % kPerRow) * kCell) / kTextureWidth;
            const float v = static_cast<float>((index / kPerRow) * kCell) / kTextureHeight;
            batch.addGlyph(static_cast<float>(x), static_cast<float>(y), x + w, y + h, u, v,
                           u + static_cast<float>(glyphWidth) / kTextureWidth,
                           v + static_cast<float>(glyphHeight) / kTextureHeight, color);
        }
        // x is the pen position and moves by the same step for each character, drawn or not, which
        // is what textWidth() counts on.
        x += advance * scale;
    }
}

void BitmapFont::rect(QuadBatch& batch, float x0, float y0, float x1, float y1, QuadColor color) const {
    batch.addRect(x0, y0, x1, y1, color);
}

void BitmapFont::makeTexture() {
    std::vector<uint8_t> texels(static_cast<size_t>(kTextureWidth) * kTextureHeight, 0);
    // The last index gives character 127, which glyphIndex() maps back to the box.
    for (int index = 0; index < kGlyphs; ++index)
        for (int y = 0; y < glyphHeight; ++y)
            for (int x = 0; x < glyphWidth; ++x)
                if (lit(static_cast<char>(kFirst + index), x, y))
                    texels[static_cast<size_t>((index / kPerRow) * kCell + y) * kTextureWidth +
                           (index % kPerRow) * kCell + x] = 255;
    glGenTextures(1, &texture);
    // Saves the caller's texture binding and unpack settings, which the lines below change.
    glPushAttrib(GL_TEXTURE_BIT);
    glPushClientAttrib(GL_CLIENT_PIXEL_STORE_BIT);
    // Rows of one-byte texels follow each other without padding, whatever the width.
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glBindTexture(GL_TEXTURE_2D, texture);
    // The default minifying filter wants mipmaps; with only level 0 uploaded the texture would be
    // incomplete. Nearest sampling also keeps texel edges sharp and adjacent cells from mixing.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    // Only alpha is stored, so the colour comes from the vertices and the texel just scales their
    // alpha.
    glTexImage2D(GL_TEXTURE_2D, 0, GL_ALPHA8, kTextureWidth, kTextureHeight, 0, GL_ALPHA, GL_UNSIGNED_BYTE,
                 texels.data());
    glPopClientAttrib();
    glPopAttrib();
}

void BitmapFont::draw(const QuadBatch& batch, int width, int height) {
    // An empty batch leaves the GL state alone, and glOrtho rejects a width or height of zero.
    if (batch.quads() == 0 || width <= 0 || height <= 0)
        return;
    // Made here because a GL context has to be current; later draws reuse it.
    if (!texture)
        makeTexture();
    // The fixed pipeline runs only without a shader program. The program and the active texture
    // unit are changed before the state is saved, so callers find program 0 and unit 0 afterwards.
    glUseProgram(0);
    glActiveTexture(GL_TEXTURE0);
    // Must precede every state change below that the caller should not notice. GL_CURRENT_BIT is
    // included because drawing with a colour array leaves the current colour undefined.
    glPushAttrib(GL_ENABLE_BIT | GL_COLOR_BUFFER_BIT | GL_TEXTURE_BIT | GL_VIEWPORT_BIT | GL_CURRENT_BIT |
                 GL_LIGHTING_BIT);
    glPushClientAttrib(GL_CLIENT_VERTEX_ARRAY_BIT);
    // Matrices are not part of the attribute stack, so each is pushed by hand. The texture matrix
    // matters too: one left by an effect would shift the glyph lookup.
    glMatrixMode(GL_TEXTURE);
    glPushMatrix();
    glLoadIdentity();
    glMatrixMode(GL_PROJECTION);
    glPushMatrix();
    glLoadIdentity();
    // Bottom is `height` and top is 0, so one unit is one pixel, (0, 0) is the top left corner and
    // y grows downwards.
    glOrtho(0.0, width, height, 0.0, -1.0, 1.0);
    glMatrixMode(GL_MODELVIEW);
    glPushMatrix();
    glLoadIdentity();

    glViewport(0, 0, width, height);
    glDisable(GL_LIGHTING);
    // With the depth test off, depth is not written either, so the overlay leaves the depth buffer
    // as it was.
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_CULL_FACE);
    glDisable(GL_FOG);
    glDisable(GL_SCISSOR_TEST);
    glDisable(GL_TEXTURE_2D);
    glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
    // Client memory: an effect may have left a buffer object bound.
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    glEnableClientState(GL_VERTEX_ARRAY);
    glEnableClientState(GL_COLOR_ARRAY);
    glDisableClientState(GL_NORMAL_ARRAY);
    const GLsizei stride = QuadBatch::kFloats * sizeof(float);
    // One interleaved array: position at float 0, texture coordinates at 2, colour at 4. GL reads
    // it during glDrawArrays, so the batch must stay alive and unchanged until that call returns.
    const auto drawQuads = [stride](const float* data, size_t quads) {
        glVertexPointer(2, GL_FLOAT, stride, data);
        glTexCoordPointer(2, GL_FLOAT, stride, data + 2);
        glColorPointer(4, GL_FLOAT, stride, data + 4);
        glDrawArrays(GL_QUADS, 0, static_cast<GLsizei>(quads * 4));
    };

    glDisable(GL_ALPHA_TEST);
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glDisableClientState(GL_TEXTURE_COORD_ARRAY);
    // All rectangles go before all glyphs, so text lies over the rectangles of its batch no matter
    // in which order they were added.
    if (batch.rectQuads() > 0)
        drawQuads(batch.rectData(), batch.rectQuads());

    if (batch.glyphQuads() > 0) {
        // The glyph texels are either clear or lit: for opaque glyphs an alpha test gives the
        // blended picture without reading the target back.
        if (batch.opaqueGlyphs()) {
            glDisable(GL_BLEND);
            glEnable(GL_ALPHA_TEST);
            glAlphaFunc(GL_GREATER, 0.5f);
        }
        // Translucent glyphs arrive here with the blending set up for the rectangles still on.
        glEnable(GL_TEXTURE_2D);
        glBindTexture(GL_TEXTURE_2D, texture);
        glEnableClientState(GL_TEXTURE_COORD_ARRAY);
        drawQuads(batch.glyphData(), batch.glyphQuads());
    }

    // Each pop acts on the selected stack, so the mode is set before it. The matrix mode is not
    // saved above; callers find GL_MODELVIEW selected.
    glMatrixMode(GL_TEXTURE);
    glPopMatrix();
    glMatrixMode(GL_PROJECTION);
    glPopMatrix();
    glMatrixMode(GL_MODELVIEW);
    glPopMatrix();
    glPopClientAttrib();
    glPopAttrib();
}
