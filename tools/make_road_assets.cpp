// Draws the pictures and the colour map of the endless road:
//   misc/roadmap.bin           12 rows x 100 tiles x RGB: asphalt, neon lane marks, kerbs, a ground grid
//   graphics/outrunbg.png      the backdrop: sunset sky, stars, mountains (tiles horizontally; alpha
//                              marks the mountains, which the effect draws again in front of the sun)
//   graphics/sun.png           the striped sun with its halo, drawn on its own over the road's end
//   graphics/treetex.png       a palm silhouette with alpha in the left 0.4062 of the width
//   graphics/car_straight.png  a sports car seen from behind, and car_left.png / car_right.png in turns
// Usage: make_road_assets [resources folder, default resources/]
// Every run writes the same bytes: no clock, no library random numbers.
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <fstream>
#include <functional>
#include <iostream>
#include <string>
#include <vector>

#include "assets/PngWriter.h"

namespace {

constexpr float pi = 3.14159265f;

struct Colour {
    float r, g, b, a;
};

Colour rgb(int r, int g, int b, float a = 1.0f) {
    return {static_cast<float>(r) / 255.0f, static_cast<float>(g) / 255.0f, static_cast<float>(b) / 255.0f,
            a};
}

Colour mix(Colour p, Colour q, float t) {
    t = std::clamp(t, 0.0f, 1.0f);
    return {p.r + (q.r - p.r) * t, p.g + (q.g - p.g) * t, p.b + (q.b - p.b) * t, p.a + (q.a - p.a) * t};
}

// Paints c over base with c's alpha.
Colour over(Colour base, Colour c) {
    const float a = c.a + base.a * (1.0f - c.a);
    if (a <= 0.0f)
        return {0.0f, 0.0f, 0.0f, 0.0f};
    auto channel = [&](float top, float bottom) { return (top * c.a + bottom * base.a * (1.0f - c.a)) / a; };
    return {channel(c.r, base.r), channel(c.g, base.g), channel(c.b, base.b), a};
}

float smoothstep(float e0, float e1, float x) {
    const float t = std::clamp((x - e0) / (e1 - e0), 0.0f, 1.0f);
    return t * t * (3.0f - 2.0f * t);
}

uint8_t toByte(float v) {
    return static_cast<uint8_t>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255.0f));
}

// A small deterministic generator (numbers from Numerical Recipes' LCG).
class Lcg {
public:
    explicit Lcg(uint32_t seed) : state(seed) {}
    float next() {
        state = state * 1664525u + 1013904223u;
        return static_cast<float>(state >> 8) / 16777216.0f;
    }

private:
    uint32_t state;
};

// Renders a picture by averaging n x n samples per pixel of a colour function over
// (x, y) in pixels, y counted from the bottom row. The colours are weighted by their alpha unless
// the alpha is only a mask over a picture that is also drawn opaque (weightByAlpha false).
std::vector<uint8_t> render(int width, int height, int channels, int n,
                            const std::function<Colour(float, float)>& shade, bool weightByAlpha = true) {
    std::vector<uint8_t> pixels(static_cast<size_t>(width) * height * channels);
    for (int row = 0; row < height; ++row) {
        const int py = height - 1 - row; // PNG rows run top first
        for (int px = 0; px < width; ++px) {
            float r = 0.0f, g = 0.0f, b = 0.0f, a = 0.0f;
            for (int sy = 0; sy < n; ++sy)
                for (int sx = 0; sx < n; ++sx) {
                    const Colour c = shade(static_cast<float>(px) + (static_cast<float>(sx) + 0.5f) / n,
                                           static_cast<float>(py) + (static_cast<float>(sy) + 0.5f) / n);
                    // Averaged with alpha weight, so edges keep their colour.
                    const float weight = weightByAlpha ? c.a : 1.0f;
                    r += c.r * weight;
                    g += c.g * weight;
                    b += c.b * weight;
                    a += c.a;
                }
            const float samples = static_cast<float>(n * n);
            const size_t at = (static_cast<size_t>(row) * width + px) * channels;
            const float total = weightByAlpha ? a : samples;
            const float w = total > 0.0f ? 1.0f / total : 0.0f;
            pixels[at] = toByte(r * w);
            pixels[at + 1] = toByte(g * w);
            pixels[at + 2] = toByte(b * w);
            if (channels == 4)
                pixels[at + 3] = toByte(a / samples);
        }
    }
    return pixels;
}

