/*
 * Paints RGBA pixels into a CPU array, then copies that array into one texture and draws chosen
 * rectangles of it, enlarged, over the window. A picture starts with reset, which sets the size
 * and clears both the pixels and the list of rectangles; fill and text then change pixels, and
 * show adds to the list. draw uploads the canvas and makes one quad for each listed rectangle, so
 * pixels painted outside them stay unseen. Painting makes no GL calls; draw and the destructor do.
 */
#include "assets/PixelCanvas.h"

#include <GL/glew.h>

#include <algorithm>
#include <cmath>
#include <cstring>

#include "assets/BitmapFont.h"

namespace {

uint8_t channel(float v) {
    // Rounds to the nearest step: 0.5 becomes 127.5 and then 128.
    return static_cast<uint8_t>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255.0f));
}

// RGBA bytes in memory order as one word.
uint32_t packed(CanvasColor c) {
    // Copying bytes instead of shifting keeps red first in memory on any byte order, as the
    // GL_RGBA upload in draw reads them.
    const uint8_t bytes[4] = {channel(c.r), channel(c.g), channel(c.b), channel(c.a)};
    uint32_t word = 0;
    std::memcpy(&word, bytes, sizeof word);
    return word;
}

// Textures grow in steps, so that a panel a few pixels wider than last frame does not remake one.
int roundedUp(int size) {
    // 65 gives 128 / 64 * 64 = 128, while 64 gives 127 / 64 * 64 = 64.
    return (size + 63) / 64 * 64;
}

} // namespace

PixelCanvas::~PixelCanvas() {
    if (texture)
        glDeleteTextures(1, &texture);
}

void PixelCanvas::reset(int width, int height) {
    w = std::max(0, width);
    h = std::max(0, height);
    texels.assign(static_cast<size_t>(w) * static_cast<size_t>(h), 0u);
    shown.clear();
}

// A rectangle wholly outside comes back with a start at or past its end, which callers must test
// for.
PixelCanvas::Rect PixelCanvas::clipped(int x0, int y0, int x1, int y1) const {
    return {std::max(x0, 0), std::max(y0, 0), std::min(x1, w), std::min(y1, h)};
}

void PixelCanvas::fill(int x0, int y0, int x1, int y1, CanvasColor color) {
    const Rect r = clipped(x0, y0, x1, y1);
    if (r.x0 >= r.x1)
        return;
    const uint32_t word = packed(color);
    for (int y = r.y0; y < r.y1; ++y)
        std::fill_n(texels.begin() + static_cast<std::ptrdiff_t>(y) * w + r.x0, r.x1 - r.x0, word);
}

void PixelCanvas::text(int x, int y, const std::string& text, CanvasColor color) {
    const uint32_t word = packed(color);
    for (char c : text) {
        if (c != ' ')
            for (int gy = 0; gy < BitmapFont::glyphHeight; ++gy) {
                const int py = y + gy;
                if (py < 0 || py >= h)
                    continue;
                uint32_t* row = texels.data() + static_cast<size_t>(py) * w;
                // The lowest bit is the leftmost pixel: bits 101 at x = 10 light 10 and 12. The
                // loop ends once no lit bit is left.
                unsigned bits = BitmapFont::rowBits(c, gy);
                for (int px = x; bits; bits >>= 1, ++px)
                    if ((bits & 1u) && px >= 0 && px < w)
                        row[px] = word;
            }
        x += BitmapFont::advance;
    }
}

void PixelCanvas::show(int x0, int y0, int x1, int y1) {
    const Rect r = clipped(x0, y0, x1, y1);
    if (r.x0 < r.x1 && r.y0 < r.y1)
        shown.push_back(r);
}

uint32_t PixelCanvas::pixel(int x, int y) const {
    if (x < 0 || x >= w || y < 0 || y >= h)
        return 0u;
    uint32_t word = texels[static_cast<size_t>(y) * w + x];
    uint8_t bytes[4];
    std::memcpy(bytes, &word, sizeof bytes);
    return static_cast<uint32_t>(bytes[0]) << 24 | static_cast<uint32_t>(bytes[1]) << 16 |
           static_cast<uint32_t>(bytes[2]) << 8 | bytes[3];
}

