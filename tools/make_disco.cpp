// Writes the assets of the disco ball and the pixel carpet: the ball's body and its mirror facets
// (objects/discoballA.obj, objects/discoballB.obj), the carpet's camera path (misc/pixelcarpetanim.ani),
// and the textures lighttex.png (light on a facet), particletex.png (a turning flare for the carpets)
// and vrllogo.png (the logo tiled for room walls, made from graphics/logo.png).
// Usage: make_disco [RESOURCES_DIR]   (default "resources")
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "assets/AnimationWriter.h"
#include "assets/ObjectWriter.h"
#include "assets/PngLoader.h"
#include "assets/PngWriter.h"

namespace {

constexpr float pi = 3.14159265f;
constexpr float bodyRadius = 3.5f;
constexpr float facetRadius = 3.58f;
constexpr float wallBrightness = 0.7f;

using Vec = std::array<float, 3>;

Vec normalised(const Vec& v) {
    const float length = std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
    return {v[0] / length, v[1] / length, v[2] / length};
}

Vec cross(const Vec& a, const Vec& b) {
    return {a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0]};
}

// Rodrigues' rotation of v about the unit axis by the angle in radians.
Vec rotated(const Vec& v, const Vec& axis, float angle) {
    const float c = std::cos(angle), s = std::sin(angle);
    const float along = axis[0] * v[0] + axis[1] * v[1] + axis[2] * v[2];
    const Vec across = cross(axis, v);
    Vec result;
    for (int k = 0; k < 3; ++k)
        result[k] = v[k] * c + across[k] * s + axis[k] * along * (1 - c);
    return result;
}

// The ball hangs from the axis it spins about in the effect, (0.4, -3, 0) turned upwards, so its
// rings of tiles run the way the ball turns. Latitude and longitude are taken about that pole.
struct BallFrame {
    Vec up = normalised({-0.4f, 3.0f, 0.0f});
    Vec east = normalised(cross(up, {0.0f, 0.0f, 1.0f}));
    Vec front = cross(east, up);

    Vec toModel(const Vec& local) const {
        Vec result;
        for (int k = 0; k < 3; ++k)
            result[k] = local[0] * east[k] + local[1] * up[k] + local[2] * front[k];
        return result;
    }
    Vec onSphere(float latitude, float longitude) const {
        return toModel({std::cos(latitude) * std::sin(longitude), std::sin(latitude),
                        std::cos(latitude) * std::cos(longitude)});
    }
    // The direction of growing longitude at a point.
    Vec eastAt(float longitude) const { return toModel({std::cos(longitude), 0.0f, -std::sin(longitude)}); }
};

const BallFrame ball;

void addVertex(MeshRecord& mesh, const Vec& position, const Vec& normal, float u, float v) {
    const float data[8] = {position[0], position[1], position[2], normal[0], normal[1], normal[2], u, v};
    mesh.vertexData.insert(mesh.vertexData.end(), data, data + 8);
    ++mesh.vertexCount;
}

MeshRecord emptyMesh(const std::string& name) {
    MeshRecord mesh;
    mesh.name = name;
    mesh.vertexSize = 3;
    mesh.normalSize = 3;
    mesh.uvSize = 2;
    return mesh;
}

// The ball under the mirrors: a smooth sphere, counter-clockwise seen from outside.
MeshRecord ballBody() {
    const int rings = 16, segments = 32;
    MeshRecord mesh = emptyMesh("Body");
    for (int r = 0; r <= rings; ++r) {
        const float latitude = -pi / 2 + pi * static_cast<float>(r) / rings;
        for (int s = 0; s <= segments; ++s) {
            const float longitude = 2 * pi * static_cast<float>(s) / segments;
            const Vec n = ball.onSphere(latitude, longitude);
            addVertex(mesh, {n[0] * bodyRadius, n[1] * bodyRadius, n[2] * bodyRadius}, n,
                      static_cast<float>(s) / segments, static_cast<float>(r) / rings);
        }
    }
    for (int r = 0; r < rings; ++r) {
        for (int s = 0; s < segments; ++s) {
            const int a = r * (segments + 1) + s, b = a + 1, c = a + segments + 2, d = a + segments + 1;
            mesh.indices.insert(mesh.indices.end(), {a, b, c, a, c, d});
            mesh.triangleCount += 2;
        }
    }
    return mesh;
}

