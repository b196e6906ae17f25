// Draws the pictures of the ribbon scene: checkerfloor.png, a neon grid floor (cyan lines one
// way, magenta the other, on deep purple) that tiles seamlessly (512 x 512 RGB), and
// sunset.png, a synthwave backdrop with a striped setting sun, mountains and stars
// (640 x 360 RGB), and nightsky.png, the same horizon after the sun has set: stars, a glow
// along the horizon and the mountains on a clear ground, laid over a plain sky (640 x 360 RGBA).
// Usage: make_ribbon_art [output folder, default resources/graphics/]
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <iostream>
#include <string>
#include <vector>

#include "assets/PngWriter.h"

namespace {

struct Colour {
    float r, g, b;
};

Colour mix(Colour a, Colour b, float t) {
    return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t};
}

Colour add(Colour a, Colour b, float weight) {
    return {a.r + b.r * weight, a.g + b.g * weight, a.b + b.b * weight};
}

uint8_t toByte(float v) {
    return static_cast<uint8_t>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255.0f));
}

void put(std::vector<uint8_t>& pixels, int width, int x, int y, Colour c) {
    uint8_t* p = &pixels[(static_cast<size_t>(y) * width + x) * 3];
    p[0] = toByte(c.r);
    p[1] = toByte(c.g);
    p[2] = toByte(c.b);
}

float smoothstep(float edge0, float edge1, float x) {
    const float t = std::clamp((x - edge0) / (edge1 - edge0), 0.0f, 1.0f);
    return t * t * (3.0f - 2.0f * t);
}

const Colour deepPurple{0.07f, 0.01f, 0.15f};
const Colour cyan{0.1f, 0.95f, 1.0f};
const Colour magenta{1.0f, 0.15f, 0.85f};

// Distance from coordinate c to the nearest grid line, measured around the wrap so that the
// lines on the picture's edges continue on the opposite edge.
float lineDistance(float c, float cell) {
    const float inCell = std::fmod(c, cell);
    return std::min(inCell, cell - inCell);
}

std::vector<uint8_t> drawFloor(int size, int cells) {
    std::vector<uint8_t> pixels(static_cast<size_t>(size) * size * 3);
    const float cell = static_cast<float>(size) / static_cast<float>(cells);
    for (int y = 0; y < size; ++y) {
        for (int x = 0; x < size; ++x) {
            // Pixel centres sit half a pixel inside, so a line on the edge is split evenly.
            const float dx = lineDistance(static_cast<float>(x) + 0.5f, cell);
            const float dy = lineDistance(static_cast<float>(y) + 0.5f, cell);
            // A sharp core and a soft glow around it.
            const float coreX = 1.0f - smoothstep(0.8f, 2.2f, dx);
            const float coreY = 1.0f - smoothstep(0.8f, 2.2f, dy);
            const float glowX = std::exp(-dx / 4.0f);
            const float glowY = std::exp(-dy / 4.0f);
            Colour c = deepPurple;
            c = add(c, cyan, 0.35f * glowX + 0.9f * coreX);
            c = add(c, magenta, 0.35f * glowY + 0.9f * coreY);
            // Crossings burn white.
            c = add(c, Colour{1.0f, 1.0f, 1.0f}, 0.6f * coreX * coreY);
            put(pixels, size, x, y, c);
        }
    }
    return pixels;
}

// Small deterministic generator for the stars.
uint32_t nextRandom(uint32_t& state) {
    state = state * 1664525u + 1013904223u;
    return state >> 8;
}

// The two ranges of mountains of both backdrops, as the height of their ridge at column fx.
float farRidge(float fx, float horizon, float height) {
    return horizon -
           height * (0.035f + 0.025f * std::sin(fx * 0.031f) + 0.012f * std::sin(fx * 0.083f + 1.3f));
}

float nearRidge(float fx, float horizon, float height) {
    return horizon - height * (0.012f + 0.02f * std::fabs(std::sin(fx * 0.017f + 0.4f)) +
                               0.006f * std::sin(fx * 0.11f));
}