void PixelCanvas::draw(int scale, int windowWidth, int windowHeight) {
    if (shown.empty() || scale <= 0 || windowWidth <= 0 || windowHeight <= 0)
        return;
    glUseProgram(0);
    glActiveTexture(GL_TEXTURE0);
    // glPushAttrib does not save the bound program, so the glPopAttrib below cannot bring it back.
    glPushAttrib(GL_ENABLE_BIT | GL_COLOR_BUFFER_BIT | GL_TEXTURE_BIT | GL_VIEWPORT_BIT | GL_CURRENT_BIT |
                 GL_LIGHTING_BIT);
    glPushClientAttrib(GL_CLIENT_VERTEX_ARRAY_BIT | GL_CLIENT_PIXEL_STORE_BIT);

    if (!texture) {
        glGenTextures(1, &texture);
        glBindTexture(GL_TEXTURE_2D, texture);
        // No mipmaps are made, so the minifying filter must be one that needs none or the texture
        // would be incomplete; nearest also keeps the enlarged pixels sharp.
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
        glGetIntegerv(GL_MAX_TEXTURE_SIZE, &largestTexture);
    }
    glBindTexture(GL_TEXTURE_2D, texture);
    // Client memory: an effect may have left a buffer object bound.
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    // A canvas larger than the renderer's textures (text lines of very long names) is cut.
    const int usedWidth = std::min(w, largestTexture);
    const int usedHeight = std::min(h, largestTexture);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
    // Rows in memory are w texels apart even when only usedWidth of them are uploaded.
    glPixelStorei(GL_UNPACK_ROW_LENGTH, w);
    glPixelStorei(GL_UNPACK_SKIP_ROWS, 0);
    glPixelStorei(GL_UNPACK_SKIP_PIXELS, 0);
    // The texture only grows: 300 x 70 makes 320 x 128, and a later 310 x 60 fits in it. Rounding
    // up could pass the renderer's limit, hence the outer min.
    if (usedWidth > textureWidth || usedHeight > textureHeight) {
        textureWidth = std::min(std::max(textureWidth, roundedUp(usedWidth)), largestTexture);
        textureHeight = std::min(std::max(textureHeight, roundedUp(usedHeight)), largestTexture);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, textureWidth, textureHeight, 0, GL_RGBA, GL_UNSIGNED_BYTE,
                     nullptr);
    }
    glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, usedWidth, usedHeight, GL_RGBA, GL_UNSIGNED_BYTE, texels.data());

    glMatrixMode(GL_TEXTURE);
    glPushMatrix();
    glLoadIdentity();
    glMatrixMode(GL_PROJECTION);
    glPushMatrix();
    glLoadIdentity();
    // The origin is the top left corner with y downwards, so canvas row 0, the texture's first
    // row, lands at the top.
    glOrtho(0.0, windowWidth, windowHeight, 0.0, -1.0, 1.0);
    glMatrixMode(GL_MODELVIEW);
    glPushMatrix();
    glLoadIdentity();

    glViewport(0, 0, windowWidth, windowHeight);
    glDisable(GL_LIGHTING);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_CULL_FACE);
    glDisable(GL_FOG);
    glDisable(GL_SCISSOR_TEST);
    glDisable(GL_ALPHA_TEST);
    glEnable(GL_TEXTURE_2D);
    glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_REPLACE);
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);

    vertices.clear();
    const float s = static_cast<float>(scale);
    // Texture coordinates divide by the texture's size, not the canvas's: with scale 3 and a
    // texture 64 wide, canvas x 32 goes to window x 96 and u 0.5.
    const float du = 1.0f / static_cast<float>(textureWidth);
    const float dv = 1.0f / static_cast<float>(textureHeight);
    size_t quads = 0;
    for (const Rect& shownRect : shown) {
        // show cut the rectangle to the canvas; this cuts it to the part that was uploaded.
        const Rect r{shownRect.x0, shownRect.y0, std::min(shownRect.x1, usedWidth),
                     std::min(shownRect.y1, usedHeight)};
        if (r.x0 >= r.x1 || r.y0 >= r.y1)
            continue;
        ++quads;
        const float corners[4][2] = {{float(r.x0), float(r.y0)},
                                     {float(r.x0), float(r.y1)},
                                     {float(r.x1), float(r.y1)},
                                     {float(r.x1), float(r.y0)}};
        for (const auto& p : corners)
            vertices.insert(vertices.end(), {p[0] * s, p[1] * s, p[0] * du, p[1] * dv});
    }
    glEnableClientState(GL_VERTEX_ARRAY);
    glEnableClientState(GL_TEXTURE_COORD_ARRAY);
    glDisableClientState(GL_COLOR_ARRAY);
    glDisableClientState(GL_NORMAL_ARRAY);
    const GLsizei stride = 4 * sizeof(float);
    glVertexPointer(2, GL_FLOAT, stride, vertices.data());
    glTexCoordPointer(2, GL_FLOAT, stride, vertices.data() + 2);
    glDrawArrays(GL_QUADS, 0, static_cast<GLsizei>(quads * 4));

    glMatrixMode(GL_TEXTURE);
    glPopMatrix();
    glMatrixMode(GL_PROJECTION);
    glPopMatrix();
    glMatrixMode(GL_MODELVIEW);
    glPopMatrix();
    glPopClientAttrib();
    glPopAttrib();
}
