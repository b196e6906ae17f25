// Writes the assets of the boombox scene: the boombox and TV objects, the camera flight, the
// ground, cassette, LED and sky pictures, and the dot-matrix greetings bitmap (raw RGB bytes).
// The same bytes on every run.
// Usage: make_boombox [RESOURCES_DIR]   (default "resources"; writes objects/, graphics/, misc/)
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "DotFont.h"
#include "assets/AnimationWriter.h"
#include "assets/ObjectWriter.h"
#include "assets/PngWriter.h"

namespace {

using Vec = std::array<float, 3>;
constexpr float pi = 3.14159265f;

Vec sub(const Vec& a, const Vec& b) {
    return {a[0] - b[0], a[1] - b[1], a[2] - b[2]};
}
Vec cross(const Vec& a, const Vec& b) {
    return {a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0]};
}
float dot(const Vec& a, const Vec& b) {
    return a[0] * b[0] + a[1] * b[1] + a[2] * b[2];
}

// Collects the triangles of one mesh (position, normal, uv per vertex) in one colour.
class MeshBuilder {
public:
    int vertex(const Vec& p, const Vec& n, float u, float v) {
        const float data[8] = {p[0], p[1], p[2], n[0], n[1], n[2], u, v};
        vertices.insert(vertices.end(), data, data + 8);
        return count++;
    }
    // Wound so that the face turns towards its vertices' normals: culling keeps the outside.
    void triangle(int a, int b, int c) {
        const Vec pa = position(a), pb = position(b), pc = position(c);
        const Vec face = cross(sub(pb, pa), sub(pc, pa));
        const Vec n = {normalAt(a, 0) + normalAt(b, 0) + normalAt(c, 0),
                       normalAt(a, 1) + normalAt(b, 1) + normalAt(c, 1),
                       normalAt(a, 2) + normalAt(b, 2) + normalAt(c, 2)};
        if (dot(face, n) < 0.0f)
            std::swap(b, c);
        indices.insert(indices.end(), {a, b, c});
    }
    void quad(int a, int b, int c, int d) {
        triangle(a, b, c);
        triangle(a, c, d);
    }

    // An axis-aligned box from lo to hi.
    void box(const Vec& lo, const Vec& hi) {
        for (int axis = 0; axis < 3; ++axis) {
            const int u = (axis + 1) % 3, w = (axis + 2) % 3;
            for (int side = 0; side < 2; ++side) {
                Vec n{0.0f, 0.0f, 0.0f};
                n[static_cast<size_t>(axis)] = side ? 1.0f : -1.0f;
                int corner[4];
                const float uv[4][2] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
                for (int k = 0; k < 4; ++k) {
                    Vec p;
                    p[static_cast<size_t>(axis)] =
                        side ? hi[static_cast<size_t>(axis)] : lo[static_cast<size_t>(axis)];
                    p[static_cast<size_t>(u)] =
                        (k == 1 || k == 2) ? hi[static_cast<size_t>(u)] : lo[static_cast<size_t>(u)];
                    p[static_cast<size_t>(w)] =
                        (k >= 2) ? hi[static_cast<size_t>(w)] : lo[static_cast<size_t>(w)];
                    corner[k] = vertex(p, n, uv[k][0], uv[k][1]);
                }
                quad(corner[0], corner[1], corner[2], corner[3]);
            }
        }
    }

