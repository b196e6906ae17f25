// Draws the end credits of the show: credits.png, lines of glowing dot-font text on a transparent
// background (512 x 256 RGBA). Usage: make_credits [output folder, default resources/graphics/]
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <iostream>
#include <string>
#include <vector>

#include "DotFont.h"
#include "assets/PngWriter.h"

namespace {

constexpr int width = 512, height = 256, scale = 3;

struct Line {
    const char* text;
    float r, g, b;
};

const Line lines[] = {
    {"A REAL-TIME DEMO", 0.3f, 0.95f, 1.0f},     {"CODE, PIXELS AND MUSIC", 1.0f, 0.45f, 0.9f},
    {"BY THE SHOWCORE CREW", 1.0f, 0.45f, 0.9f}, {"", 0.0f, 0.0f, 0.0f},
    {"THANKS FOR WATCHING", 1.0f, 0.8f, 0.35f},
};

std::vector<uint8_t> drawCredits() {
    // Coverage of the dots first, then a soft glow around them.
    std::vector<float> core(static_cast<size_t>(width) * height, 0.0f);
    std::vector<int> lineOf(core.size(), -1);
    const int lineCount = static_cast<int>(sizeof lines / sizeof lines[0]);
    const int lineHeight = 10 * scale;
    int y = (height - lineCount * lineHeight) / 2;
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
                        glow = std::max(glow, std::exp(-static_cast<float>(dx * dx + dy * dy) / 6.0f));
                        line = lineOf[at];
                    }
                }
            if (line < 0)
                continue;
            const size_t at = static_cast<size_t>(py) * width + static_cast<size_t>(px);
            const Line& colour = lines[line];
            // The dots themselves are nearly white; the glow carries the line's colour.
            const float white = core[at] > 0.0f ? 0.6f : 0.0f;
            auto channel = [&](float c) {
                return static_cast<uint8_t>(std::lround(255.0f * std::min(1.0f, c * (1.0f - white) + white)));
            };
            rgba[at * 4 + 0] = channel(colour.r);
            rgba[at * 4 + 1] = channel(colour.g);
            rgba[at * 4 + 2] = channel(colour.b);
            rgba[at * 4 + 3] =
                static_cast<uint8_t>(std::lround(255.0f * (core[at] > 0.0f ? 1.0f : glow * 0.7f)));
        }
    return rgba;
}

} // namespace

int main(int argc, char** argv) {
    const std::string folder = argc > 1 ? argv[1] : "resources/graphics/";
    std::string error;
    if (!writePng(folder + "credits.png", width, height, 4, drawCredits(), error)) {
        std::cerr << "make_credits: " << error << "\n";
        return 1;
    }
    std::cout << "make_credits: wrote " << folder << "credits.png\n";
    return 0;
}