// One flat mirror tile between two latitudes and two longitudes, a little gap all round, tilted
// about its centre so that its normal points to the given latitude (glued a little askew, as
// real tiles are). Its outward normal is the mesh's first vector.
MeshRecord facet(int index, float latitude0, float latitude1, float longitude0, float longitude1,
                 float normalLatitude) {
    MeshRecord mesh = emptyMesh("Facet" + std::to_string(index));
    const float gapLatitude = (latitude1 - latitude0) * 0.06f;
    const float gapLongitude = (longitude1 - longitude0) * 0.06f;
    latitude0 += gapLatitude;
    latitude1 -= gapLatitude;
    longitude0 += gapLongitude;
    longitude1 -= gapLongitude;
    const float latitude = (latitude0 + latitude1) / 2, longitude = (longitude0 + longitude1) / 2;
    // Turning about the east axis by a negative angle tips the tile northwards.
    const Vec axis = ball.eastAt(longitude);
    const float tilt = -(normalLatitude - latitude);
    const Vec centre = ball.onSphere(latitude, longitude);
    const Vec normal = rotated(centre, axis, tilt);
    mesh.vectors[0] = normal;
    const float corners[4][2] = {
        {latitude0, longitude0}, {latitude0, longitude1}, {latitude1, longitude1}, {latitude1, longitude0}};
    const float uv[4][2] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
    for (int k = 0; k < 4; ++k) {
        const Vec p = ball.onSphere(corners[k][0], corners[k][1]);
        const Vec offset = rotated({p[0] - centre[0], p[1] - centre[1], p[2] - centre[2]}, axis, tilt);
        const Vec q = {centre[0] + offset[0], centre[1] + offset[1], centre[2] + offset[2]};
        addVertex(mesh, {q[0] * facetRadius, q[1] * facetRadius, q[2] * facetRadius}, normal, uv[k][0],
                  uv[k][1]);
    }
    mesh.indices = {0, 1, 2, 0, 2, 3};
    mesh.triangleCount = 2;
    return mesh;
}

// Rings of tiles from pole to pole, fewer towards the poles, every other ring shifted by half a tile.
// Only tiles whose normal lies within about 10 degrees of the ball's equator ever face the viewer
// closely enough to flash: the two rings at the equator lean away from it, all but two tiles each,
// which face it exactly. So the ball flashes four times a turn, about every 0.9 s.
std::vector<MeshRecord> ballFacets() {
    const int rings = 16, flashesPerRing = 2;
    const float leanAway = 11.6f * pi / 180.0f;
    std::vector<MeshRecord> facets;
    for (int r = 0; r < rings; ++r) {
        const float latitude0 = -pi / 2 + pi * static_cast<float>(r) / rings;
        const float latitude1 = -pi / 2 + pi * static_cast<float>(r + 1) / rings;
        const float latitude = (latitude0 + latitude1) / 2;
        const int count = std::max(4, static_cast<int>(std::lround(28.0f * std::cos(latitude))));
        const float step = 2 * pi / static_cast<float>(count);
        const float shift = static_cast<float>(r % 2) * step / 2;
        const bool equatorial = r == rings / 2 - 1 || r == rings / 2;
        const int spacing = count / flashesPerRing;
        // The two rings take turns.
        const int first = r == rings / 2 ? 0 : spacing / 2;
        for (int k = 0; k < count; ++k) {
            float normalLatitude = latitude;
            if (equatorial)
                normalLatitude = k % spacing == first ? 0.0f : std::copysign(leanAway, latitude);
            facets.push_back(facet(static_cast<int>(facets.size()), latitude0, latitude1, shift + step * k,
                                   shift + step * (k + 1), normalLatitude));
        }
    }
    return facets;
}