    // A surface of revolution about an axis parallel to z through (cx, cy). The profile runs
    // from the inside out as (radius, z); the visible side is to its left, so a flat disc
    // written from the centre outwards faces +z.
    void lathe(float cx, float cy, const std::vector<std::array<float, 2>>& profile, int segments) {
        const size_t n = profile.size();
        std::vector<std::array<float, 2>> normals(n);
        for (size_t i = 0; i < n; ++i) {
            // Average of the neighbouring segments' normals (-dz, dr).
            float nr = 0.0f, nz = 0.0f;
            for (size_t j : {i == 0 ? i : i - 1, i}) {
                if (j + 1 >= n)
                    continue;
                const float dr = profile[j + 1][0] - profile[j][0], dz = profile[j + 1][1] - profile[j][1];
                const float length = std::sqrt(dr * dr + dz * dz);
                if (length > 0.0f) {
                    nr += -dz / length;
                    nz += dr / length;
                }
            }
            const float length = std::sqrt(nr * nr + nz * nz);
            normals[i] =
                length > 0.0f ? std::array<float, 2>{nr / length, nz / length} : std::array<float, 2>{0, 1};
        }
        std::vector<int> previous, current;
        for (int s = 0; s <= segments; ++s) {
            const float a = 2.0f * pi * static_cast<float>(s) / static_cast<float>(segments);
            const float c = std::cos(a), sn = std::sin(a);
            current.clear();
            for (size_t i = 0; i < n; ++i) {
                const float r = profile[i][0];
                current.push_back(vertex({cx + c * r, cy + sn * r, profile[i][1]},
                                         {c * normals[i][0], sn * normals[i][0], normals[i][1]},
                                         static_cast<float>(s) / static_cast<float>(segments),
                                         static_cast<float>(i) / static_cast<float>(n - 1)));
            }
            if (s > 0)
                for (size_t i = 0; i + 1 < n; ++i) {
                    // A ring at the axis has no area on its inner edge: one triangle.
                    if (profile[i][0] == 0.0f)
                        triangle(previous[i], previous[i + 1], current[i + 1]);
                    else
                        quad(previous[i], previous[i + 1], current[i + 1], current[i]);
                }
            previous = current;
        }
    }

    MeshRecord record(const std::string& name, const Vec& colour) const {
        MeshRecord mesh;
        mesh.name = name;
        mesh.hasColor = 1;
        mesh.colorBlock[6] = colour[0];
        mesh.colorBlock[7] = colour[1];
        mesh.colorBlock[8] = colour[2];
        mesh.vertexSize = 3;
        mesh.normalSize = 3;
        mesh.uvSize = 2;
        mesh.vertexCount = count;
        mesh.vertexData = vertices;
        mesh.triangleCount = static_cast<int32_t>(indices.size() / 3);
        mesh.indices = indices;
        return mesh;
    }

private:
    Vec position(int i) const {
        const size_t k = static_cast<size_t>(i) * 8;
        return {vertices[k], vertices[k + 1], vertices[k + 2]};
    }
    float normalAt(int i, int axis) const {
        return vertices[static_cast<size_t>(i) * 8 + 3 + static_cast<size_t>(axis)];
    }

    std::vector<float> vertices;
    std::vector<int32_t> indices;
    int count = 0;
};

// Colours: a channel at full strength marks a neon part, which the shader lets shine.
const Vec bodyColour{0.16f, 0.07f, 0.24f};
const Vec darkColour{0.05f, 0.04f, 0.08f};
const Vec chromeColour{0.55f, 0.52f, 0.66f};
const Vec magentaNeon{1.0f, 0.18f, 0.78f};
const Vec cyanNeon{0.15f, 0.9f, 1.0f};