// ---------------------------------------------------------------------------------------------
// The colour map. Tiles are 0.07 world units; the road runs from tile 35 to tile 64.

std::vector<uint8_t> drawRoadmap() {
    constexpr int rows = 12;
    constexpr int tiles = 100;
    std::vector<uint8_t> bytes;
    bytes.reserve(rows * tiles * 3);
    const Colour asphaltLight = rgb(40, 30, 62);
    const Colour asphaltDark = rgb(28, 20, 46);
    const Colour ground = rgb(22, 6, 40);
    const Colour grid = rgb(230, 40, 200);
    const Colour kerbPink = rgb(255, 50, 170);
    const Colour kerbCyan = rgb(40, 230, 255);
    const Colour edgeLine = rgb(60, 235, 255);
    const Colour centreLine = rgb(255, 90, 200);
    for (int row = 0; row < rows; ++row) {
        const bool firstHalf = row < rows / 2;
        for (int k = 0; k < tiles; ++k) {
            Colour c = ground;
            const bool road = k >= 35 && k <= 64;
            const bool kerb = (k >= 33 && k <= 34) || (k >= 65 && k <= 66);
            if (road) {
                c = firstHalf ? asphaltLight : asphaltDark;
                if (k == 36 || k == 63)
                    c = edgeLine;
                else if ((k == 49 || k == 50) && row >= 1 && row <= 5)
                    c = centreLine;
            } else if (kerb) {
                c = (row / 3) % 2 == 0 ? kerbPink : kerbCyan;
            } else {
                // A glowing grid on the ground: a line across every repeat, lines along every 8 tiles.
                const int outward = k < 33 ? 32 - k : k - 67;
                if (row == 0 || outward % 8 == 4)
                    c = grid;
            }
            bytes.push_back(toByte(c.r));
            bytes.push_back(toByte(c.g));
            bytes.push_back(toByte(c.b));
        }
    }
    return bytes;
}

// ---------------------------------------------------------------------------------------------
// The backdrop. u runs once around the picture's width, v from 0 at the bottom to 1 at the top.
// The road and the haze cover it below v = 0.43; the effect shows 0.75 widths over 1.5 screens,
// so the picture is two views wide and one view never shows it twice.

constexpr int bgWidth = 2560;
constexpr int bgHeight = 512;
constexpr float horizon = 0.43f;

// A ridge that repeats exactly once across the width: whole-number frequencies only. The
// frequencies are prime to each other, so no part of the ridge looks like another part.
float ridge(float u, const std::array<float, 6>& phase, float base, float height) {
    const float w = 2.0f * pi * u;
    float h = 0.30f * std::sin(3.0f * w + phase[0]) + 0.30f * std::sin(7.0f * w + phase[1]) +
              0.20f * std::sin(11.0f * w + phase[2]) + 0.14f * std::sin(23.0f * w + phase[3]) +
              0.08f * std::sin(43.0f * w + phase[4]) + 0.04f * std::sin(89.0f * w + phase[5]);
    h = 0.5f + 0.5f * h;
    return base + height * std::clamp(h, 0.0f, 1.0f);
}

struct Star {
    float u, v, size, brightness;
};

std::vector<Star> makeStars() {
    Lcg random(20240611u);
    std::vector<Star> stars;
    for (int i = 0; i < 400; ++i) {
        Star s;
        s.u = random.next();
        s.v = 0.62f + 0.33f * random.next();
        s.size = 0.6f + 1.1f * random.next() * random.next();
        s.brightness = 0.35f + 0.65f * random.next();
        stars.push_back(s);
    }
    return stars;
}

