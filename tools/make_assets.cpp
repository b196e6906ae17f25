// Writes the demo's meshes (binary object files) and camera paths (VRLANI1 files).
// Usage: make_assets [RESOURCES_DIR]   (default "resources"; writes objects/ and misc/ in it)
#include <array>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "assets/AnimationWriter.h"
#include "assets/ObjectWriter.h"

namespace {

using Vec = std::array<float, 3>;

// Appends one mesh's vertices and triangles to another (same layout), keeping the first's name.
void append(MeshRecord& into, const MeshRecord& part) {
    // Must run before vertexCount grows, because the old count is the offset: with 10 vertices
    // already there, the part's index 3 becomes 13.
    for (int32_t index : part.indices)
        into.indices.push_back(index + into.vertexCount);
    // The floats are copied as they are, so both meshes need the same vertex, normal and uv sizes.
    // Name, colour and vectors of the part are dropped.
    into.vertexData.insert(into.vertexData.end(), part.vertexData.begin(), part.vertexData.end());
    into.vertexCount += part.vertexCount;
    into.triangleCount += part.triangleCount;
}

// A wheel: a cylinder about the x axis, sides with outward normals, flat caps.
MeshRecord wheel(const std::string& name, const Vec& centre, float radius, float width) {
    const int segments = 16;
    MeshRecord mesh;
    mesh.name = name;
    mesh.hasColor = 1;
    mesh.colorBlock[6] = mesh.colorBlock[7] = mesh.colorBlock[8] = 0.08f;
    // The vertices below already include the centre; this slot holds it as well, as logo does for
    // its letters.
    mesh.vectors[1] = centre;
    // 3 + 3 + 2 makes the 8 floats of each vertex, in the order position, normal, uv. The arrays v
    // and hub below must match these sizes.
    mesh.vertexSize = 3;
    mesh.normalSize = 3;
    mesh.uvSize = 2;
    const float pi = 3.14159265f;
    // Runs to segments inclusive, giving 17 pairs. The last pair lies where the first does but has
    // u = 1 instead of 0, so the texture does not run backwards over the last panel.
    for (int s = 0; s <= segments; ++s) {
        const float a = 2.0f * pi * s / segments;
        const float y = std::cos(a), z = std::sin(a);
        // The -x edge goes in first, so even indices are on that side and odd ones on the +x side.
        // The triangles below count on it.
        for (float side : {-1.0f, 1.0f}) {
            const float v[8] = {
                centre[0] + side * width / 2,     centre[1] + y * radius, centre[2] + z * radius, 0.0f, y, z,
                static_cast<float>(s) / segments, side > 0 ? 1.0f : 0.0f};
            mesh.vertexData.insert(mesh.vertexData.end(), v, v + 8);
            ++mesh.vertexCount;
        }
    }
    // Each panel joins pair s to pair s + 1: for s = 0 the triangles are 0, 2, 1 and 1, 2, 3, both
    // counter-clockwise seen from outside.
    for (int s = 0; s < segments; ++s) {
        const int a = 2 * s, b = 2 * s + 1, c = 2 * s + 2, d = 2 * s + 3;
        mesh.indices.insert(mesh.indices.end(), {a, c, b, b, c, d});
        mesh.triangleCount += 2;
    }
    // Caps: a centre vertex and a fan on each side.
    for (float side : {-1.0f, 1.0f}) {
        // The caps get rim vertices of their own because their normals point along x, not outwards
        // from the axle. Each cap adds 18 vertices, so first is 34 for one and 52 for the other.
        const int first = mesh.vertexCount;
        const float x = centre[0] + side * width / 2;
        const float hub[8] = {x, centre[1], centre[2], side, 0.0f, 0.0f, 0.5f, 0.5f};
        mesh.vertexData.insert(mesh.vertexData.end(), hub, hub + 8);
        ++mesh.vertexCount;
        for (int s = 0; s <= segments; ++s) {
            const float a = 2.0f * pi * s / segments;
            const float v[8] = {
                x,    centre[1] + std::cos(a) * radius, centre[2] + std::sin(a) * radius, side, 0.0f,
                0.0f, 0.5f + 0.5f * std::cos(a),        0.5f + 0.5f * std::sin(a)};
            mesh.vertexData.insert(mesh.vertexData.end(), v, v + 8);
            ++mesh.vertexCount;
        }
        for (int s = 0; s < segments; ++s) {
            // The order is swapped on the -x side so that both caps are counter-clockwise seen
            // from outside.
            if (side > 0)
                mesh.indices.insert(mesh.indices.end(), {first, first + 1 + s, first + 2 + s});
            else
                mesh.indices.insert(mesh.indices.end(), {first, first + 2 + s, first + 1 + s});
            ++mesh.triangleCount;
        }
    }
    return mesh;
}

std::vector<MeshRecord> car() {
    const Vec red{0.85f, 0.1f, 0.15f};
    const Vec glass{0.2f, 0.3f, 0.45f};
    const Vec light{1.0f, 0.9f, 0.6f};
    std::vector<MeshRecord> meshes;
    meshes.push_back(boxMesh("Body", {0.0f, 0.45f, 0.0f}, {0.9f, 0.25f, 2.0f}, &red));
    meshes.push_back(boxMesh("Cabin", {0.0f, 0.9f, 0.3f}, {0.75f, 0.22f, 0.9f}, &glass));
    MeshRecord lights = boxMesh("TailLights", {-0.6f, 0.5f, 2.0f}, {0.2f, 0.08f, 0.02f}, &light);
    // Both lights become one mesh. The second box needs no name or colour, since append keeps
    // those of the first.
    append(lights, boxMesh("", {0.6f, 0.5f, 2.0f}, {0.2f, 0.08f, 0.02f}));
    meshes.push_back(lights);
    const char* names[4] = {"WheelFrontLeft", "WheelFrontRight", "WheelBackLeft", "WheelBackRight"};
    // The lowest bit of i picks the side and i < 2 the front, which lies towards -z, in the order
    // of the names. The height equals the radius, 0.35, so the wheels touch y = 0.
    for (int i = 0; i < 4; ++i) {
        const float x = (i % 2 == 0) ? -0.95f : 0.95f;
        const float z = (i < 2) ? -1.3f : 1.3f;
        meshes.push_back(wheel(names[i], {x, 0.35f, z}, 0.35f, 0.25f));
    }
    return meshes;
}

// "SHOW" in a 5 x 7 block font: one mesh per letter made of unit blocks in the x-y plane.
std::vector<MeshRecord> logo() {
    // Row 0 is the top of a letter, and each '1' becomes a cube.
    const char* letters[4][7] = {
        {"01111", "10000", "10000", "01110", "00001", "00001", "11110"},
        {"10001", "10001", "10001", "11111", "10001", "10001", "10001"},
        {"01110", "10001", "10001", "10001", "10001", "10001", "01110"},
        {"10001", "10001", "10001", "10101", "10101", "11011", "10001"},
    };
    const char* names[4] = {"LetterS", "LetterH", "LetterO", "LetterW"};
    const Vec colours[4] = {{1.0f, 0.3f, 0.8f}, {0.3f, 0.8f, 1.0f}, {1.0f, 0.85f, 0.2f}, {0.4f, 1.0f, 0.5f}};
    const float block = 0.1f;
    std::vector<MeshRecord> meshes;
    for (int l = 0; l < 4; ++l) {
        MeshRecord letter;
        bool first = true;
        for (int row = 0; row < 7; ++row) {
            for (int column = 0; column < 5; ++column) {
                if (letters[l][row][column] != '1')
                    continue;
                // A letter takes 5 columns and a step of 6 leaves one empty between letters:
                // column 0 of the H is at (6 - 11.5) * 0.1 = -0.55. Rows run down from y = 0.3 to
                // -0.3.
                const Vec centre{(l * 6 + column - 11.5f) * block, (3 - row) * block, 0.0f};
                MeshRecord cube = boxMesh(names[l], centre, {block / 2, block / 2, block / 2}, &colours[l]);
                // The first cube is taken whole, which gives the letter its name, colour and
                // vertex layout; append would not set them.
                if (first)
                    letter = cube;
                else
                    append(letter, cube);
                first = false;
            }
        }
        // -9.5 is -11.5 plus 2, the middle one of columns 0 to 4. It has to follow the loops, as
        // taking the first cube overwrites the whole record.
        letter.vectors[1] = {(l * 6 - 9.5f) * block, 0.0f, 0.0f}; // the letter's centre
        meshes.push_back(letter);
    }
    return meshes;
}

// A path round the origin at the radius and height, looking at the centre, over the turn in degrees.
std::vector<Keyframe> orbit(float radius, float height, float fromDegrees, float toDegrees, int keyframes) {
    const float pi = 3.14159265f;
    // Radius and height stay the same along the path, so one pitch serves all keyframes: height 10
    // at radius 30 gives about 18.4 degrees.
    const float pitch = std::atan2(height, radius) * 180.0f / pi;
    std::vector<Keyframe> path;
    for (int k = 0; k < keyframes; ++k) {
        // Both ends are included, so 14 keyframes from -30 to 330 are 360 / 13, about 27.7
        // degrees, apart. At least two keyframes are needed, or the divisor is 0. The angle is not
        // wrapped at 360, so the yaw has no jump between neighbours.
        const float degrees = fromDegrees + (toDegrees - fromDegrees) * k / (keyframes - 1);
        const float a = degrees * pi / 180.0f;
        // Facing the origin from the angle a needs a yaw of -a.
        path.push_back({radius * std::sin(a), height, radius * std::cos(a), pitch, -degrees});
    }
    return path;
}

// Approaches the origin along z while rising and turning a little.
std::vector<Keyframe> flyIn(float from, float to, int keyframes) {
    std::vector<Keyframe> path;
    for (int k = 0; k < keyframes; ++k) {
        // Runs from 0 to 1 with both ends included, so this too needs at least two keyframes. The
        // sway sin(3t) peaks near the middle and is back to about 0.14 at the end, which leaves x
        // near 0.7.
        const float t = static_cast<float>(k) / (keyframes - 1);
        path.push_back({std::sin(t * 3.0f) * 5.0f, 2.0f + 8.0f * t, from + (to - from) * t, 10.0f + 15.0f * t,
                        std::sin(t * 3.0f) * 10.0f});
    }
    return path;
}

// Hands the result back so that main can print and collect it in one step.
bool report(bool written, const std::string& path) {
    std::printf("%s %s\n", written ? "wrote" : "FAILED", path.c_str());
    return written;
}

} // namespace