// The boombox: 118 wide (x -40 to 78), standing on y = 0, its front at z = 36. Speakers left
// and right of the middle, the cassette deck, tuner and knobs in the right column.
std::vector<MeshRecord> boombox() {
    std::vector<MeshRecord> meshes;
    constexpr float front = 36.0f;
    constexpr float radius = 16.0f;
    constexpr float speakerY = 31.0f;
    const float speakerX[2] = {25.0f, -18.0f}; // right, left

    MeshBuilder body;
    body.box({-40.0f, 2.0f, -8.0f}, {78.0f, 60.0f, front});
    body.box({-36.0f, 0.0f, -4.0f}, {-26.0f, 2.0f, 30.0f});
    body.box({64.0f, 0.0f, -4.0f}, {74.0f, 2.0f, 30.0f});
    meshes.push_back(body.record("Body", bodyColour));

    MeshBuilder handle;
    handle.box({-30.0f, 60.0f, 8.0f}, {-24.0f, 72.0f, 16.0f});
    handle.box({62.0f, 60.0f, 8.0f}, {68.0f, 72.0f, 16.0f});
    handle.box({-31.0f, 70.0f, 7.5f}, {69.0f, 75.0f, 16.5f});
    meshes.push_back(handle.record("Handle", chromeColour));

    MeshBuilder pink;
    pink.box({-40.5f, 58.5f, front - 1.0f}, {78.5f, 60.5f, front + 0.6f});
    for (float x : speakerX)
        pink.lathe(x, speakerY, {{radius * 1.16f, front + 0.3f}, {radius * 1.24f, front + 0.3f}}, 40);
    pink.box({-26.0f, 75.0f, 11.0f}, {64.0f, 75.6f, 13.0f});
    meshes.push_back(pink.record("NeonPink", magentaNeon));

    MeshBuilder cyan;
    cyan.box({-40.5f, 1.5f, front - 1.0f}, {78.5f, 3.5f, front + 0.6f});
    // The frame of the cassette deck and the tuner window.
    cyan.box({48.5f, 2.5f, front}, {73.5f, 3.5f, front + 0.9f});
    cyan.box({48.5f, 19.0f, front}, {73.5f, 20.0f, front + 0.9f});
    cyan.box({48.5f, 3.5f, front}, {49.5f, 19.0f, front + 0.9f});
    cyan.box({72.5f, 3.5f, front}, {73.5f, 19.0f, front + 0.9f});
    cyan.box({50.0f, 40.0f, front}, {72.0f, 50.0f, front + 0.4f});
    meshes.push_back(cyan.record("NeonCyan", cyanNeon));

    MeshBuilder deck;
    deck.box({49.5f, 3.5f, front}, {72.5f, 19.0f, front + 0.5f});
    meshes.push_back(deck.record("CassetteDeck", darkColour));

    MeshBuilder needle;
    needle.box({58.0f, 40.5f, front + 0.4f}, {59.0f, 49.5f, front + 0.8f});
    meshes.push_back(needle.record("TunerNeedle", {1.0f, 0.3f, 0.2f}));

    MeshBuilder knobs;
    for (float x : {54.0f, 61.0f, 68.0f})
        knobs.lathe(x, 30.0f,
                    {{0.0f, front + 3.2f}, {2.0f, front + 3.2f}, {2.6f, front + 2.8f}, {2.6f, front}}, 20);
    for (float x : {51.0f, 56.5f, 62.0f, 67.5f})
        knobs.box({x, 60.0f, 20.0f}, {x + 4.5f, 62.5f, 28.0f});
    meshes.push_back(knobs.record("Knobs", chromeColour));

    const char* sides[2] = {"Right", "Left"};
    for (int i = 0; i < 2; ++i) {
        const float x = speakerX[i];
        // The surround and flange stay still.
        MeshBuilder element;
        element.lathe(x, speakerY,
                      {{radius * 0.8f, front + 3.4f},
                       {radius * 0.86f, front + 4.3f},
                       {radius * 0.94f, front + 4.5f},
                       {radius * 1.02f, front + 4.0f},
                       {radius * 1.06f, front + 2.2f},
                       {radius * 1.14f, front + 1.6f},
                       {radius * 1.14f, front}},
                      40);
        meshes.push_back(element.record(std::string("BassElement") + sides[i], {0.3f, 0.26f, 0.38f}));
        // The cone with its dust cap moves.
        MeshBuilder cone;
        cone.lathe(x, speakerY,
                   {{0.0f, front + 3.6f},
                    {radius * 0.12f, front + 3.4f},
                    {radius * 0.2f, front + 2.8f},
                    {radius * 0.26f, front + 1.2f},
                    {radius * 0.5f, front + 2.0f},
                    {radius * 0.8f, front + 3.4f}},
                   40);
        meshes.push_back(cone.record(std::string("BassSphere") + sides[i], {0.2f, 0.18f, 0.27f}));
    }
    return meshes;
}