Colour skyAt(float v) {
    const Colour top = rgb(18, 4, 42);
    const Colour middle = rgb(86, 14, 118);
    const Colour low = rgb(220, 40, 150);
    const Colour glow = rgb(255, 120, 150);
    const float t = std::clamp((v - horizon) / (0.95f - horizon), 0.0f, 1.0f); // 0 at horizon, 1 at top
    if (t > 0.55f)
        return mix(middle, top, (t - 0.55f) / 0.45f);
    if (t > 0.12f)
        return mix(low, middle, (t - 0.12f) / 0.43f);
    return mix(glow, low, t / 0.12f);
}

// The sky with its stars (alpha 0) and two mountain ranges with a neon rim along each ridge
// (alpha 1); they fill everything below.
Colour backdrop(float x, float y, const std::vector<Star>& stars) {
    const float u = x / bgWidth;
    const float v = y / bgHeight;
    Colour c = skyAt(v);

    // Stars, fading out towards the warm part of the sky.
    for (const Star& s : stars) {
        float dx = std::fabs(x - s.u * bgWidth);
        dx = std::min(dx, bgWidth - dx);
        if (dx > 4.0f)
            continue;
        const float dy = y - s.v * bgHeight;
        const float d2 = dx * dx + dy * dy;
        if (d2 < s.size * s.size * 4.0f) {
            const float fade = smoothstep(0.6f, 0.8f, v);
            const float a = s.brightness * fade * std::exp(-d2 / (s.size * s.size));
            c = over(c, rgb(255, 230, 255, std::clamp(a, 0.0f, 1.0f)));
        }
    }
    // The sky's alpha is 0 but its colour is kept: the first pass draws the picture opaque.
    float mountain = 0.0f;

    const float far = ridge(u, {0.3f, 1.7f, 4.1f, 2.2f, 0.9f, 5.0f}, horizon - 0.02f, 0.2f);
    const float near = ridge(u, {2.5f, 0.4f, 5.3f, 1.1f, 3.3f, 2.6f}, horizon - 0.06f, 0.13f);
    const float pixelV = 1.0f / bgHeight;
    if (v <= far) {
        Colour m = mix(rgb(40, 8, 72), rgb(70, 16, 108), (v - (horizon - 0.1f)) / 0.25f);
        if (far - v < 2.0f * pixelV)
            m = rgb(255, 80, 210);
        c = m;
        mountain = 1.0f;
    }
    if (v <= near) {
        Colour m = mix(rgb(14, 3, 30), rgb(30, 6, 56), (v - (horizon - 0.1f)) / 0.2f);
        if (near - v < 2.0f * pixelV)
            m = rgb(60, 220, 255);
        c = m;
        mountain = 1.0f;
    }
    return {c.r, c.g, c.b, mountain};
}

// The sun: a halo, then the disc, yellow above and pink below, cut by widening stripes. The
// picture is square and shows 1.6 disc radii on each side of the middle; the effect stretches it
// to the screen's 16:9 so that the disc stays round.
constexpr int sunSize = 512;
constexpr float sunReach = 1.6f;

Colour sun(float x, float y) {
    const float du = (x / sunSize * 2.0f - 1.0f) * sunReach;
    const float dv = (y / sunSize * 2.0f - 1.0f) * sunReach;
    const float r = std::sqrt(du * du + dv * dv);
    if (r > 1.0f)
        return rgb(255, 70, 160, 0.55f * std::exp(-(r - 1.0f) * 5.0f) * (1.0f - smoothstep(1.4f, 1.6f, r)));
    const Colour disc = mix(rgb(255, 40, 140), rgb(255, 225, 80), (dv + 0.8f) / 1.6f);
    const float below = 0.55f - dv; // stripes start well above the centre
    if (below > 0.0f) {
        const float period = 0.16f;
        const float phase = std::fmod(below, period) / period;
        const float width = 0.08f + 0.5f * (below / 1.55f);
        if (phase < width)
            return rgb(255, 70, 160, 0.2f); // a gap shows the sky through a faint glow
    }
    return disc;
}

