// Makes the contact sheet of the show: one still per scene of the storyboard, labelled with its
// time, its name and the effect classes on screen.
//   show_sheet STORYBOARD STILLS_DIR OUT.png
// STILLS_DIR/scene-NN/frame-000000.png is the still of scene NN (from 01), as a capture writes it.
#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <string>
#include <vector>

#include "DotFont.h"
#include "FrameScan.h"
#include "assets/PngLoader.h"
#include "assets/PngWriter.h"

namespace {

using Rgb = std::array<uint8_t, 3>;

// All sizes are pixels. Under each still the name starts 6 down and is 14 high, and class lines
// start at 24, 34 and 44, so the third ends at 51, inside the label height of 56.
constexpr int tileWidth = 480, tileHeight = 270, labelHeight = 56, margin = 16, columns = 2;
constexpr int headerHeight = 48;
constexpr Rgb background{18, 4, 32}, nameColour{40, 235, 255}, classColour{255, 96, 210},
    headerColour{255, 200, 90};

// Pixels lie row by row from y = 0 at the top, three bytes each. The buffer is sized once in the
// constructor, and the index arithmetic in set() depends on width and height still matching it.
struct Canvas {
    int width, height;
    std::vector<uint8_t> rgb;
    Canvas(int w, int h) : width(w), height(h), rgb(static_cast<size_t>(w) * static_cast<size_t>(h) * 3) {
        for (size_t i = 0; i < rgb.size(); i += 3)
            std::copy(background.begin(), background.end(), rgb.begin() + static_cast<long>(i));
    }
    // Points outside the canvas are dropped, so text that is too long is cut at the right edge
    // instead of wrapping into the next pixel row.
    void set(int x, int y, const Rgb& c) {
        if (x < 0 || y < 0 || x >= width || y >= height)
            return;
        std::copy(c.begin(), c.end(), rgb.begin() + (static_cast<long>(y) * width + x) * 3);
    }
};

// Text in the dot font, `scale` pixels a dot, one character every 6 dots; returns the end x.
int drawText(Canvas& canvas, int x, int y, const std::string& text, int scale, const Rgb& colour) {
    for (char letter : text) {
        // A character without a glyph draws nothing but still advances x, so it leaves a gap one
        // character wide.
        if (const dotfont::Glyph* glyph = dotfont::glyphOf(letter))
            for (int r = 0; r < 7; ++r)
                for (int c = 0; c < 5; ++c)
                    if (glyph->rows[r][c] == '#')
                        for (int dy = 0; dy < scale; ++dy)
                            for (int dx = 0; dx < scale; ++dx)
                                canvas.set(x + c * scale + dx, y + r * scale + dy, colour);
        x += 6 * scale;
    }
    return x;
}

// Splits at ", " so that no line is wider than `chars` characters.
std::vector<std::string> wrap(const std::string& text, size_t chars) {
    // Starting with one empty line keeps back() valid; an empty text therefore returns a single
    // empty line.
    std::vector<std::string> lines(1);
    size_t from = 0;
    while (from < text.size()) {
        size_t comma = text.find(", ", from);
        // Each piece keeps its trailing comma and space, and both count towards the width. With a
        // limit of 8, "Aa, Bbb, C" becomes "Aa, " and "Bbb, C", since 4 + 5 is over the limit and
        // 5 + 1 is not.
        std::string word =
            text.substr(from, comma == std::string::npos ? std::string::npos : comma + 2 - from);
        // The test for an empty line lets a piece longer than the limit stand whole on its own
        // line, without a blank line before it.
        if (!lines.back().empty() && lines.back().size() + word.size() > chars)
            lines.emplace_back();
        lines.back() += word;
        from = comma == std::string::npos ? text.size() : comma + 2;
    }
    return lines;
}

// The still scaled into the tile by averaging every source pixel that falls on a tile pixel.
void drawStill(Canvas& canvas, int left, int top, const PngImage& image) {
    const int bpp = image.bytesPerPixel;
    for (int y = 0; y < tileHeight; ++y) {
        // Neighbouring tile rows take adjoining source ranges: with a height of 405, row 0 reads
        // source row 0 and row 1 reads rows 1 and 2. For a still smaller than the tile, max()
        // keeps at least one row, so source rows repeat and the divisor n is never zero.
        const int y0 = y * image.height / tileHeight,
                  y1 = std::max(y0 + 1, (y + 1) * image.height / tileHeight);
        for (int x = 0; x < tileWidth; ++x) {
            const int x0 = x * image.width / tileWidth,
                      x1 = std::max(x0 + 1, (x + 1) * image.width / tileWidth);
            std::array<int, 3> sum{0, 0, 0};
            for (int sy = y0; sy < y1; ++sy)
                for (int sx = x0; sx < x1; ++sx) {
                    // The decoder gives the bottom row first.
                    const size_t at =
                        (static_cast<size_t>(image.height - 1 - sy) * static_cast<size_t>(image.width) +
                         static_cast<size_t>(sx)) *
                        static_cast<size_t>(bpp);
                    // Only the first three bytes of a pixel are read, so an alpha byte is ignored;
                    // main lets in only stills with at least three bytes per pixel.
                    for (size_t c = 0; c < 3; ++c)
                        sum[c] += image.pixels[at + c];
                }
            const int n = (y1 - y0) * (x1 - x0);
            canvas.set(left + x, top + y,
                       Rgb{static_cast<uint8_t>(sum[0] / n), static_cast<uint8_t>(sum[1] / n),
                           static_cast<uint8_t>(sum[2] / n)});
        }
    }
}

} // namespace