// Around the carpet cube (centre (0, 0, -450)), always looking at its centre: the camera swings
// from the left to the right, dips from above to below and comes closer in the middle of the flight.
std::vector<Keyframe> carpetFlight() {
    const int keyframes = 14;
    std::vector<Keyframe> path;
    for (int k = 0; k < keyframes; ++k) {
        // The spline plays keyframes 1 to keyframes - 2; the outer two only shape the ends.
        const float t = static_cast<float>(k - 1) / static_cast<float>(keyframes - 3);
        const float angle = (-55.0f + 130.0f * t) * pi / 180.0f;
        const float distance = 660.0f - 130.0f * std::sin(pi * t);
        const float height = 260.0f * std::cos(1.3f * pi * t);
        const float horizontal = std::sqrt(std::max(distance * distance - height * height, 1.0f));
        path.push_back({horizontal * std::sin(angle), height, -450.0f + horizontal * std::cos(angle),
                        std::atan2(height, horizontal) * 180.0f / pi, -angle * 180.0f / pi});
    }
    return path;
}

uint8_t toByte(float v) {
    return static_cast<uint8_t>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255.0f));
}

float smoothstep(float edge0, float edge1, float x) {
    const float t = std::clamp((x - edge0) / (edge1 - edge0), 0.0f, 1.0f);
    return t * t * (3 - 2 * t);
}

// Light caught by one mirror tile: white, brightest in a sheen across the upper left corner,
// with a soft dark rim so the tiles read apart.
std::vector<uint8_t> lightTexture(int size) {
    std::vector<uint8_t> pixels(static_cast<size_t>(size) * size * 4);
    for (int y = 0; y < size; ++y) {
        for (int x = 0; x < size; ++x) {
            const float u = (x + 0.5f) / size, v = (y + 0.5f) / size;
            const float border = std::min(std::min(u, 1 - u), std::min(v, 1 - v));
            const float rim = smoothstep(0.0f, 0.12f, border);
            const float sheen = std::exp(-std::pow((u - v) * 3.0f, 2.0f)) * 0.5f;
            const float spot = std::exp(-((u - 0.3f) * (u - 0.3f) + (v - 0.3f) * (v - 0.3f)) * 18.0f);
            const float light = std::clamp(0.35f + sheen + spot * 0.7f, 0.0f, 1.0f);
            uint8_t* p = &pixels[(static_cast<size_t>(y) * size + x) * 4];
            p[0] = p[1] = p[2] = toByte(0.75f + 0.25f * light);
            p[3] = toByte(light * rim);
        }
    }
    return pixels;
}

// A soft glow with six thin rays, so that it shows when it turns.
std::vector<uint8_t> particleTexture(int size) {
    std::vector<uint8_t> pixels(static_cast<size_t>(size) * size * 4);
    for (int y = 0; y < size; ++y) {
        for (int x = 0; x < size; ++x) {
            const float dx = (x + 0.5f) / size * 2 - 1, dy = (y + 0.5f) / size * 2 - 1;
            const float r = std::sqrt(dx * dx + dy * dy);
            const float angle = std::atan2(dy, dx);
            const float glow = std::exp(-r * r * 5.0f);
            const float rays = std::pow(std::fabs(std::cos(angle * 3.0f)), 40.0f) * std::max(0.0f, 1.0f - r);
            const float a = std::clamp(glow + rays * 0.8f, 0.0f, 1.0f);
            uint8_t* p = &pixels[(static_cast<size_t>(y) * size + x) * 4];
            p[0] = toByte(1.0f);
            p[1] = toByte(0.75f + 0.25f * glow);
            p[2] = toByte(0.9f + 0.1f * glow);
            p[3] = toByte(a);
        }
    }
    return pixels;
}