// ---------------------------------------------------------------------------------------------
// The palm. The picture is 4.0 x 2.8512 world units; the effect shows x from 0 (the road side)
// to 1.6248, and the road surface lies at y = 0.8124.

constexpr int treeWidth = 512;
constexpr int treeHeight = 256;

float segmentDistance(float px, float py, float ax, float ay, float bx, float by, float& along) {
    const float vx = bx - ax, vy = by - ay;
    const float wx = px - ax, wy = py - ay;
    along = std::clamp((wx * vx + wy * vy) / (vx * vx + vy * vy), 0.0f, 1.0f);
    const float dx = wx - vx * along, dy = wy - vy * along;
    return std::sqrt(dx * dx + dy * dy);
}

Colour palm(float px, float py) {
    const float x = px / treeWidth * 4.0f;
    const float y = py / treeHeight * 2.8512f;
    const Colour ink = rgb(0, 0, 0, 1.0f);
    const Colour none = rgb(0, 0, 0, 0.0f);
    if (x > 1.62f)
        return none;

    // The trunk leans towards the road as it rises, narrowing, with ring notches.
    const float baseY = 0.74f, topY = 2.42f;
    if (y >= baseY && y <= topY) {
        const float t = (y - baseY) / (topY - baseY);
        const float centre = 1.08f - 0.36f * std::pow(t, 1.5f);
        const float half = 0.075f - 0.03f * t - 0.008f * (std::fmod(y * 14.0f, 1.0f) < 0.25f ? 1.0f : 0.0f);
        if (std::fabs(x - centre) < half)
            return ink;
    }
    const float crownX = 0.72f, crownY = 2.44f;
    if ((x - crownX) * (x - crownX) + (y - crownY) * (y - crownY) < 0.07f * 0.07f)
        return ink;

    // Fronds: drooping arcs from the crown, thickest in the middle, with leaflets along them.
    struct Frond {
        float angle, length, droop;
    };
    const Frond fronds[] = {{15.0f, 0.72f, 0.55f},  {50.0f, 0.55f, 0.45f}, {85.0f, 0.35f, 0.25f},
                            {125.0f, 0.55f, 0.45f}, {165.0f, 0.62f, 0.6f}, {200.0f, 0.45f, 0.5f},
                            {-20.0f, 0.5f, 0.45f},  {105.0f, 0.42f, 0.35f}};
    for (const Frond& f : fronds) {
        const float a = f.angle * pi / 180.0f;
        constexpr int steps = 10;
        float prevX = crownX, prevY = crownY;
        for (int i = 1; i <= steps; ++i) {
            const float s = static_cast<float>(i) / steps;
            const float qx = crownX + std::cos(a) * f.length * s;
            const float qy = crownY + std::sin(a) * f.length * s - f.droop * f.length * s * s;
            float along = 0.0f;
            const float d = segmentDistance(x, y, prevX, prevY, qx, qy, along);
            const float sAt = (static_cast<float>(i - 1) + along) / steps;
            const float leaflets = 0.6f + 0.4f * std::fabs(std::sin(sAt * 38.0f));
            const float width =
                0.055f * std::sin(pi * std::min(1.0f, sAt * 1.1f + 0.08f)) * leaflets + 0.008f;
            if (d < width)
                return ink;
            prevX = qx;
            prevY = qy;
        }
    }
    return none;
}

// ---------------------------------------------------------------------------------------------
// The car, seen from behind. The picture is 320 x 288 pixels; its lowest third falls below the
// screen, so the car sits above y = 100. turn is -1 (left), 0 or 1 (right).

constexpr int carWidth = 320;
constexpr int carHeight = 288;
constexpr float carCentre = 150.0f; // 0.47 of the width: the middle of the screen

bool inRoundedBox(float x, float y, float x0, float y0, float x1, float y1, float radius) {
    const float cx = std::clamp(x, x0 + radius, x1 - radius);
    const float cy = std::clamp(y, y0 + radius, y1 - radius);
    return (x - cx) * (x - cx) + (y - cy) * (y - cy) <= radius * radius && x >= x0 && x <= x1 && y >= y0 &&
           y <= y1;
}