// The canvas is sized from the scene count, then each scene gets a cell, filled left to right and
// top to bottom, and the sheet is written once at the end.
int main(int argc, char** argv) {
    if (argc != 4) {
        std::cerr << "usage: show_sheet STORYBOARD STILLS_DIR OUT.png\n";
        return 2;
    }
    std::ifstream file(argv[1]);
    const framescan::Storyboard board = framescan::readStoryboard(file);
    // A stream that failed to open has no eof flag, so this catches a missing storyboard as well
    // as one not read to its end.
    if (!file.eof() || !board.error.empty() || board.scenes.empty()) {
        std::cerr << "show_sheet: cannot read the scenes of " << argv[1] << " " << board.error << "\n";
        return 2;
    }
    const int count = static_cast<int>(board.scenes.size());
    // Rounds up so that an odd last scene gets its own row: 5 scenes give (5 + 1) / 2 = 3 rows,
    // and a canvas of 1008 x 1082.
    const int rows = (count + columns - 1) / columns;
    Canvas canvas(margin + columns * (tileWidth + margin),
                  headerHeight + rows * (tileHeight + labelHeight + margin) + margin / 2);
    drawText(canvas, margin, 14, "SHOWCORE - THE SHOW, ONE STILL PER SCENE", 3, headerColour);

    int status = 0;
    for (int i = 0; i < count; ++i) {
        const framescan::Scene& scene = board.scenes[static_cast<size_t>(i)];
        const int left = margin + (i % columns) * (tileWidth + margin);
        const int top = headerHeight + (i / columns) * (tileHeight + labelHeight + margin);
        char still[64];
        std::snprintf(still, sizeof still, "%s/scene-%02d/frame-000000.png", argv[2], i + 1);
        PngImage image;
        if (loadPng(still, image) && image.decoded && image.bytesPerPixel >= 3) {
            drawStill(canvas, left, top, image);
        } else {
            std::cerr << "show_sheet: no still " << still << "\n";
            // A missing still leaves its tile in the background colour. The labels are drawn and
            // the sheet is written all the same, but the run ends with status 1.
            status = 1;
        }
        const std::string when = framescan::timeText(scene.still).substr(0, 5);
        drawText(canvas, left, top + tileHeight + 6, when + "  " + scene.name, 2, nameColour);
        int y = top + tileHeight + 24;
        // At scale 1 a character takes 6 pixels, so 480 / 6 = 80 characters span exactly one tile.
        for (const std::string& line : wrap(scene.classes, tileWidth / 6)) {
            drawText(canvas, left, y, line, 1, classColour);
            y += 10;
        }
    }
    std::string error;
    if (!writePng(argv[3], canvas.width, canvas.height, 3, canvas.rgb, error)) {
        std::cerr << "show_sheet: " << error << "\n";
        return 1;
    }
    std::cout << "show_sheet: " << count << " scenes into " << argv[3] << "\n";
    return status;
}
