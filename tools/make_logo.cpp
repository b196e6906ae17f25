// Draws the product's logos from a small built-in block font: logo.png, "SHOWCORE" in glowing
// neon letters on a transparent background (512 x 256 RGBA, for the show), and guilogo.png, the
// square launcher picture (240 x 240 RGB, "SHOW" over "CORE" on a dark backdrop).
// Usage: make_logo [output folder, default resources/graphics/]
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <iostream>
#include <string>
#include <vector>

#include "assets/PngWriter.h"

namespace {

// Turns text into a grid of filled cells, then colours each pixel by its distance to those cells.
// TextShape stamps glyphs into the grid and answers signed distances. shadeLetters turns a
// distance into a colour and an opacity, and the two draw functions combine that with an underline
// or with a backdrop and ring. Colours stay floating point until toByte, so sums may pass 1 on the
// way. main passes each finished buffer to writePng, where the channel count must match the bytes
// stored per pixel.
constexpr int glyphColumns = 5;
constexpr int glyphRows = 7;

// Each row string needs glyphColumns characters, because the TextShape constructor indexes that
// many without checking the length.
struct Glyph {
    char letter;
    const char* rows[glyphRows];
};

// Only the letters the logos spell.
const Glyph font[] = {
    {'S', {".####", "#....", "#....", ".###.", "....#", "....#", "####."}},
    {'H', {"#...#", "#...#", "#...#", "#####", "#...#", "#...#", "#...#"}},
    {'O', {".###.", "#...#", "#...#", "#...#", "#...#", "#...#", ".###."}},
    {'W', {"#...#", "#...#", "#...#", "#.#.#", "#.#.#", "##.##", "#...#"}},
    {'C', {".####", "#....", "#....", "#....", "#....", "#....", ".####"}},
    {'R', {"####.", "#...#", "#...#", "####.", "#.#..", "#..#.", "#...#"}},
    {'E', {"#####", "#....", "#....", "####.", "#....", "#....", "#####"}},
};

// Matching is exact, so lower case finds nothing. The pointer refers to the static table and needs
// no freeing.
const Glyph* findGlyph(char letter) {
    for (const Glyph& glyph : font)
        if (glyph.letter == letter)
            return &glyph;
    return nullptr;
}

struct Colour {
    float r, g, b;
};

// t is not clamped, so values outside 0 to 1 extrapolate past a or b; callers keep it in range.
Colour mix(Colour a, Colour b, float t) {
    return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t};
}

// Clamping comes before the cast because added light can exceed 1, and a larger value would wrap
// in a byte. For example, 0.5 gives 127.5, which rounds to 128.
uint8_t toByte(float v) {
    return static_cast<uint8_t>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255.0f));
}

// A line of text laid out in cells of a grid: the signed distance from any point to the
// letters' outline, negative inside a letter.
class TextShape {
public:
    // Each letter takes six columns, five for the glyph and one blank spacer. A character without
    // a glyph still takes its six columns and shows as a gap.
    TextShape(const std::string& text, float left, float top, float cell)
        : top(top), left(left), cell(cell), columns(static_cast<int>(text.size()) * (glyphColumns + 1)),
          filled(static_cast<size_t>(columns) * glyphRows, false) {
        for (size_t i = 0; i < text.size(); ++i) {
            const Glyph* glyph = findGlyph(text[i]);
            if (!glyph)
                continue;
            for (int row = 0; row < glyphRows; ++row)
                for (int column = 0; column < glyphColumns; ++column)
                    if (glyph->rows[row][column] == '#')
                        filled[static_cast<size_t>(row) * columns + i * (glyphColumns + 1) + column] = true;
        }
    }

    // Leaves out the last letter's spacer so that centring is exact: eight letters at cell 9 give
    // (8 * 6 - 1) * 9 = 423 pixels. Empty text would give a negative width.
    static float width(const std::string& text, float cell) {
        return (static_cast<float>(text.size()) * (glyphColumns + 1) - 1) * cell;
    }
    static float height(float cell) { return glyphRows * cell; }

