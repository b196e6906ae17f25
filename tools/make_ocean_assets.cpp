// Paints the pictures of the beach scene at sunset: the sky with its striped sun (oceansky.png),
// the sky and sun as the sea mirrors them, tiling along the sea (oceanreflection.png), the beach
// in front with the sea left open (beach.png), two palm fronds for the foreground (leaf1.png,
// leaf2.png), and two particle sprites: a soft round spot (particletex2.png) and a four-rayed
// spark (spark.png). Everything comes from fixed numbers: every run writes the same bytes.
// Usage: make_ocean_assets [output folder, default resources/graphics/]
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <iostream>
#include <string>
#include <vector>

#include "assets/PngWriter.h"

namespace {

constexpr float pi = 3.14159265f;

struct Colour {
    float r, g, b;
};

Colour mix(Colour a, Colour b, float t) {
    return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t};
}
Colour add(Colour a, Colour b, float t) {
    return {a.r + b.r * t, a.g + b.g * t, a.b + b.b * t};
}

float clamp01(float v) {
    return std::clamp(v, 0.0f, 1.0f);
}
float smoothstep(float edge0, float edge1, float x) {
    const float t = clamp01((x - edge0) / (edge1 - edge0));
    return t * t * (3.0f - 2.0f * t);
}

uint8_t toByte(float v) {
    return static_cast<uint8_t>(std::lround(clamp01(v) * 255.0f));
}

// A picture of floats, top row first; written as 8-bit RGB or RGBA.
class Picture {
public:
    Picture(int width, int height)
        : width(width), height(height), pixels(static_cast<size_t>(width) * height) {}

    struct Pixel {
        Colour colour{0.0f, 0.0f, 0.0f};
        float alpha = 0.0f;
    };
    Pixel& at(int x, int y) { return pixels[static_cast<size_t>(y) * width + x]; }

    bool write(const std::string& path, int channels) const {
        std::vector<uint8_t> bytes;
        bytes.reserve(pixels.size() * channels);
        for (const Pixel& p : pixels) {
            bytes.push_back(toByte(p.colour.r));
            bytes.push_back(toByte(p.colour.g));
            bytes.push_back(toByte(p.colour.b));
            if (channels == 4)
                bytes.push_back(toByte(p.alpha));
        }
        std::string error;
        if (!writePng(path, width, height, channels, bytes, error)) {
            std::cerr << error << std::endl;
            return false;
        }
        std::cout << "wrote " << path << std::endl;
        return true;
    }

    int width, height;

private:
    std::vector<Pixel> pixels;
};

// A small fixed-sequence generator (the C library's differs between systems).
class Random {
public:
    explicit Random(uint32_t seed) : state(seed) {}
    float next() {
        state = state * 1664525u + 1013904223u;
        return static_cast<float>(state >> 8) / 16777216.0f;
    }

private:
    uint32_t state;
};

// Palette of the sunset.
const Colour night{0.04f, 0.0f, 0.13f};
const Colour violet{0.32f, 0.03f, 0.42f};
const Colour magenta{0.85f, 0.12f, 0.55f};
const Colour horizonGlow{1.0f, 0.42f, 0.38f};
const Colour sunTop{1.0f, 0.93f, 0.35f};
const Colour sunBottom{1.0f, 0.22f, 0.62f};
const Colour cyan{0.25f, 0.92f, 1.0f};
const Colour silhouette{0.05f, 0.0f, 0.09f};

// Where the sea meets the sky, as a fraction of the screen height from the top.
constexpr float horizon = 0.5f;

// The sun's stripes: gaps that widen toward its lower edge. s runs 0 (top) to 1 (bottom).
float sunStripe(float s) {
    if (s < 0.45f)
        return 1.0f;
    const float band = (s - 0.45f) / 0.55f; // 0 ... 1 over the lower part
    const float period = 0.09f;
    const float gap = 0.12f + 0.55f * band;
    const float phase = std::fmod(s - 0.45f, period) / period;
    return phase > gap ? 1.0f : 0.0f;
}