// The TV set, in the coordinates the effect draws it in: the screen faces -x, its opening is
// the picture the effect puts in front of it (x = -8.4, y -19.4 to 19.4, z -33.07 to 35.9),
// and it stands on the ground at y = -27.
std::vector<MeshRecord> tvSet() {
    std::vector<MeshRecord> meshes;
    constexpr float screenX = -8.4f;
    constexpr float zLow = -33.07f, zHigh = 35.9f, yLow = -19.4f, yHigh = 19.4f;

    MeshBuilder cabinet;
    cabinet.box({-8.0f, -23.0f, -40.0f}, {26.0f, 25.0f, 43.0f});
    cabinet.box({-4.0f, -27.0f, -34.0f}, {20.0f, -23.0f, -28.0f});
    cabinet.box({-4.0f, -27.0f, 31.0f}, {20.0f, -23.0f, 37.0f});
    meshes.push_back(cabinet.record("Cabinet", bodyColour));

    MeshBuilder bezel;
    const float bx = screenX - 1.0f;
    bezel.box({bx, yHigh, -40.0f}, {-8.0f, 25.0f, 43.0f});
    bezel.box({bx, -23.0f, -40.0f}, {-8.0f, yLow, 43.0f});
    bezel.box({bx, yLow, -40.0f}, {-8.0f, yHigh, zLow});
    bezel.box({bx, yLow, zHigh}, {-8.0f, yHigh, 43.0f});
    meshes.push_back(bezel.record("Bezel", darkColour));

    MeshBuilder trim;
    const float tx = bx - 0.5f;
    trim.box({tx, yHigh, zLow - 0.8f}, {bx, yHigh + 0.8f, zHigh + 0.8f});
    trim.box({tx, yLow - 0.8f, zLow - 0.8f}, {bx, yLow, zHigh + 0.8f});
    trim.box({tx, yLow, zLow - 0.8f}, {bx, yHigh, zLow});
    trim.box({tx, yLow, zHigh}, {bx, yHigh, zHigh + 0.8f});
    meshes.push_back(trim.record("ScreenTrim", magentaNeon));

    MeshBuilder strip;
    strip.box({tx, -22.0f, -36.0f}, {bx, -21.0f, 20.0f});
    strip.box({7.0f, 45.0f, -17.0f}, {11.0f, 47.0f, -13.0f});
    strip.box({7.0f, 45.0f, 13.0f}, {11.0f, 47.0f, 17.0f});
    meshes.push_back(strip.record("NeonStrip", cyanNeon));

    MeshBuilder details;
    details.box({tx - 1.0f, -22.5f, 25.0f}, {bx, -20.0f, 28.0f});
    details.box({tx - 1.0f, -22.5f, 31.0f}, {bx, -20.0f, 34.0f});
    details.box({8.5f, 25.0f, -15.5f}, {9.5f, 45.0f, -14.5f});
    details.box({8.5f, 25.0f, 14.5f}, {9.5f, 45.0f, 15.5f});
    meshes.push_back(details.record("Antenna", chromeColour));
    return meshes;
}

// Pitch and yaw (degrees) that turn the shared camera at `from` to look at `to`.
Keyframe lookAt(const Vec& from, const Vec& to) {
    const Vec d = sub(to, from);
    Keyframe k;
    k.x = from[0];
    k.y = from[1];
    k.z = from[2];
    k.yaw = std::atan2(d[0], -d[2]) * 180.0f / pi;
    k.pitch = std::atan2(-d[1], std::sqrt(d[0] * d[0] + d[2] * d[2])) * 180.0f / pi;
    return k;
}

// About 30 s around the scene: in from the front, round the right side to the cassette, along
// the speakers, up to the panel above, over to the TV and back out to take in the whole scene.
std::vector<Keyframe> flight() {
    const Vec boombox{19.0f, 32.0f, 20.0f};
    const Vec panel{-10.0f, 95.0f, -12.0f};
    const Vec tv{-168.0f, 27.0f, 90.0f};
    std::vector<Keyframe> keys = {
        lookAt({-30.0f, 70.0f, 330.0f}, {15.0f, 55.0f, 0.0f}),
        lookAt({30.0f, 55.0f, 250.0f}, {18.0f, 55.0f, 0.0f}),
        lookAt({130.0f, 45.0f, 190.0f}, boombox),
        lookAt({120.0f, 32.0f, 120.0f}, {40.0f, 25.0f, 30.0f}),
        lookAt({75.0f, 22.0f, 95.0f}, {58.0f, 14.0f, 36.0f}),
        lookAt({20.0f, 35.0f, 110.0f}, {5.0f, 32.0f, 36.0f}),
        lookAt({-40.0f, 60.0f, 150.0f}, {0.0f, 60.0f, 0.0f}),
        lookAt({-30.0f, 85.0f, 120.0f}, panel),
        lookAt({-50.0f, 60.0f, 210.0f}, {-110.0f, 30.0f, 60.0f}),
        lookAt({-70.0f, 35.0f, 200.0f}, tv),
        lookAt({-20.0f, 62.0f, 290.0f}, {-40.0f, 50.0f, 20.0f}),
        lookAt({0.0f, 66.0f, 330.0f}, {-30.0f, 50.0f, 20.0f}),
    };
    // No turn of more than half a circle between neighbours.
    for (size_t i = 1; i < keys.size(); ++i) {
        while (keys[i].yaw - keys[i - 1].yaw > 180.0f)
            keys[i].yaw -= 360.0f;
        while (keys[i].yaw - keys[i - 1].yaw < -180.0f)
            keys[i].yaw += 360.0f;
    }
    return keys;
}