    float distance(float x, float y) const {
        // floor matters left of and above the text: an offset of -3 with cell 9 must give column
        // -1, while a plain cast would give 0 and could hit a letter.
        const int column = static_cast<int>(std::floor((x - left) / cell));
        const int row = static_cast<int>(std::floor((y - top) / cell));
        const bool inside = isFilled(column, row);
        // Inside: how far to the nearest empty cell. Outside: how far to the nearest filled
        // cell, with rounded outer corners.
        const float radius = inside ? 0.0f : cell * 0.2f;
        // Bounds the search around the point's own cell. Outside, a letter beyond six cells is not
        // found and best stays huge, so the glow becomes zero. At cell 9 that is over 54 pixels
        // away, where the glow would round to 0 anyway.
        const int reach = inside ? 3 : 6;
        float best = 1e9f;
        for (int r = row - reach; r <= row + reach; ++r) {
            for (int c = column - reach; c <= column + reach; ++c) {
                if (isFilled(c, r) == inside)
                    continue;
                const float cx = left + (c + 0.5f) * cell, cy = top + (r + 0.5f) * cell;
                // The square shrinks by radius and the distance is reduced by the same amount, so
                // flat sides stay in place and only corners change. At cell 9 the radius is 1.8,
                // and a point right at a corner gets 1.8 * sqrt(2) - 1.8, about 0.75, instead of
                // 0.
                const float half = cell * 0.5f - radius;
                const float ox = std::max(std::fabs(x - cx) - half, 0.0f);
                const float oy = std::max(std::fabs(y - cy) - half, 0.0f);
                best = std::min(best, std::sqrt(ox * ox + oy * oy) - radius);
            }
        }
        return inside ? -best : best;
    }

    float top;
    float bottom() const { return top + height(cell); }

private:
    // Everything beyond the grid counts as empty, which gives edge letters an outline. Without the
    // column check, an index past the end of a row would read the next row.
    bool isFilled(int column, int row) const {
        if (column < 0 || row < 0 || column >= columns || row >= glyphRows)
            return false;
        return filled[static_cast<size_t>(row) * columns + column];
    }

    float left;
    float cell;
    // Must stay declared before filled: members are initialised in declaration order, and the size
    // of filled is computed from columns.
    int columns;
    std::vector<bool> filled;
};

const Colour magenta{1.0f, 0.15f, 0.75f};
const Colour cyan{0.2f, 0.9f, 1.0f};
const Colour white{1.0f, 1.0f, 1.0f};

// Colour and coverage of neon letters at a point: a bright gradient face with a white core,
// a thin dark rim, and a soft glow outside.
void shadeLetters(const TextShape& shape, float x, float y, Colour& colour, float& alpha) {
    const float d = shape.distance(x, y);
    const float v = std::clamp((y - shape.top) / (shape.bottom() - shape.top), 0.0f, 1.0f);
    const Colour face = mix(magenta, cyan, v);
    if (d < 0.0f) {
        // Brighter towards the middle of each stroke.
        const float core = std::clamp(-d / 4.0f, 0.0f, 1.0f);
        colour = mix(face, white, core * 0.55f);
        alpha = 1.0f;
        return;
    }
    const float rim = std::clamp(1.0f - d / 1.5f, 0.0f, 1.0f);
    const float glow = std::exp(-d / 7.0f) * 0.8f;
    colour = mix(face, Colour{0.05f, 0.0f, 0.1f}, rim * 0.6f);
    // The rim is 1 at the outline, so opacity meets the solid face without a step. By d = 1.5 the
    // rim is gone and the glow alone gives about 0.65.
    alpha = std::max(rim, glow);
}