int main(int argc, char** argv) {
    const std::filesystem::path root = argc > 1 ? argv[1] : "resources";
    const std::filesystem::path objects = root / "objects";
    const std::filesystem::path misc = root / "misc";
    // Also makes missing parent folders and accepts ones that exist; on failure it throws, which
    // ends the run before a file is written.
    std::filesystem::create_directories(objects);
    std::filesystem::create_directories(misc);

    // With &= the right side is evaluated even after a failure, so each file is still tried and
    // reported. A chain of && would stop at the first one that failed.
    bool ok = true;
    ok &= report(writeObjectFile((objects / "cube.obj").string(), {boxMesh("Cube", {0, 0, 0}, {1, 1, 1})}),
                 (objects / "cube.obj").string());
    ok &= report(writeObjectFile((objects / "car.obj").string(), car()), (objects / "car.obj").string());
    ok &= report(writeObjectFile((objects / "logo.obj").string(), logo()), (objects / "logo.obj").string());

    // A full turn: the first and last keyframes are at the same place, with yaws 360 degrees
    // apart.
    ok &= report(writeAnimationFile((misc / "orbit.ani").string(), orbit(30.0f, 10.0f, -30.0f, 330.0f, 14)),
                 (misc / "orbit.ani").string());
    // Turns the other way, as the end angle is below the start: 80 degrees in 7 steps of about
    // 11.4.
    ok &= report(writeAnimationFile((misc / "sweep.ani").string(), orbit(60.0f, 25.0f, 40.0f, -40.0f, 8)),
                 (misc / "sweep.ani").string());
    ok &= report(writeAnimationFile((misc / "flyin.ani").string(), flyIn(120.0f, 25.0f, 10)),
                 (misc / "flyin.ani").string());
    return ok ? 0 : 1;
}