struct Rgb8 {
    float r, g, b;
};

uint8_t byteOf(float v) {
    return static_cast<uint8_t>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255.0f));
}

class Picture {
public:
    Picture(int width, int height)
        : width(width), height(height), pixels(static_cast<size_t>(width) * height * 3) {}
    void set(int x, int y, Rgb8 c) {
        const size_t k = (static_cast<size_t>(y) * width + x) * 3;
        pixels[k] = byteOf(c.r);
        pixels[k + 1] = byteOf(c.g);
        pixels[k + 2] = byteOf(c.b);
    }
    bool write(const std::string& path) const {
        std::string error;
        if (!writePng(path, width, height, 3, pixels, error)) {
            std::fprintf(stderr, "%s: %s\n", path.c_str(), error.c_str());
            return false;
        }
        return true;
    }
    int width, height;
    std::vector<uint8_t> pixels;
};

Rgb8 mix(Rgb8 a, Rgb8 b, float t) {
    return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t};
}
Rgb8 add(Rgb8 a, Rgb8 b, float t) {
    return {a.r + b.r * t, a.g + b.g * t, a.b + b.b * t};
}
float smooth(float edge0, float edge1, float x) {
    const float t = std::clamp((x - edge0) / (edge1 - edge0), 0.0f, 1.0f);
    return t * t * (3.0f - 2.0f * t);
}

// A dark purple floor with a glowing magenta grid, 16 cells across the whole plane.
Picture ground() {
    Picture p(512, 512);
    const Rgb8 floor{0.06f, 0.015f, 0.11f}, line{1.0f, 0.2f, 0.8f}, core{1.0f, 0.8f, 1.0f};
    for (int y = 0; y < p.height; ++y)
        for (int x = 0; x < p.width; ++x) {
            auto distance = [](int v) {
                const float m = std::fmod(static_cast<float>(v) + 0.5f, 32.0f);
                return std::min(m, 32.0f - m);
            };
            const float d = std::min(distance(x), distance(y));
            Rgb8 c = add(floor, line, std::exp(-d * d / 3.0f) * 0.75f + std::exp(-d / 5.0f) * 0.1f);
            c = mix(c, core, std::exp(-d * d / 0.5f) * 0.3f);
            p.set(x, y, c);
        }
    return p;
}

// A round LED: a white core with a soft falloff to black.
Picture glow() {
    Picture p(32, 32);
    for (int y = 0; y < p.height; ++y)
        for (int x = 0; x < p.width; ++x) {
            const float dx = (static_cast<float>(x) + 0.5f - 16.0f) / 16.0f;
            const float dy = (static_cast<float>(y) + 0.5f - 16.0f) / 16.0f;
            const float r = std::sqrt(dx * dx + dy * dy);
            const float v = (1.0f - smooth(0.55f, 0.8f, r)) * 0.85f + std::exp(-r * r * 6.0f) * 0.35f;
            p.set(x, y, {v, v, v});
        }
    return p;
}