std::vector<uint8_t> drawLogo(int width, int height) {
    const std::string text = "SHOWCORE";
    const float cell = 9.0f;
    const float textWidth = TextShape::width(text, cell), textHeight = TextShape::height(cell);
    const TextShape shape(text, (width - textWidth) * 0.5f, (height - textHeight) * 0.5f - 12.0f, cell);
    // A thin underline that glows like the letters.
    const float lineTop = shape.bottom() + 18.0f, lineLeft = (width - textWidth) * 0.5f;

    std::vector<uint8_t> pixels(static_cast<size_t>(width) * height * 4);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            const float fx = x + 0.5f, fy = y + 0.5f;
            Colour colour{0.0f, 0.0f, 0.0f};
            float alpha = 0.0f;
            shadeLetters(shape, fx, fy, colour, alpha);

            const float along = std::clamp((fx - lineLeft) / textWidth, 0.0f, 1.0f);
            const float outside = std::max(std::max(lineLeft - fx, fx - (lineLeft + textWidth)), 0.0f);
            // Subtracting 1.5 makes a solid band three pixel rows high; beyond it the distance
            // grows and the line fades.
            const float across = std::max(std::fabs(fy - lineTop) - 1.5f, 0.0f);
            const float lineDistance = std::hypot(across, outside);
            const float line = std::exp(-lineDistance / 4.0f) * (lineDistance < 0.5f ? 1.0f : 0.7f);
            // The stronger of the two replaces the other instead of adding to it, so overlapping
            // glows don't build up.
            if (line > alpha) {
                colour = mix(mix(cyan, magenta, along), white, lineDistance < 0.5f ? 0.4f : 0.0f);
                alpha = line;
            }

            uint8_t* p = &pixels[(static_cast<size_t>(y) * width + x) * 4];
            // Colour is stored without multiplying by alpha, as PNG expects.
            p[0] = toByte(colour.r);
            p[1] = toByte(colour.g);
            p[2] = toByte(colour.b);
            p[3] = toByte(alpha);
        }
    }
    return pixels;
}

std::vector<uint8_t> drawGuiLogo(int size) {
    const float cell = 7.0f;
    const float textWidth = TextShape::width("SHOW", cell), textHeight = TextShape::height(cell);
    const float gap = 22.0f;
    const float top = (size - (2.0f * textHeight + gap)) * 0.5f;
    // One textWidth centres both words because both have four letters; words of different lengths
    // would need their own widths.
    const TextShape upper("SHOW", (size - textWidth) * 0.5f, top, cell);
    const TextShape lower("CORE", (size - textWidth) * 0.5f, top + textHeight + gap, cell);
    const Colour backTop{0.02f, 0.01f, 0.06f}, backBottom{0.16f, 0.03f, 0.22f};
    const float centre = size * 0.5f, ringRadius = size * 0.46f;

    std::vector<uint8_t> pixels(static_cast<size_t>(size) * size * 3);
    for (int y = 0; y < size; ++y) {
        for (int x = 0; x < size; ++x) {
            const float fx = x + 0.5f, fy = y + 0.5f;
            Colour colour = mix(backTop, backBottom, fy / size);
            // A neon ring around the letters.
            const float ring = std::fabs(std::hypot(fx - centre, fy - centre) - ringRadius);
            // A narrow bright core plus a wider faint halo. On the ring itself they sum to 1.35,
            // which toByte later limits.
            const float ringGlow = std::exp(-ring * ring / 2.0f) + std::exp(-ring / 6.0f) * 0.35f;
            const Colour ringColour = mix(cyan, magenta, fy / size);
            colour = {colour.r + ringColour.r * ringGlow, colour.g + ringColour.g * ringGlow,
                      colour.b + ringColour.b * ringGlow};
            for (const TextShape* shape : {&upper, &lower}) {
                Colour letter;
                float alpha = 0.0f;
                shadeLetters(*shape, fx, fy, letter, alpha);
                // Opacity is used as the blend weight here because this picture has no alpha
                // channel; the letters' glow tints the backdrop and ring.
                colour = mix(colour, letter, alpha);
            }
            uint8_t* p = &pixels[(static_cast<size_t>(y) * size + x) * 3];
            p[0] = toByte(colour.r);
            p[1] = toByte(colour.g);
            p[2] = toByte(colour.b);
        }
    }
    return pixels;
}

} // namespace

int main(int argc, char** argv) {
    std::string folder = argc > 1 ? argv[1] : "resources/graphics/";
    // File names are appended directly, so the separator must be there. An empty argument is left
    // alone, which keeps the names relative to the current directory.
    if (!folder.empty() && folder.back() != '/')
        folder += '/';

    const int logoWidth = 512, logoHeight = 256, guiSize = 240;
    std::string error;
    // If the first write fails, the second picture is neither drawn nor written, and error holds
    // the message for the one that failed.
    if (!writePng(folder + "logo.png", logoWidth, logoHeight, 4, drawLogo(logoWidth, logoHeight), error) ||
        !writePng(folder + "guilogo.png", guiSize, guiSize, 3, drawGuiLogo(guiSize), error)) {
        std::cerr << "make_logo: " << error << std::endl;
        return 1;
    }
    std::cout << "Wrote " << folder << "logo.png and " << folder << "guilogo.png" << std::endl;
    return 0;
}
