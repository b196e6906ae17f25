// Writes the assets of the LED spectrum meter scene: glowtrans.png (one LED face: a dark housing
// around a bright lens whose alpha marks the part that glows), eqsky.png (a neon sunset backdrop
// with a striped sun over a glowing grid), and equalizer.ani (a camera flight past the meter).
// Usage: make_equalizer [RESOURCES_DIR]   (default "resources"; writes graphics/ and misc/ in it)
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "assets/AnimationWriter.h"
#include "assets/PngWriter.h"

namespace {

constexpr float pi = 3.14159265f;

using Colour = std::array<float, 3>;

Colour mix(const Colour& a, const Colour& b, float t) {
    return {a[0] + (b[0] - a[0]) * t, a[1] + (b[1] - a[1]) * t, a[2] + (b[2] - a[2]) * t};
}

uint8_t toByte(float v) {
    return static_cast<uint8_t>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255.0f));
}

float smooth(float edge0, float edge1, float x) {
    const float t = std::clamp((x - edge0) / (edge1 - edge0), 0.0f, 1.0f);
    return t * t * (3.0f - 2.0f * t);
}

// Signed distance from (x, y) to a rounded square centred on the origin.
float roundedSquare(float x, float y, float halfSize, float radius) {
    const float qx = std::max(std::fabs(x) - halfSize + radius, 0.0f);
    const float qy = std::max(std::fabs(y) - halfSize + radius, 0.0f);
    const float outside = std::sqrt(qx * qx + qy * qy);
    const float inside = std::min(std::max(std::fabs(x), std::fabs(y)) - halfSize + radius, 0.0f);
    return outside + inside - radius;
}

// A white lens (the LED colour comes from the shader) in a dark grey housing with a faint bevel.
std::vector<uint8_t> ledFace(int size) {
    std::vector<uint8_t> pixels;
    pixels.reserve(static_cast<size_t>(size * size * 4));
    const float half = static_cast<float>(size) / 2.0f;
    for (int y = 0; y < size; ++y) {
        for (int x = 0; x < size; ++x) {
            const float px = (static_cast<float>(x) + 0.5f - half) / half; // -1 .. 1
            const float py = (static_cast<float>(y) + 0.5f - half) / half;
            const float lensEdge = roundedSquare(px, py, 0.74f, 0.3f);
            const float lens = 1.0f - smooth(-0.04f, 0.04f, lensEdge);
            const float edge = std::max(std::fabs(px), std::fabs(py));
            const float bevel = smooth(0.86f, 0.97f, edge) * 0.25f;
            const float hot = std::exp(-(px * px + py * py) * 1.6f);
            const float housing = 0.14f + bevel;
            const float lensGrey = 0.62f + 0.38f * hot;
            const float grey = housing + (lensGrey - housing) * lens;
            const uint8_t g = toByte(grey);
            pixels.insert(pixels.end(), {g, g, g, toByte(lens * (0.35f + 0.65f * hot))});
        }
    }
    return pixels;
}

