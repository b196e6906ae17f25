#pragma once
// How well a line of text stands out on a captured frame: the luminance contrast ratio of its
// letters against what is around them. The text is a picture (RGBA, the letters' own dots opaque)
// shown by a DisplayTexture at a known place, so each pixel of the frame is known to be a letter,
// its glow, or what is behind it.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

namespace textcontrast {

// A picture of w x h pixels, `channels` bytes each (3 or 4), the bottom row first (as loadPng
// gives them and as GL reads a frame and takes a texture).
struct Picture {
    int width = 0, height = 0, channels = 0;
    const uint8_t* pixels = nullptr;
};

// Where the DisplayTexture shows the text: its centre and half sizes in eye space, and the
// frustum's half sizes at distance 1 (the show's letterbox: 1 and 0.5625).
struct Placement {
    float x = 0.0f, y = 0.0f, z = -3.0f, xscale = 1.0f, yscale = 1.0f;
    float halfWidth = 1.0f, halfHeight = 0.5625f;
};

struct Line {
    int firstRow = 0, lastRow = 0;          // rows of the text picture, counted from its bottom
    int letterPixels = 0, behindPixels = 0; // pixels of the frame measured
    double letters = 0.0;                   // median relative luminance of the letters
    double behind = 0.0;                    // luminance of the brightest tenth of what is behind
    double ratio = 0.0;                     // (lighter + 0.05) / (darker + 0.05), at least 1
};

// Relative luminance of an sRGB colour, 0 (black) to 1 (white).
inline double luminance(const uint8_t* rgb) {
    auto linear = [](uint8_t c) {
        const double v = c / 255.0;
        return v <= 0.04045 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * linear(rgb[0]) + 0.7152 * linear(rgb[1]) + 0.0722 * linear(rgb[2]);
}

inline double contrastRatio(double a, double b) {
    return (std::max(a, b) + 0.05) / (std::min(a, b) + 0.05);
}

// One entry per line of text (a band of rows holding opaque dots). Letters: frame pixels whose
// text pixel is an opaque dot. Behind: frame pixels within `margin` text pixels of the line's box
// and farther than `glowReach` from every dot, so neither the letters nor their glow count.
inline std::vector<Line> measure(const Picture& frame, const Picture& text, const Placement& at,
                                 int margin = 8, int glowReach = 5) {
    std::vector<Line> lines;
    if (frame.channels < 3 || text.channels != 4 || at.z >= 0.0f || at.xscale <= 0.0f || at.yscale <= 0.0f)
        return lines;
    const int tw = text.width, th = text.height;
    auto dot = [&](int x, int y) { return text.pixels[(static_cast<size_t>(y) * tw + x) * 4 + 3] == 255; };
    // Bands of rows with dots: the lines; and each line's columns.
    std::vector<int> lineOfRow(static_cast<size_t>(th), -1);
    std::vector<std::pair<int, int>> columns;
    for (int y = 0; y < th; ++y) {
        int left = tw, right = -1;
        for (int x = 0; x < tw; ++x)
            if (dot(x, y)) {
                left = std::min(left, x);
                right = std::max(right, x);
            }
        if (right < 0)
            continue;
        // The dots of a letter are apart by a row or two: a wider gap starts a new line.
        if (lines.empty() || lines.back().lastRow < y - 3) {
            lines.push_back(Line{y, y});
            columns.push_back({left, right});
        }
        lines.back().lastRow = y;
        columns.back().first = std::min(columns.back().first, left);
        columns.back().second = std::max(columns.back().second, right);
    }
    for (size_t l = 0; l < lines.size(); ++l)
        for (int y = std::max(0, lines[l].firstRow - margin);
             y <= std::min(th - 1, lines[l].lastRow + margin); ++y)
            lineOfRow[static_cast<size_t>(y)] = lineOfRow[static_cast<size_t>(y)] < 0
                                                    ? static_cast<int>(l)
                                                    : lineOfRow[static_cast<size_t>(y)];
    // Distance to the nearest dot, in text pixels, capped just past the glow's reach.
    std::vector<int> near(static_cast<size_t>(tw) * th, glowReach + 1);
    for (int y = 0; y < th; ++y)
        for (int x = 0; x < tw; ++x)
            if (dot(x, y))
                for (int dy = -glowReach; dy <= glowReach; ++dy)
                    for (int dx = -glowReach; dx <= glowReach; ++dx) {
                        const int sx = x + dx, sy = y + dy;
                        if (sx < 0 || sy < 0 || sx >= tw || sy >= th)
                            continue;
                        int& d = near[static_cast<size_t>(sy) * tw + sx];
                        d = std::min(d, std::max(std::abs(dx), std::abs(dy)));
                    }
    std::vector<std::vector<double>> letters(lines.size()), behind(lines.size());
    const float depth = -at.z;
    for (int py = 0; py < frame.height; ++py)
        for (int px = 0; px < frame.width; ++px) {
            // The frame pixel's point on the text's plane, then its place on the text picture.
            const float ndcX =
                (static_cast<float>(px) + 0.5f) / static_cast<float>(frame.width) * 2.0f - 1.0f;
            const float ndcY =
                (static_cast<float>(py) + 0.5f) / static_cast<float>(frame.height) * 2.0f - 1.0f;
            const float u = (ndcX * at.halfWidth * depth - at.x) / (2.0f * at.xscale) + 0.5f;
            const float v = (ndcY * at.halfHeight * depth - at.y) / (2.0f * at.yscale) + 0.5f;
            const int tx = static_cast<int>(std::floor(u * static_cast<float>(tw)));
            const int ty = static_cast<int>(std::floor(v * static_cast<float>(th)));
            if (tx < 0 || ty < 0 || tx >= tw || ty >= th)
                continue;
            const int l = lineOfRow[static_cast<size_t>(ty)];
            if (l < 0 || tx < columns[static_cast<size_t>(l)].first - margin ||
                tx > columns[static_cast<size_t>(l)].second + margin)
                continue;
            const double lum = luminance(&frame.pixels[(static_cast<size_t>(py) * frame.width + px) *
                                                       static_cast<size_t>(frame.channels)]);
            const int d = near[static_cast<size_t>(ty) * tw + tx];
            if (d == 0 && ty >= lines[static_cast<size_t>(l)].firstRow &&
                ty <= lines[static_cast<size_t>(l)].lastRow)
                letters[static_cast<size_t>(l)].push_back(lum);
            else if (d > glowReach)
                behind[static_cast<size_t>(l)].push_back(lum);
        }
    for (size_t l = 0; l < lines.size(); ++l) {
        Line& line = lines[l];
        line.letterPixels = static_cast<int>(letters[l].size());
        line.behindPixels = static_cast<int>(behind[l].size());
        if (letters[l].empty() || behind[l].empty())
            continue;
        auto rank = [](std::vector<double>& values, double share) {
            const size_t k =
                std::min(values.size() - 1, static_cast<size_t>(share * static_cast<double>(values.size())));
            std::nth_element(values.begin(), values.begin() + static_cast<long>(k), values.end());
            return values[k];
        };
        line.letters = rank(letters[l], 0.5);
        line.behind = rank(behind[l], 0.9);
        line.ratio = contrastRatio(line.letters, line.behind);
    }
    return lines;
}

} // namespace textcontrast