// The purple sky with a striped setting sun over the horizon and a few stars.
Picture sky() {
    Picture p(512, 256);
    const float horizon = 0.62f;
    uint32_t seed = 12345u;
    std::vector<uint8_t> stars(static_cast<size_t>(p.width) * p.height, 0);
    for (int i = 0; i < 140; ++i) {
        seed = seed * 1664525u + 1013904223u;
        const int x = static_cast<int>((seed >> 8) % static_cast<uint32_t>(p.width));
        seed = seed * 1664525u + 1013904223u;
        const int y = static_cast<int>((seed >> 8) % static_cast<uint32_t>(p.height * 0.5f));
        stars[static_cast<size_t>(y) * p.width + x] = static_cast<uint8_t>(120 + (seed >> 25));
    }
    for (int y = 0; y < p.height; ++y)
        for (int x = 0; x < p.width; ++x) {
            const float v = (static_cast<float>(y) + 0.5f) / static_cast<float>(p.height); // 0 at the top
            const float u = (static_cast<float>(x) + 0.5f) / static_cast<float>(p.width);
            Rgb8 c;
            if (v < horizon) {
                const float t = v / horizon;
                c = mix(Rgb8{0.03f, 0.0f, 0.1f}, Rgb8{0.35f, 0.05f, 0.42f}, t * t);
                c = mix(c, Rgb8{0.85f, 0.2f, 0.55f}, smooth(0.75f, 1.0f, t) * 0.8f);
                c = add(c, Rgb8{1, 1, 1}, stars[static_cast<size_t>(y) * p.width + x] / 255.0f);
                // The sun: yellow at the top to pink at the horizon, cut by widening gaps.
                const float dx = (u - 0.5f) * 2.0f, dy = (v - horizon) / horizon * 1.1f;
                const float r = std::sqrt(dx * dx * 4.0f + dy * dy * 1.0f) / 0.6f;
                const float s = std::clamp((v - (horizon - 0.34f)) / 0.34f, 0.0f, 1.0f);
                const Rgb8 sun = mix(Rgb8{1.0f, 0.9f, 0.3f}, Rgb8{1.0f, 0.2f, 0.55f}, s);
                const float stripe =
                    s > 0.45f && std::fmod(s * 8.0f, 1.0f) < (s - 0.45f) * 1.1f ? 0.0f : 1.0f;
                c = mix(c, sun, (1.0f - smooth(0.97f, 1.0f, r)) * stripe);
                c = add(c, Rgb8{0.9f, 0.2f, 0.6f},
                        std::exp(-std::max(r - 1.0f, 0.0f) * 4.0f) * 0.25f * (r > 0.97f));
            } else {
                const float t = (v - horizon) / (1.0f - horizon);
                c = mix(Rgb8{0.5f, 0.08f, 0.5f}, Rgb8{0.16f, 0.03f, 0.24f}, smooth(0.0f, 0.25f, t));
            }
            p.set(x, y, c);
        }
    return p;
}

// One frame of the cassette: the effect shows u 0.001 to 0.623 and t 0.209 to 0.999 of the
// picture (t = 0 is the bottom row), so the cassette fills the upper left of the picture. The
// reels carry six spokes and turn by `angle` degrees.
Picture tape(float angle) {
    Picture p(512, 256);
    const float aspect = 19.2f / 12.0f;
    for (int y = 0; y < p.height; ++y)
        for (int x = 0; x < p.width; ++x) {
            const float u = (static_cast<float>(x) + 0.5f) / static_cast<float>(p.width);
            const float t = 1.0f - (static_cast<float>(y) + 0.5f) / static_cast<float>(p.height);
            const float sx = (u - 0.001f) / 0.622f, sy = (t - 0.209f) / 0.79f;
            if (sx < 0.0f || sx > 1.0f || sy < 0.0f || sy > 1.0f) {
                p.set(x, y, {0, 0, 0});
                continue;
            }
            // Cassette coordinates: x across in units of the height, y up.
            const float cx = sx * aspect, cy = sy;
            Rgb8 c{0.1f, 0.09f, 0.12f}; // the shell
            const float edge = std::min({cx, aspect - cx, cy, 1.0f - cy});
            if (edge < 0.03f)
                c = Rgb8{0.3f, 0.28f, 0.34f};
            // The label: a sunset gradient across the upper part.
            if (cy > 0.3f && cy < 0.9f && cx > 0.08f && cx < aspect - 0.08f) {
                c = mix(Rgb8{1.0f, 0.75f, 0.3f}, Rgb8{0.95f, 0.2f, 0.6f}, (cy - 0.3f) / 0.6f);
                if (cy > 0.8f)
                    c = Rgb8{0.15f, 0.05f, 0.25f};
                // The window with the tape and reels.
                const float wx = cx - aspect / 2.0f, wy = cy - 0.52f;
                if (std::fabs(wx) < 0.5f && std::fabs(wy) < 0.13f) {
                    c = Rgb8{0.08f, 0.05f, 0.1f};
                    for (float reel : {-0.3f, 0.3f}) {
                        const float dx = wx - reel, dy = wy;
                        const float r = std::sqrt(dx * dx + dy * dy);
                        const float tapeRadius = reel < 0.0f ? 0.19f : 0.13f;
                        if (r < tapeRadius)
                            c = Rgb8{0.3f, 0.15f, 0.08f};
                        if (r < 0.1f) {
                            c = Rgb8{0.92f, 0.92f, 0.95f};
                            const float a = std::atan2(dy, dx) * 180.0f / pi - angle;
                            const float spoke = std::fmod(std::fmod(a, 60.0f) + 60.0f, 60.0f);
                            if (r < 0.035f || (r < 0.075f && spoke > 12.0f && spoke < 48.0f))
                                c = Rgb8{0.08f, 0.05f, 0.1f};
                            if (r < 0.02f)
                                c = Rgb8{0.92f, 0.92f, 0.95f};
                        }
                    }
                }
            }
            // The bottom trapezoid with its screw holes.
            const float trap = 0.22f - std::fabs(cx - aspect / 2.0f) * 0.15f;
            if (cy < trap && std::fabs(cx - aspect / 2.0f) < 0.55f)
                c = Rgb8{0.18f, 0.16f, 0.22f};
            for (float hx : {aspect / 2.0f - 0.35f, aspect / 2.0f + 0.35f})
                if ((cx - hx) * (cx - hx) + (cy - 0.1f) * (cy - 0.1f) < 0.0012f)
                    c = Rgb8{0.02f, 0.02f, 0.03f};
            p.set(x, y, c);
        }
    return p;
}

