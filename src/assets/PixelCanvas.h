#pragma once
// A picture of big pixels painted on the CPU (text in the built-in font and plain rectangles) and
// shown over the window, each of its pixels a whole number of window pixels wide, through one
// texture: what a tool draws over the picture (the rehearsal overlay). On a software renderer every
// quad and every drawn pixel costs; painting here costs one texture upload and a quad for each
// shown rectangle, whatever is painted in them.
#include <cstdint>
#include <string>
#include <vector>

struct CanvasColor {
    float r = 1.0f;
    float g = 1.0f;
    float b = 1.0f;
    float a = 1.0f;
};

class PixelCanvas {
public:
    PixelCanvas() = default;
    ~PixelCanvas();
    PixelCanvas(const PixelCanvas&) = delete;
    PixelCanvas& operator=(const PixelCanvas&) = delete;

    // Starts a new picture of w x h canvas pixels, all clear, nothing shown.
    void reset(int width, int height);
    int width() const { return w; }
    int height() const { return h; }

    // Paints a rectangle [x0, x1) x [y0, y1), cut to the canvas; the colour replaces what was there.
    void fill(int x0, int y0, int x1, int y1, CanvasColor color);
    // Paints the lit pixels of a text with its top left corner at (x, y), one canvas pixel a glyph pixel.
    void text(int x, int y, const std::string& text, CanvasColor color);
    // Marks a rectangle to be drawn over the window; what lies outside every shown rectangle is not.
    // Shown rectangles should not overlap: the overlap would be blended twice.
    void show(int x0, int y0, int x1, int y1);

    // A canvas pixel as 0xRRGGBBAA, the colour premultiplied by its alpha; clear outside the canvas.
    uint32_t pixel(int x, int y) const;
    size_t shownRectangles() const { return shown.size(); }

    // Draws the shown rectangles with the canvas's top left corner at the window's, each canvas pixel
    // `scale` x `scale` window pixels, blended over the w x h window, leaving the GL state as it
    // found it (the bound program aside: none is bound after). Makes its texture at the first call.
    void draw(int scale, int windowWidth, int windowHeight);

private:
    struct Rect {
        int x0, y0, x1, y1;
    };
    Rect clipped(int x0, int y0, int x1, int y1) const;

    std::vector<uint32_t> texels; // premultiplied BGRA bytes in memory order, row by row
    std::vector<Rect> shown;
    std::vector<float> vertices; // x, y, u, v for each corner of each shown rectangle
    int w = 0;
    int h = 0;
    unsigned int texture = 0;
    int textureWidth = 0;
    int textureHeight = 0;
    int largestTexture = 0; // the renderer's limit, asked once
};