// The sky behind the sea, meant to fill the screen (16:9): gradient, stars, striped sun.
bool paintSky(const std::string& folder) {
    Picture sky(512, 288);
    Random random(7);
    const float aspect = 16.0f / 9.0f;
    const float sunX = 0.5f, sunY = horizon - 0.13f, sunRadius = 0.26f;
    for (int y = 0; y < sky.height; ++y) {
        const float fy = (y + 0.5f) / sky.height;
        for (int x = 0; x < sky.width; ++x) {
            const float fx = (x + 0.5f) / sky.width;
            Colour c;
            const float h = fy / horizon; // 0 at the top, 1 at the horizon
            if (h < 0.55f)
                c = mix(night, violet, smoothstep(0.0f, 0.55f, h));
            else if (h < 0.85f)
                c = mix(violet, magenta, smoothstep(0.55f, 0.85f, h));
            else
                c = mix(magenta, horizonGlow, smoothstep(0.85f, 1.0f, std::min(h, 1.0f)));
            // The sun, round on the screen.
            const float dx = (fx - sunX) * aspect, dy = fy - sunY;
            const float r = std::sqrt(dx * dx + dy * dy);
            c = add(c, horizonGlow,
                    0.35f * std::exp(-std::max(r - sunRadius, 0.0f) * 9.0f) * (h < 1.0f ? 1.0f : 0.0f));
            const float inside = smoothstep(sunRadius + 0.004f, sunRadius - 0.004f, r);
            const float s = (fy - (sunY - sunRadius)) / (2.0f * sunRadius);
            if (inside > 0.0f && fy < horizon) {
                const Colour sun = mix(sunTop, sunBottom, smoothstep(0.1f, 0.9f, s));
                c = mix(c, sun, inside * sunStripe(s));
            }
            sky.at(x, y).colour = c;
            sky.at(x, y).alpha = 1.0f;
        }
    }
    // Stars in the upper sky, dimmer lower down.
    for (int i = 0; i < 140; ++i) {
        const int x = static_cast<int>(random.next() * sky.width);
        const float fy = random.next() * random.next() * 0.38f;
        const int y = static_cast<int>(fy * sky.height);
        const float brightness = (0.4f + 0.6f * random.next()) * (1.0f - fy / 0.38f);
        Colour& c = sky.at(x, y).colour;
        c = mix(c, Colour{0.9f, 0.85f, 1.0f}, brightness);
    }
    return sky.write(folder + "oceansky.png", 3);
}

// The sky and the sun's path as the sea mirrors them. u runs across the sea (0.5 is the middle),
// v along it; the picture repeats along v, so it tiles top to bottom.
bool paintReflection(const std::string& folder) {
    Picture picture(256, 256);
    const int bars = 20;
    Random random(11);
    std::vector<float> barWidth(bars), barShift(bars);
    for (int i = 0; i < bars; ++i) {
        barWidth[i] = 0.05f + 0.07f * random.next();
        barShift[i] = (random.next() - 0.5f) * 0.03f;
    }
    for (int y = 0; y < picture.height; ++y) {
        const float fv = (y + 0.5f) / picture.height;
        const float barPosition = fv * bars;
        const int bar = static_cast<int>(barPosition) % bars;
        const float within = barPosition - std::floor(barPosition);
        for (int x = 0; x < picture.width; ++x) {
            const float fu = (x + 0.5f) / picture.width;
            const float centre = std::fabs(fu - 0.5f);
            Colour c = mix(magenta, violet, smoothstep(0.0f, 0.45f, centre));
            c = mix(c, night, smoothstep(0.3f, 0.5f, centre) * 0.6f);
            // Broken bars of sunlight down the middle.
            const float half = barWidth[bar];
            const float across = smoothstep(half, half * 0.7f, std::fabs(fu - 0.5f - barShift[bar]));
            const float along = smoothstep(0.0f, 0.15f, within) * smoothstep(0.75f, 0.55f, within);
            const Colour sun = mix(sunTop, sunBottom, std::fabs(fu - 0.5f) / 0.12f);
            c = mix(c, sun, across * along);
            picture.at(x, y).colour = c;
        }
    }
    // Thin light streaks across the whole sea, wrapping at the edges.
    for (int i = 0; i < 90; ++i) {
        const int y = static_cast<int>(random.next() * picture.height);
        const int x0 = static_cast<int>(random.next() * picture.width);
        const int length = 6 + static_cast<int>(random.next() * 26);
        const Colour tint = random.next() < 0.5f ? cyan : magenta;
        for (int k = 0; k < length; ++k) {
            const float t = std::sin(pi * (k + 0.5f) / length);
            Colour& c = picture.at((x0 + k) % picture.width, y).colour;
            c = mix(c, tint, 0.35f * t);
        }
    }
    return picture.write(folder + "oceanreflection.png", 3);
}