using dotfont::Glyph;
using dotfont::glyphOf;

// The greetings as the scroller reads them: 1820 x 8 RGB bytes, 0 where a dot lights and 255
// elsewhere, the same in all three channels. The text starts after one empty screen (120
// columns) so that a scroll begins dark, and ends before the last one.
std::vector<uint8_t> greetings() {
    constexpr int width = 1820, rows = 8;
    const std::string text = "GREETINGS TO ALL DEMO MAKERS * CODERS * MUSICIANS * PIXEL ARTISTS * "
                             "TRACKER HEROES * PARTY ORGANISERS * KEEP THE SCENE ALIVE!";
    std::vector<uint8_t> bytes(static_cast<size_t>(width) * rows * 3, 255);
    int column = 120;
    for (char letter : text) {
        if (column + 6 > width - 120)
            break;
        if (const Glyph* glyph = glyphOf(letter))
            for (int r = 0; r < 7; ++r)
                for (int c = 0; c < 5; ++c)
                    if (glyph->rows[r][c] == '#')
                        for (int channel = 0; channel < 3; ++channel)
                            bytes[(static_cast<size_t>(r) * width + column + c) * 3 + channel] = 0;
        column += 6;
    }
    return bytes;
}

bool writeBytes(const std::filesystem::path& path, const std::vector<uint8_t>& bytes) {
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    return static_cast<bool>(out);
}

} // namespace

int main(int argc, char** argv) {
    const std::filesystem::path root = argc > 1 ? argv[1] : "resources";
    const std::filesystem::path objects = root / "objects", graphics = root / "graphics",
                                misc = root / "misc";
    for (const auto& folder : {objects, graphics, misc})
        std::filesystem::create_directories(folder);

    bool ok = writeObjectFile((objects / "boombox.obj").string(), boombox());
    ok = writeObjectFile((objects / "tv.obj").string(), tvSet()) && ok;
    ok = writeAnimationFile((misc / "ghetto1.ani").string(), flight()) && ok;
    ok = writeBytes(misc / "greets.raw", greetings()) && ok;
    ok = ground().write((graphics / "boombox_ground.png").string()) && ok;
    ok = glow().write((graphics / "led_glow.png").string()) && ok;
    ok = sky().write((graphics / "sunset_sky.png").string()) && ok;
    for (int frame = 0; frame < 4; ++frame)
        ok = tape(15.0f * static_cast<float>(frame))
                 .write((graphics / ("tape" + std::to_string(frame + 1) + ".png")).string()) &&
             ok;
    if (!ok) {
        std::fprintf(stderr, "make_boombox: some files could not be written\n");
        return 1;
    }
    std::printf("make_boombox: wrote the boombox scene's assets to %s\n", root.string().c_str());
    return 0;
}