// Inside the trapezoid with a flat bottom at y0 (half width w0) and top at y1 (half width w1).
bool inTrapezoid(float x, float y, float y0, float w0, float y1, float w1) {
    if (y < y0 || y > y1)
        return false;
    const float w = w0 + (w1 - w0) * (y - y0) / (y1 - y0);
    return std::fabs(x) <= w;
}

Colour car(float px, float py, int turn) {
    const float t = static_cast<float>(turn);
    // In a turn the car yaws: higher parts slide towards the turn and the body narrows a little,
    // uncovering the flank on the other side.
    const float slide = t * 0.16f * std::max(0.0f, py - 104.0f);
    const float squeeze = 1.0f - 0.08f * std::fabs(t);
    const float x = (px - carCentre - slide - t * 6.0f) / squeeze;
    const float y = py;
    const Colour clear = rgb(0, 0, 0, 0.0f);
    Colour c = clear;

    // Shadow on the road.
    {
        const float dx = (px - carCentre) / 170.0f, dy = (py - 104.0f) / 10.0f;
        const float d = dx * dx + dy * dy;
        if (d < 1.0f)
            c = rgb(0, 0, 0, 0.55f * (1.0f - d));
    }
    // The flank that the turn shows, behind the rear panel.
    if (turn != 0) {
        const float fx = (px - carCentre) * -t; // positive towards the shown side
        const float edge = 146.0f * squeeze - 6.0f;
        const float top = 184.0f - 1.1f * std::max(0.0f, fx - edge);
        if (fx > edge - 30.0f && fx < edge + 16.0f && py > 112.0f && py < top) {
            c = mix(rgb(60, 6, 34), rgb(128, 18, 68), (py - 112.0f) / 70.0f);
            if (py > top - 2.5f)
                c = rgb(90, 230, 255);
        }
        // The far tyre of the shown side.
        if (fx > edge - 10.0f && fx < edge + 12.0f && py > 102.0f && py < 136.0f)
            c = rgb(14, 12, 20);
    }
    // Tyres.
    for (float side : {-1.0f, 1.0f}) {
        if (inRoundedBox(x * side, y, 100.0f, 102.0f, 138.0f, 140.0f, 5.0f))
            c = rgb(14, 12, 20);
    }
    // Diffuser and exhausts.
    if (inRoundedBox(x, y, -140.0f, 110.0f, 140.0f, 132.0f, 6.0f))
        c = rgb(26, 18, 34);
    for (float side : {-1.0f, 1.0f}) {
        const float ex = x - side * 52.0f, ey = y - 121.0f;
        const float r = std::sqrt(ex * ex + ey * ey);
        if (r < 7.5f)
            c = r < 5.0f ? rgb(10, 6, 14) : rgb(170, 170, 200);
    }
    // Rear panel, lighter towards the top, with wheel-arch flares.
    const bool panel = inRoundedBox(x, y, -146.0f, 126.0f, 146.0f, 190.0f, 12.0f);
    if (panel) {
        c = mix(rgb(120, 12, 60), rgb(196, 28, 96), (y - 126.0f) / 64.0f);
        if (y > 186.0f)
            c = rgb(120, 235, 255); // the sky caught on the top edge
    }
    // Licence plate.
    if (inRoundedBox(x, y, -26.0f, 130.0f, 26.0f, 146.0f, 2.0f)) {
        c = rgb(215, 215, 235);
        const bool glyph =
            std::fabs(y - 138.0f) < 4.0f && std::fmod(x + 26.0f, 8.0f) > 3.0f && std::fabs(x) < 20.0f;
        if (glyph)
            c = rgb(30, 20, 60);
    }
    // The light band: black slats with neon lights glowing through.
    if (inRoundedBox(x, y, -138.0f, 152.0f, 138.0f, 176.0f, 4.0f)) {
        const bool lamp = std::fabs(x) > 44.0f;
        const bool slat = std::fmod(y - 152.0f, 6.0f) < 2.0f;
        if (slat)
            c = rgb(12, 4, 14);
        else if (lamp)
            c = mix(rgb(255, 30, 90), rgb(255, 150, 190), 1.0f - std::fabs(y - 164.0f) / 12.0f);
        else
            c = rgb(40, 8, 30);
    } else {
        // The glow of the lamps around the band.
        for (float side : {-1.0f, 1.0f}) {
            const float gx = std::max(0.0f, std::fabs(x * side - 91.0f) - 47.0f);
            const float gy = std::max(0.0f, std::fabs(y - 164.0f) - 12.0f);
            const float d = std::sqrt(gx * gx + gy * gy);
            if (d > 0.0f && d < 14.0f)
                c = over(c, rgb(255, 40, 120, 0.6f * (1.0f - d / 14.0f)));
        }
    }
    // Engine cover sloping up to the cabin.
    if (inTrapezoid(x, y, 190.0f, 140.0f, 204.0f, 118.0f))
        c = mix(rgb(170, 24, 86), rgb(206, 40, 110), (y - 190.0f) / 14.0f);
    // Mirrors.
    for (float side : {-1.0f, 1.0f})
        if (inRoundedBox(x * side, y, 98.0f, 206.0f, 120.0f, 216.0f, 3.0f))
            c = rgb(150, 20, 80);
    // Cabin: dark glass with a cyan reflection, under the roof.
    if (inTrapezoid(x, y, 204.0f, 100.0f, 244.0f, 72.0f)) {
        c = mix(rgb(16, 8, 40), rgb(50, 24, 96), (y - 204.0f) / 40.0f);
        const float streak = x * 0.6f + y;
        if (std::fabs(streak - 232.0f) < 4.0f || std::fabs(streak - 220.0f) < 1.5f)
            c = mix(c, rgb(90, 230, 255), 0.7f);
        if (!inTrapezoid(x, y, 207.0f, 92.0f, 240.0f, 66.0f))
            c = rgb(150, 20, 80); // the frame around the glass
    }
    if (inTrapezoid(x, y, 244.0f, 72.0f, 250.0f, 66.0f))
        c = rgb(110, 235, 255);
    return c;
}