// The beach in front: dark sand with a glowing grid, a foam line along the water, an island on
// the horizon. Only the upper two thirds of the picture are shown, stretched over the screen;
// the sea and the sky stay transparent.
bool paintBeach(const std::string& folder) {
    Picture beach(512, 512);
    const float shown = 0.664f; // the part of the picture's height on the screen
    auto shoreline = [](float fx) {
        return 0.84f - 0.19f * std::exp(-std::pow(fx / 0.33f, 2.0f)) + 0.012f * std::sin(fx * 23.0f) -
               0.05f * smoothstep(0.75f, 1.0f, fx);
    };
    auto island = [](float fx) {
        // Two low hills on the right of the horizon.
        const float a = 0.045f * std::exp(-std::pow((fx - 0.80f) / 0.07f, 2.0f));
        const float b = 0.028f * std::exp(-std::pow((fx - 0.90f) / 0.05f, 2.0f));
        return horizon - std::max(a, b);
    };
    for (int y = 0; y < beach.height; ++y) {
        const float screenY = (y + 0.5f) / (beach.height * shown); // 0 top ... 1 bottom of the screen
        for (int x = 0; x < beach.width; ++x) {
            const float fx = (x + 0.5f) / beach.width;
            Picture::Pixel& p = beach.at(x, y);
            const float pixel = 1.0f / (beach.height * shown);
            // Island: a silhouette with a pink rim on top.
            const float top = island(fx);
            if (screenY > top && screenY < horizon + 0.004f && top < horizon - 0.002f) {
                const float rim = smoothstep(top + 3.0f * pixel, top, screenY);
                p.colour = mix(silhouette, magenta, rim * 0.8f);
                p.alpha = smoothstep(top, top + pixel, screenY);
                continue;
            }
            const float shore = shoreline(fx);
            const float depth = screenY - shore; // below the shoreline: sand
            if (depth < 0.0f) {
                // Foam glow on the water just above the sand.
                const float glow = std::exp(depth / 0.012f);
                p.colour = cyan;
                p.alpha = 0.55f * glow;
                continue;
            }
            // Sand: dark, a little lighter at the wet edge, with a perspective grid.
            Colour c = mix(Colour{0.16f, 0.03f, 0.2f}, silhouette, smoothstep(0.0f, 0.25f, depth));
            const float perspective = std::max(screenY - horizon, 0.02f);
            const float rowScale = 1.6f, columnScale = 1.8f;
            const float row = rowScale / perspective; // distance into the screen
            const float column = (fx - 0.5f) * columnScale / perspective;
            // Distances to the nearest lines, in screen units, so every line is equally thin.
            const float rowDistance = std::fabs(row - std::round(row)) * perspective * perspective / rowScale;
            const float columnDistance = std::fabs(column - std::round(column)) * perspective / columnScale;
            const float lineWidth = 0.0025f;
            const float grid = std::max(smoothstep(lineWidth * 1.6f, lineWidth * 0.4f, rowDistance),
                                        smoothstep(lineWidth * 1.6f, lineWidth * 0.4f, columnDistance));
            c = mix(c, magenta, grid * 0.75f * smoothstep(0.0f, 0.05f, depth));
            // Foam: a bright cyan line at the water's edge.
            c = mix(c, cyan, std::exp(-depth / 0.006f));
            p.colour = c;
            p.alpha = smoothstep(0.0f, pixel, depth + pixel * 0.5f);
        }
    }
    return beach.write(folder + "beach.png", 4);
}

