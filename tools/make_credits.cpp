// Draws the end credits of the show: credits.png, lines of glowing dot-font text on a dark, half
// transparent panel (512 x 256 RGBA), so that they stay readable over a bright sky. Usage: make_credits
// [output folder, default resources/graphics/]
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <iostream>
#include <string>
#include <vector>

#include "DotFont.h"
#include "assets/PngWriter.h"

namespace {

// Renders a fixed list of text lines into an RGBA buffer and saves it as a PNG. The lines are
// measured first, which sets the shared block bounds that the panel's shape depends on. Then the
// glyph dots are stamped into a coverage map, with a parallel map of line numbers. Last, each
// pixel gathers the dots near it and blends dot or glow over the panel.
constexpr int width = 512, height = 256, scale = 3;

struct Line {
    const char* text;
    float r, g, b;
};

// An empty text still takes up a full row, which leaves a blank gap. A letter is 18 pixels wide,
// so a line of up to 28 letters (504 pixels) fits the picture; the stamping loop does not clip.
const Line lines[] = {
    {"A REAL-TIME DEMO", 0.3f, 0.95f, 1.0f},     {"CODE, PIXELS AND MUSIC", 1.0f, 0.45f, 0.9f},
    {"BY THE SHOWCORE CREW", 1.0f, 0.45f, 0.9f}, {"", 0.0f, 0.0f, 0.0f},
    {"THANKS FOR WATCHING", 1.0f, 0.8f, 0.35f},
};

// The panel behind the text: a dark violet box round the block of lines with soft edges.
constexpr float panel[3] = {0.03f, 0.0f, 0.07f};
constexpr float panelOpacity = 0.6f;
constexpr int panelMargin = 10, panelSoftness = 8;
int blockTop = 0, blockBottom = 0, blockLeft = 0, blockRight = 0; // set by drawCredits

// Measures the distance to the block grown by the margin, which rounds the corners of the fade.
// Opacity is 0.6 inside, 0.3 at 4 pixels out and 0 from 8 pixels on.
float panelAlpha(int x, int y) {
    const int dx = std::max({blockLeft - panelMargin - x, x - (blockRight + panelMargin), 0});
    const int dy = std::max({blockTop - panelMargin - y, y - (blockBottom + panelMargin), 0});
    const float distance = std::sqrt(static_cast<float>(dx * dx + dy * dy));
    return panelOpacity * std::clamp(1.0f - distance / panelSoftness, 0.0f, 1.0f);
}

std::vector<uint8_t> drawCredits() {
    // Coverage of the dots first, then a soft glow around them.
    std::vector<float> core(static_cast<size_t>(width) * height, 0.0f);
    // Runs parallel to core: the index of the line that lit a pixel, or -1 where there is no dot.
    std::vector<int> lineOf(core.size(), -1);
    const int lineCount = static_cast<int>(sizeof lines / sizeof lines[0]);
    const int lineHeight = 10 * scale;
    int y = (height - lineCount * lineHeight) / 2;
    blockTop = y;
    // A row is 7 dots of glyph and 3 of spacing; the last spacing is taken off. Five lines give 53
    // to 194.
    blockBottom = y + lineCount * lineHeight - 3 * scale;
    blockLeft = width;
    blockRight = 0;
    for (const Line& line : lines) {
        // A letter advances 6 dots, 5 of glyph and 1 of gap, and the last gap is dropped. Empty
        // text gives -3 and is skipped below.
        const int textWidth = static_cast<int>(std::string(line.text).size()) * 6 * scale - scale;
        if (textWidth <= 0)
            continue;
        blockLeft = std::min(blockLeft, (width - textWidth - scale) / 2);
        blockRight = std::max(blockRight, (width - textWidth - scale) / 2 + textWidth);
    }
    for (int l = 0; l < lineCount; ++l, y += lineHeight) {
        const std::string text = lines[l].text;
        int x = (width - static_cast<int>(text.size()) * 6 * scale) / 2;
        for (char letter : text) {
            if (const dotfont::Glyph* glyph = dotfont::glyphOf(letter))
                for (int r = 0; r < 7; ++r)
                    for (int c = 0; c < 5; ++c)
                        if (glyph->rows[r][c] == '#')
                            for (int dy = 0; dy < scale - 1; ++dy)
                                for (int dx = 0; dx < scale - 1; ++dx) {
                                    const size_t at = static_cast<size_t>(y + r * scale + dy) * width +
                                                      static_cast<size_t>(x + c * scale + dx);
                                    core[at] = 1.0f;
                                    lineOf[at] = l;
                                }
            // Characters without a glyph advance too, which keeps the text aligned with the
            // measured width.
            x += 6 * scale;
        }
    }
    std::vector<uint8_t> rgba(core.size() * 4, 0);
    constexpr int reach = 4;
    for (int py = 0; py < height; ++py)
        for (int px = 0; px < width; ++px) {
            float glow = 0.0f;
            int line = -1;
            for (int dy = -reach; dy <= reach; ++dy)
                for (int dx = -reach; dx <= reach; ++dx) {
                    const int sx = px + dx, sy = py + dy;
                    if (sx < 0 || sy < 0 || sx >= width || sy >= height)
                        continue;
                    const size_t at = static_cast<size_t>(sy) * width + static_cast<size_t>(sx);
                    if (core[at] > 0.0f) {
                        // The maximum, not a sum, so only the nearest dot counts and dense letters
                        // glow no brighter.
                        glow = std::max(glow, std::exp(-static_cast<float>(dx * dx + dy * dy) / 6.0f));
                        // Any dot in reach will do: rows of dots in different lines lie over 10
                        // pixels apart, more than the window spans.
                        line = lineOf[at];
                    }
                }
            const size_t at = static_cast<size_t>(py) * width + static_cast<size_t>(px);
            const float back = panelAlpha(px, py);
            if (line < 0) {
                for (int c = 0; c < 3; ++c)
                    rgba[at * 4 + static_cast<size_t>(c)] =
                        static_cast<uint8_t>(std::lround(255.0f * panel[c]));
                rgba[at * 4 + 3] = static_cast<uint8_t>(std::lround(255.0f * back));
                continue;
            }
            const Line& colour = lines[line];
            // The dots themselves are nearly white; the glow carries the line's colour.
            const float white = core[at] > 0.0f ? 0.6f : 0.0f;
            auto channel = [&](float c) {
                return static_cast<uint8_t>(std::lround(255.0f * std::min(1.0f, c * (1.0f - white) + white)));
            };
            // The letter and its glow over the panel ("over" of two layers).
            const float letter = core[at] > 0.0f ? 1.0f : glow * 0.7f;
            // At one pixel from a dot, letter is about 0.59; over a panel of 0.6 this gives about
            // 0.84.
            const float alpha = letter + back * (1.0f - letter);
            const float own[3] = {colour.r, colour.g, colour.b};
            for (int c = 0; c < 3; ++c) {
                const float lit = static_cast<float>(channel(own[c])) / 255.0f;
                // PNG colour is not premultiplied, hence the division. Alpha is above zero here,
                // because a dot in reach always leaves some glow.
                const float mixed = (lit * letter + panel[c] * back * (1.0f - letter)) / alpha;
                rgba[at * 4 + static_cast<size_t>(c)] = static_cast<uint8_t>(std::lround(255.0f * mixed));
            }
            rgba[at * 4 + 3] = static_cast<uint8_t>(std::lround(255.0f * alpha));
        }
    return rgba;
}

} // namespace

int main(int argc, char** argv) {
    // The file name is appended directly, so the argument must end with a slash.
    const std::string folder = argc > 1 ? argv[1] : "resources/graphics/";
    std::string error;
    if (!writePng(folder + "credits.png", width, height, 4, drawCredits(), error)) {
        std::cerr << "make_credits: " << error << "\n";
        return 1;
    }
    std::cout << "make_credits: wrote " << folder << "credits.png\n";
    return 0;
}