// ---------------------------------------------------------------------------------------------

bool writeFile(const std::string& path, const std::vector<uint8_t>& bytes) {
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    return static_cast<bool>(out);
}

} // namespace

int main(int argc, char** argv) {
    std::string root = argc > 1 ? argv[1] : "resources/";
    if (!root.empty() && root.back() != '/')
        root += '/';
    const std::string gfx = root + "graphics/";
    std::string error;
    bool ok = writeFile(root + "misc/roadmap.bin", drawRoadmap());
    if (!ok)
        error = "cannot write " + root + "misc/roadmap.bin";

    const std::vector<Star> stars = makeStars();
    ok = ok && writePng(gfx + "outrunbg.png", bgWidth, bgHeight, 4,
                        render(
                            bgWidth, bgHeight, 4, 2, [&](float x, float y) { return backdrop(x, y, stars); },
                            false),
                        error);
    ok = ok && writePng(gfx + "sun.png", sunSize, sunSize, 4, render(sunSize, sunSize, 4, 3, sun), error);
    ok = ok && writePng(gfx + "treetex.png", treeWidth, treeHeight, 4,
                        render(treeWidth, treeHeight, 4, 3, palm), error);
    const char* carNames[] = {"car_left.png", "car_straight.png", "car_right.png"};
    for (int turn = -1; turn <= 1 && ok; ++turn)
        ok = writePng(gfx + carNames[turn + 1], carWidth, carHeight, 4,
                      render(carWidth, carHeight, 4, 3, [turn](float x, float y) { return car(x, y, turn); }),
                      error);
    if (!ok) {
        std::cerr << "make_road_assets: " << error << std::endl;
        return 1;
    }
    std::cout << "make_road_assets: wrote " << root << "misc/roadmap.bin and the road pictures in " << gfx
              << std::endl;
    return 0;
}