std::vector<uint8_t> drawSunset(int width, int height) {
    std::vector<uint8_t> pixels(static_cast<size_t>(width) * height * 3);
    const float horizon = static_cast<float>(height) * 0.68f;
    const float sunX = static_cast<float>(width) * 0.5f;
    const float sunY = horizon - static_cast<float>(height) * 0.14f;
    const float sunRadius = static_cast<float>(height) * 0.27f;

    const Colour skyTop{0.03f, 0.0f, 0.1f};
    const Colour skyMiddle{0.25f, 0.02f, 0.35f};
    const Colour skyLow{0.85f, 0.12f, 0.55f};
    const Colour sunTop{1.0f, 0.9f, 0.3f};
    const Colour sunBottom{1.0f, 0.15f, 0.55f};
    const Colour mountain{0.05f, 0.0f, 0.12f};
    const Colour ground{0.04f, 0.0f, 0.09f};

    for (int y = 0; y < height; ++y) {
        const float fy = static_cast<float>(y) + 0.5f;
        for (int x = 0; x < width; ++x) {
            const float fx = static_cast<float>(x) + 0.5f;
            Colour c;
            if (fy < horizon) {
                const float t = fy / horizon;
                c = t < 0.6f ? mix(skyTop, skyMiddle, t / 0.6f) : mix(skyMiddle, skyLow, (t - 0.6f) / 0.4f);

                // The sun: yellow above, pink below, cut by stripes that widen towards the horizon.
                const float dx = fx - sunX, dy = fy - sunY;
                const float distance = std::sqrt(dx * dx + dy * dy);
                const float v = (fy - (sunY - sunRadius)) / (2.0f * sunRadius);
                bool inStripeGap = false;
                if (v > 0.4f) {
                    const float band = (v - 0.4f) / 0.6f;
                    const float period = sunRadius * 0.16f;
                    const float gap = period * (0.12f + 0.55f * band);
                    inStripeGap = std::fmod(fy - (sunY - sunRadius), period) < gap;
                }
                const float edge = 1.0f - smoothstep(sunRadius - 1.0f, sunRadius + 1.0f, distance);
                if (!inStripeGap)
                    c = mix(c, mix(sunTop, sunBottom, std::clamp(v, 0.0f, 1.0f)), edge);
                // Haze around the sun.
                const float haze = std::exp(-std::max(distance - sunRadius, 0.0f) / (sunRadius * 0.35f));
                c = add(c, sunBottom, 0.25f * haze * (1.0f - edge));

                // Two ranges of mountains in front of the sun's foot.
                const float far = farRidge(fx, horizon, static_cast<float>(height));
                const float nearRange = nearRidge(fx, horizon, static_cast<float>(height));
                // Soft one-pixel edges: the picture is shown enlarged.
                c = mix(c, mix(Colour{0.2f, 0.02f, 0.3f}, mountain, 0.5f),
                        smoothstep(far - 0.7f, far + 0.7f, fy));
                c = mix(c, mountain, smoothstep(nearRange - 0.7f, nearRange + 0.7f, fy));
            } else {
                // Dark ground with a neon seam along the horizon.
                const float below = fy - horizon;
                c = ground;
                c = add(c, cyan, 0.9f * std::exp(-below / 1.5f));
                c = add(c, magenta, 0.3f * std::exp(-below / 12.0f));
            }
            put(pixels, width, x, y, c);
        }
    }

    // Stars in the upper sky, a few of them brighter.
    uint32_t state = 20260;
    for (int i = 0; i < 140; ++i) {
        const int x = static_cast<int>(nextRandom(state) % static_cast<uint32_t>(width));
        const int y = static_cast<int>(nextRandom(state) % static_cast<uint32_t>(horizon * 0.55f));
        const float brightness = 0.35f + 0.65f * static_cast<float>(nextRandom(state) % 1000u) / 1000.0f;
        // Not in front of the sun or its haze.
        const float dx = static_cast<float>(x) - sunX, dy = static_cast<float>(y) - sunY;
        if (dx * dx + dy * dy < sunRadius * sunRadius * 1.7f)
            continue;
        const Colour star = mix(Colour{0.6f, 0.8f, 1.0f}, Colour{1.0f, 1.0f, 1.0f}, brightness);
        put(pixels, width, x, y, mix(Colour{0.0f, 0.0f, 0.0f}, star, brightness));
    }
    return pixels;
}

