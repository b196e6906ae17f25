// Draws the two pictures of the loading bar: Loading1.png, a dark backdrop with the empty neon
// frame of the bar, and Loading2.png, the glowing fill (with alpha) that the bar reveals from the
// left. Usage: make_loading_images [output folder, default resources/graphics/]
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <iostream>
#include <string>
#include <vector>

#include "assets/PngWriter.h"

namespace {

constexpr int imageWidth = 1024;
constexpr int imageHeight = 576;
// The bar, in pixels of the picture.
constexpr float barLeft = 96.0f;
constexpr float barRight = 928.0f;
constexpr float barTop = 262.0f;
constexpr float barBottom = 314.0f;
constexpr float barRadius = 26.0f;

struct Colour {
    float r, g, b;
};

// Distance from (x, y) to the outline of the bar's rounded rectangle; negative inside.
float barDistance(float x, float y, float inset) {
    const float cx = (barLeft + barRight) * 0.5f, cy = (barTop + barBottom) * 0.5f;
    const float hx = (barRight - barLeft) * 0.5f - inset, hy = (barBottom - barTop) * 0.5f - inset;
    const float r = std::min(barRadius - inset, hy);
    const float qx = std::fabs(x - cx) - (hx - r), qy = std::fabs(y - cy) - (hy - r);
    const float ox = std::max(qx, 0.0f), oy = std::max(qy, 0.0f);
    return std::sqrt(ox * ox + oy * oy) + std::min(std::max(qx, qy), 0.0f) - r;
}

Colour mix(Colour a, Colour b, float t) {
    return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t};
}

uint8_t toByte(float v) {
    return static_cast<uint8_t>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255.0f));
}

std::vector<uint8_t> drawBackground() {
    const Colour top{0.02f, 0.01f, 0.06f}, horizon{0.16f, 0.03f, 0.22f};
    const Colour frame{0.15f, 0.85f, 1.0f}, grid{0.55f, 0.10f, 0.65f};
    std::vector<uint8_t> pixels(size_t(imageWidth) * imageHeight * 3);
    for (int y = 0; y < imageHeight; ++y) {
        for (int x = 0; x < imageWidth; ++x) {
            const float fx = x + 0.5f, fy = y + 0.5f;
            const float v = fy / imageHeight;
            Colour c = mix(top, horizon, std::pow(v, 1.6f));
            // A faint perspective grid on the lower half, fading towards the horizon.
            if (v > 0.62f) {
                const float depth = (v - 0.62f) / 0.38f;
                const float lineZ = std::fabs(std::fmod(1.0f / (depth + 0.05f) * 4.0f, 1.0f) - 0.5f);
                const float lineX = std::fabs(
                    std::fmod((fx / imageWidth - 0.5f) / (depth + 0.05f) * 12.0f + 100.5f, 1.0f) - 0.5f);
                const float g = (std::exp(-std::pow((0.5f - lineZ) * 40.0f * depth, 2.0f)) +
                                 std::exp(-std::pow((0.5f - lineX) * 30.0f, 2.0f))) *
                                depth * 0.35f;
                c = {c.r + grid.r * g, c.g + grid.g * g, c.b + grid.b * g};
            }
            // The empty bar: a dark inside, a bright thin tube and its glow.
            const float d = barDistance(fx, fy, 0.0f);
            if (d < 0.0f)
                c = mix(c, Colour{0.01f, 0.01f, 0.03f}, 0.85f);
            const float tube = std::exp(-(d * d) / 2.0f);
            const float glow = std::exp(-std::fabs(d) / 9.0f) * 0.55f;
            c = {c.r + frame.r * glow + tube * 0.9f, c.g + frame.g * glow + tube * 0.95f,
                 c.b + frame.b * glow + tube};
            uint8_t* p = &pixels[(size_t(y) * imageWidth + x) * 3];
            p[0] = toByte(c.r);
            p[1] = toByte(c.g);
            p[2] = toByte(c.b);
        }
    }
    return pixels;
}

std::vector<uint8_t> drawFill() {
    const Colour left{1.0f, 0.15f, 0.75f}, right{0.2f, 0.9f, 1.0f};
    std::vector<uint8_t> pixels(size_t(imageWidth) * imageHeight * 4);
    for (int y = 0; y < imageHeight; ++y) {
        for (int x = 0; x < imageWidth; ++x) {
            const float fx = x + 0.5f, fy = y + 0.5f;
            const float t = std::clamp((fx - barLeft) / (barRight - barLeft), 0.0f, 1.0f);
            const Colour hue = mix(left, right, t);
            // Inside the frame's tube: the fill with a white-hot centre line; outside it a soft halo.
            const float d = barDistance(fx, fy, 6.0f);
            const float centre =
                std::fabs(fy - (barTop + barBottom) * 0.5f) / ((barBottom - barTop) * 0.5f - 6.0f);
            float alpha, white;
            if (d <= 0.0f) {
                alpha = 1.0f;
                white = std::exp(-centre * centre * 6.0f) * 0.7f;
            } else {
                alpha = std::exp(-d / 7.0f) * 0.8f;
                white = 0.0f;
            }
            uint8_t* p = &pixels[(size_t(y) * imageWidth + x) * 4];
            p[0] = toByte(hue.r + white);
            p[1] = toByte(hue.g + white);
            p[2] = toByte(hue.b + white);
            p[3] = toByte(alpha);
        }
    }
    return pixels;
}

} // namespace

int main(int argc, char** argv) {
    std::string folder = argc > 1 ? argv[1] : "resources/graphics/";
    if (!folder.empty() && folder.back() != '/')
        folder += '/';
    const std::string backgroundPath = folder + "Loading1.png";
    const std::string fillPath = folder + "Loading2.png";
    std::string error;
    if (!writePng(backgroundPath, imageWidth, imageHeight, 3, drawBackground(), error) ||
        !writePng(fillPath, imageWidth, imageHeight, 4, drawFill(), error)) {
        std::cerr << error << std::endl;
        return 1;
    }
    std::cout << "wrote " << backgroundPath << " and " << fillPath << std::endl;
    return 0;
}