// A palm frond cluster hanging into the picture from one top corner. The picture is drawn over
// the screen with its upper two thirds; x runs over the full width.
class Frond {
public:
    Frond(float x0, float y0, float x1, float y1, float x2, float y2) : p{x0, y0, x1, y1, x2, y2} {}

    void point(float t, float& x, float& y) const {
        const float a = (1 - t) * (1 - t), b = 2 * (1 - t) * t, c = t * t;
        x = a * p[0] + b * p[2] + c * p[4];
        y = a * p[1] + b * p[3] + c * p[5];
    }
    void tangent(float t, float& x, float& y) const {
        x = 2 * (1 - t) * (p[2] - p[0]) + 2 * t * (p[4] - p[2]);
        y = 2 * (1 - t) * (p[3] - p[1]) + 2 * t * (p[5] - p[3]);
        const float length = std::sqrt(x * x + y * y);
        x /= length;
        y /= length;
    }

private:
    float p[6];
};

// Coverage of a tapered blade from (ax, ay) to (bx, by) with the given width at its base.
void blade(Picture& picture, std::vector<float>& coverage, std::vector<float>& rim, float ax, float ay,
           float bx, float by, float width) {
    const int x0 = std::max(0, static_cast<int>(std::min(ax, bx) - width - 2));
    const int x1 = std::min(picture.width - 1, static_cast<int>(std::max(ax, bx) + width + 2));
    const int y0 = std::max(0, static_cast<int>(std::min(ay, by) - width - 2));
    const int y1 = std::min(picture.height - 1, static_cast<int>(std::max(ay, by) + width + 2));
    const float dx = bx - ax, dy = by - ay;
    const float lengthSquared = dx * dx + dy * dy;
    if (lengthSquared <= 0.0f)
        return;
    for (int y = y0; y <= y1; ++y) {
        for (int x = x0; x <= x1; ++x) {
            const float px = x + 0.5f - ax, py = y + 0.5f - ay;
            const float s = std::clamp((px * dx + py * dy) / lengthSquared, 0.0f, 1.0f);
            const float ex = px - s * dx, ey = py - s * dy;
            const float distance = std::sqrt(ex * ex + ey * ey);
            const float half = width * (1.0f - s) * std::sqrt(std::min(s * 6.0f + 0.2f, 1.0f));
            const float inside = clamp01(half - distance + 0.5f);
            if (inside <= 0.0f)
                continue;
            const size_t i = static_cast<size_t>(y) * picture.width + x;
            coverage[i] = std::max(coverage[i], inside);
            // The outline glows: strongest at the edge, gone a pixel and a half inside.
            const float edge = inside * smoothstep(1.8f, 0.2f, half - distance);
            rim[i] = std::max(rim[i], edge);
        }
    }
}