// After sunset: what the plain night sky behind the ribbons lacks. Clear where the sky shows
// through; the glow's alpha falls off upwards from the horizon, stars and mountains are opaque.
std::vector<uint8_t> drawNightSky(int width, int height) {
    std::vector<uint8_t> pixels(static_cast<size_t>(width) * height * 4, 0);
    const float horizon = static_cast<float>(height) * 0.68f;
    const Colour glow{0.85f, 0.1f, 0.6f};
    const Colour farColour{0.16f, 0.02f, 0.26f};
    const Colour mountain{0.05f, 0.0f, 0.12f};
    auto put4 = [&](int x, int y, Colour c, float alpha) {
        uint8_t* p = &pixels[(static_cast<size_t>(y) * width + x) * 4];
        p[0] = toByte(c.r);
        p[1] = toByte(c.g);
        p[2] = toByte(c.b);
        p[3] = toByte(alpha);
    };
    for (int y = 0; y < static_cast<int>(horizon); ++y) {
        const float fy = static_cast<float>(y) + 0.5f;
        for (int x = 0; x < width; ++x) {
            const float fx = static_cast<float>(x) + 0.5f;
            const float glowAlpha = 0.75f * std::exp(-(horizon - fy) / (static_cast<float>(height) * 0.07f));
            const float far = smoothstep(-0.7f, 0.7f, fy - farRidge(fx, horizon, static_cast<float>(height)));
            const float near =
                smoothstep(-0.7f, 0.7f, fy - nearRidge(fx, horizon, static_cast<float>(height)));
            Colour c = mix(mix(glow, farColour, far), mountain, near);
            put4(x, y, c, std::max(glowAlpha, std::max(far, near)));
        }
    }
    // More stars than the sunset's, down to the glow, some of them two pixels wide.
    uint32_t state = 1986;
    for (int i = 0; i < 260; ++i) {
        const int x = static_cast<int>(nextRandom(state) % static_cast<uint32_t>(width - 1));
        const int y = static_cast<int>(nextRandom(state) % static_cast<uint32_t>(horizon * 0.8f));
        const float brightness = 0.3f + 0.7f * static_cast<float>(nextRandom(state) % 1000u) / 1000.0f;
        const Colour star = mix(Colour{0.6f, 0.8f, 1.0f}, Colour{1.0f, 1.0f, 1.0f}, brightness);
        put4(x, y, star, brightness);
        if (brightness > 0.85f)
            put4(x + 1, y, star, brightness * 0.6f);
    }
    return pixels;
}

} // namespace

int main(int argc, char** argv) {
    std::string folder = argc > 1 ? argv[1] : "resources/graphics/";
    if (!folder.empty() && folder.back() != '/')
        folder += '/';

    const int floorSize = 512, floorCells = 16, sunsetWidth = 640, sunsetHeight = 360;
    std::string error;
    if (!writePng(folder + "checkerfloor.png", floorSize, floorSize, 3, drawFloor(floorSize, floorCells),
                  error) ||
        !writePng(folder + "sunset.png", sunsetWidth, sunsetHeight, 3, drawSunset(sunsetWidth, sunsetHeight),
                  error) ||
        !writePng(folder + "nightsky.png", sunsetWidth, sunsetHeight, 4,
                  drawNightSky(sunsetWidth, sunsetHeight), error)) {
        std::cerr << "make_ribbon_art: " << error << std::endl;
        return 1;
    }
    std::cout << "Wrote " << folder << "checkerfloor.png, " << folder << "sunset.png and " << folder
              << "nightsky.png" << std::endl;
    return 0;
}