// The logo on a dark purple wall with a glowing grid, two logos a row, every other row shifted
// by half a logo; the picture repeats seamlessly in both directions. The rooms are seen from
// inside, where a cube's faces show their pictures mirrored: so the logo is mirrored here.
// Kept dim: one room draws it at full brightness.
bool wallTexture(const std::string& logoPath, int size, std::vector<uint8_t>& pixels) {
    PngImage logo;
    if (!loadPng(logoPath, logo) || !logo.decoded || logo.bytesPerPixel != 4)
        return false;
    const int tileWidth = size / 2, tileHeight = size / 4;
    pixels.assign(static_cast<size_t>(size) * size * 3, 0);
    for (int y = 0; y < size; ++y) {
        for (int x = 0; x < size; ++x) {
            const int row = y / tileHeight;
            const int shiftedX = (x + (row % 2) * tileWidth / 2) % size;
            const float tx = static_cast<float>(shiftedX % tileWidth) / tileWidth;
            const float ty = static_cast<float>(y % tileHeight) / tileHeight;
            const float vertical = static_cast<float>(y) / size;
            float r = 0.06f + 0.06f * vertical, g = 0.01f, b = 0.12f + 0.05f * vertical;
            // The grid between the logos.
            const float lineX = std::min(tx, 1 - tx) * tileWidth, lineY = std::min(ty, 1 - ty) * tileHeight;
            const float line = std::exp(-std::min(lineX, lineY) / 2.5f);
            r += line * 0.85f;
            g += line * 0.12f;
            b += line * 0.7f;
            // Nearest logo pixel; the logo file is stored bottom row first.
            const int lx = std::clamp(static_cast<int>((1 - tx) * logo.width), 0, logo.width - 1);
            const int ly = std::clamp(static_cast<int>((1 - ty) * logo.height), 0, logo.height - 1);
            const uint8_t* l = &logo.pixels[(static_cast<size_t>(ly) * logo.width + lx) * 4];
            const float a = l[3] / 255.0f;
            r = r * (1 - a) + l[0] / 255.0f * a;
            g = g * (1 - a) + l[1] / 255.0f * a;
            b = b * (1 - a) + l[2] / 255.0f * a;
            uint8_t* p = &pixels[(static_cast<size_t>(y) * size + x) * 3];
            p[0] = toByte(r * wallBrightness);
            p[1] = toByte(g * wallBrightness);
            p[2] = toByte(b * wallBrightness);
        }
    }
    return true;
}

bool report(bool written, const std::string& path) {
    std::printf("%s %s\n", written ? "wrote" : "FAILED", path.c_str());
    return written;
}

bool png(const std::filesystem::path& path, int size, int channels, const std::vector<uint8_t>& pixels) {
    std::string error;
    const bool written = writePng(path.string(), size, size, channels, pixels, error);
    if (!written)
        std::printf("%s\n", error.c_str());
    return report(written, path.string());
}

} // namespace

int main(int argc, char** argv) {
    const std::filesystem::path root = argc > 1 ? argv[1] : "resources";
    const std::filesystem::path objects = root / "objects", misc = root / "misc",
                                graphics = root / "graphics";
    for (const auto& folder : {objects, misc, graphics})
        std::filesystem::create_directories(folder);

    bool ok = true;
    ok &= report(writeObjectFile((objects / "discoballA.obj").string(), {ballBody()}),
                 (objects / "discoballA.obj").string());
    ok &= report(writeObjectFile((objects / "discoballB.obj").string(), ballFacets()),
                 (objects / "discoballB.obj").string());
    ok &= report(writeAnimationFile((misc / "pixelcarpetanim.ani").string(), carpetFlight()),
                 (misc / "pixelcarpetanim.ani").string());
    ok &= png(graphics / "lighttex.png", 64, 4, lightTexture(64));
    ok &= png(graphics / "particletex.png", 128, 4, particleTexture(128));
    std::vector<uint8_t> wall;
    if (wallTexture((graphics / "logo.png").string(), 512, wall))
        ok &= png(graphics / "vrllogo.png", 512, 3, wall);
    else
        ok = report(false, (graphics / "logo.png").string() + " (needed for vrllogo.png)");
    return ok ? 0 : 1;
}