bool paintLeaves(const std::string& folder, const std::string& name, bool fromLeft, uint32_t seed) {
    Picture picture(512, 512);
    std::vector<float> coverage(static_cast<size_t>(picture.width) * picture.height, 0.0f);
    std::vector<float> rim(coverage.size(), 0.0f);
    Random random(seed);
    const float side = fromLeft ? 1.0f : -1.0f;
    const float baseX = fromLeft ? -40.0f : picture.width + 40.0f;
    const float baseY = -25.0f;
    // Three fronds fanning out from the corner: (length, direction in degrees below horizontal).
    const float fronds[3][2] = {{215.0f, 6.0f}, {185.0f, 36.0f}, {135.0f, 68.0f}};
    for (const auto& f : fronds) {
        const float length = f[0] * (0.9f + 0.2f * random.next());
        const float angle = (f[1] + (random.next() - 0.5f) * 10.0f) * pi / 180.0f;
        const float tipX = baseX + side * std::cos(angle) * length;
        const float tipY = baseY + std::sin(angle) * length + length * 0.35f;
        const float controlX = baseX + side * std::cos(angle) * length * 0.55f;
        const float controlY = baseY + std::sin(angle) * length * 0.55f - length * 0.12f;
        const Frond frond(baseX, baseY, controlX, controlY, tipX, tipY);
        // The stem.
        const int steps = 24;
        for (int i = 0; i < steps; ++i) {
            float ax, ay, bx, by;
            frond.point(static_cast<float>(i) / steps, ax, ay);
            frond.point(static_cast<float>(i + 1) / steps, bx, by);
            blade(picture, coverage, rim, ax, ay, bx, by, 4.0f - 3.0f * i / steps);
        }
        // Leaflets on both sides, longest in the middle, drooping and pointing toward the tip.
        const int leaflets = 26;
        for (int i = 2; i < leaflets; ++i) {
            const float t = static_cast<float>(i) / leaflets;
            float sx, sy, tx, ty;
            frond.point(t, sx, sy);
            frond.tangent(t, tx, ty);
            const float leafLength = length * 0.34f * std::pow(std::sin(pi * (0.15f + 0.85f * t)), 0.6f) *
                                     (0.85f + 0.3f * random.next());
            for (float hand : {-1.0f, 1.0f}) {
                const float spread = (55.0f + 10.0f * random.next()) * pi / 180.0f * hand;
                float dx = tx * std::cos(spread) - ty * std::sin(spread);
                float dy = tx * std::sin(spread) + ty * std::cos(spread);
                dy += 0.55f; // droop
                const float norm = std::sqrt(dx * dx + dy * dy);
                dx /= norm;
                dy /= norm;
                blade(picture, coverage, rim, sx, sy, sx + dx * leafLength, sy + dy * leafLength,
                      2.6f + 1.2f * (1.0f - t));
            }
        }
    }
    for (int y = 0; y < picture.height; ++y) {
        for (int x = 0; x < picture.width; ++x) {
            const size_t i = static_cast<size_t>(y) * picture.width + x;
            Picture::Pixel& p = picture.at(x, y);
            const Colour edge = mix(magenta, cyan, clamp01(static_cast<float>(y) / 340.0f));
            p.colour = mix(silhouette, edge, rim[i] * 0.85f);
            p.alpha = coverage[i];
        }
    }
    return picture.write(folder + name, 4);
}

// A round sprite, brightest in the middle; white, shaped by its alpha.
bool paintSprite(const std::string& folder, const std::string& name, bool rays) {
    Picture sprite(64, 64);
    for (int y = 0; y < sprite.height; ++y) {
        for (int x = 0; x < sprite.width; ++x) {
            const float dx = (x + 0.5f) / 32.0f - 1.0f, dy = (y + 0.5f) / 32.0f - 1.0f;
            const float r = std::sqrt(dx * dx + dy * dy);
            float a = std::exp(-r * r * 9.0f) * 0.8f + std::pow(clamp01(1.0f - r), 2.0f) * 0.2f;
            if (rays) {
                a = std::exp(-r * r * 14.0f) + std::pow(clamp01(1.0f - r), 3.0f) * 0.35f;
                a += std::exp(-std::fabs(dx) * 30.0f) * std::pow(clamp01(1.0f - std::fabs(dy)), 2.0f) * 0.7f;
                a += std::exp(-std::fabs(dy) * 30.0f) * std::pow(clamp01(1.0f - std::fabs(dx)), 2.0f) * 0.7f;
            }
            // Nothing at the border, so the square never shows.
            a *= smoothstep(1.0f, 0.9f, std::max(std::fabs(dx), std::fabs(dy)));
            sprite.at(x, y).colour = {1.0f, 1.0f, 1.0f};
            sprite.at(x, y).alpha = clamp01(a);
        }
    }
    return sprite.write(folder + name, 4);
}

} // namespace

int main(int argc, char** argv) {
    const std::string folder = argc > 1 ? argv[1] : "resources/graphics/";
    bool ok = paintSky(folder);
    ok = paintReflection(folder) && ok;
    ok = paintBeach(folder) && ok;
    ok = paintLeaves(folder, "leaf1.png", true, 21) && ok;
    ok = paintLeaves(folder, "leaf2.png", false, 42) && ok;
    ok = paintSprite(folder, "particletex2.png", false) && ok;
    ok = paintSprite(folder, "spark.png", true) && ok;
    return ok ? 0 : 1;
}