// Purple sky, a sun in horizontal stripes that widen towards the horizon, and a dark floor with
// a glowing perspective grid.
std::vector<uint8_t> sky(int width, int height) {
    const Colour top{0.03f, 0.0f, 0.10f};
    const Colour horizonSky{0.50f, 0.04f, 0.42f};
    const Colour sunTop{1.0f, 0.86f, 0.25f};
    const Colour sunBottom{1.0f, 0.18f, 0.55f};
    const Colour floor{0.04f, 0.0f, 0.08f};
    const Colour gridNear{0.0f, 0.95f, 1.0f};
    const Colour gridFar{1.0f, 0.25f, 0.8f};
    const float horizon = static_cast<float>(height) * 0.66f;
    const float sunX = static_cast<float>(width) * 0.5f;
    const float sunY = horizon - static_cast<float>(height) * 0.08f;
    const float sunRadius = static_cast<float>(height) * 0.36f;

    std::vector<uint8_t> pixels;
    pixels.reserve(static_cast<size_t>(width * height * 3));
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            const float fx = static_cast<float>(x) + 0.5f;
            const float fy = static_cast<float>(y) + 0.5f;
            Colour c;
            if (fy < horizon) {
                const float t = fy / horizon;
                c = mix(top, horizonSky, t * t);
                const float dx = fx - sunX, dy = fy - sunY;
                const float d = std::sqrt(dx * dx + dy * dy);
                // Gaps open in the lower part of the visible sun, wider towards the horizon.
                const float sunTopY = sunY - sunRadius;
                const float down = (fy - sunTopY) / (horizon - sunTopY);
                const float period = (horizon - sunTopY) * 0.085f;
                const float phase = std::fmod(horizon - fy, period) / period;
                const float opening = std::clamp((down - 0.42f) / 0.58f, 0.0f, 1.0f);
                const bool gap = opening > 0.0f && phase < 0.1f + opening * 0.6f;
                const float disc = 1.0f - smooth(sunRadius - 1.5f, sunRadius + 1.5f, d);
                const Colour sun = mix(sunTop, sunBottom,
                                       std::clamp((fy - (sunY - sunRadius)) / (2 * sunRadius), 0.0f, 1.0f));
                if (!gap)
                    c = mix(c, sun, disc);
                // A soft halo round the sun.
                const float halo = std::exp(-std::max(d - sunRadius, 0.0f) / (sunRadius * 0.35f)) * 0.35f;
                c = mix(c, sunBottom, halo * (1.0f - disc));
            } else {
                // Depth below the horizon: 1 at the horizon, growing towards the viewer.
                const float below = (fy - horizon) / (static_cast<float>(height) - horizon);
                const float depth = 1.0f / std::max(below, 0.02f);
                c = mix(floor, horizonSky, std::exp(-below * 6.0f) * 0.6f);
                const float lineWidth = 0.045f;
                // Rows: equal steps in depth.
                const float row = std::fmod(depth * 1.2f, 1.0f);
                const float rowLine =
                    1.0f - smooth(0.0f, lineWidth * depth * 1.5f + 0.02f, std::min(row, 1.0f - row));
                // Columns: lines that meet at the vanishing point.
                const float across = (fx - sunX) / static_cast<float>(width) * depth * 4.0f;
                const float column = std::fabs(across - std::round(across));
                const float columnLine = 1.0f - smooth(0.0f, lineWidth * depth * 0.9f + 0.03f, column);
                // Far lines fade into the haze before they get thinner than a pixel.
                const float line = std::max(rowLine, columnLine) * smooth(0.06f, 0.5f, below);
                c = mix(c, mix(gridFar, gridNear, std::min(below * 1.5f, 1.0f)), line);
            }
            pixels.insert(pixels.end(), {toByte(c[0]), toByte(c[1]), toByte(c[2])});
        }
    }
    return pixels;
}

// A flight round the meter's centre. It starts where the frame's own view is (the origin, looking
// down -z), so that the flight takes over without a jump; every later keyframe gives the angle
// from the front (degrees, positive to the right), the distance and the height above the centre,
// and the camera looks at the centre. The first and last keyframes only steer the spline.
// The centre is that of the show's meter of 24 columns (54 units wide, set back 10 units from
// where an eight-column meter stands); the distances keep it whole in the view as it swings.
std::vector<Keyframe> flight() {
    const std::array<float, 3> centre{0.9f, 0.1f, -32.0f};
    struct Stop {
        float degrees, distance, height;
    };
    const Stop stops[] = {{-16.0f, 37.0f, 5.0f}, {-26.0f, 42.0f, 8.0f}, {-9.0f, 37.0f, 6.0f},
                          {9.0f, 36.0f, 4.0f},   {24.0f, 41.0f, 3.0f},  {13.0f, 38.0f, 5.0f},
                          {0.0f, 37.0f, 3.0f},   {-6.0f, 37.0f, 3.0f}};
    std::vector<Keyframe> path;
    path.push_back({0.0f, 0.0f, 4.0f, 0.0f, 0.0f});
    path.push_back({0.0f, 0.0f, 0.0f, 0.0f, 0.0f});
    for (const Stop& s : stops) {
        const float a = s.degrees * pi / 180.0f;
        Keyframe k;
        k.x = centre[0] + s.distance * std::sin(a);
        k.y = centre[1] + s.height;
        k.z = centre[2] + s.distance * std::cos(a);
        k.pitch = std::atan2(s.height, s.distance) * 180.0f / pi;
        k.yaw = -s.degrees;
        path.push_back(k);
    }
    return path;
}

bool report(bool written, const std::string& path) {
    std::printf("%s %s\n", written ? "wrote" : "FAILED", path.c_str());
    return written;
}

bool png(const std::filesystem::path& path, int width, int height, int channels,
         const std::vector<uint8_t>& pixels) {
    std::string error;
    const bool written = writePng(path.string(), width, height, channels, pixels, error);
    if (!written)
        std::printf("%s\n", error.c_str());
    return report(written, path.string());
}

} // namespace

int main(int argc, char** argv) {
    const std::filesystem::path root = argc > 1 ? argv[1] : "resources";
    const std::filesystem::path graphics = root / "graphics";
    const std::filesystem::path misc = root / "misc";
    std::filesystem::create_directories(graphics);
    std::filesystem::create_directories(misc);

    bool ok = true;
    ok &= png(graphics / "glowtrans.png", 64, 64, 4, ledFace(64));
    ok &= png(graphics / "eqsky.png", 512, 256, 3, sky(512, 256));
    ok &= report(writeAnimationFile((misc / "equalizer.ani").string(), flight()),
                 (misc / "equalizer.ani").string());
    return ok ? 0 : 1;
}
