/*
 * Serialises mesh records into the byte layout the loader parses, and builds box records to feed
 * it. Writing a file goes through objectBytes, which appends each field in file order to one byte
 * vector. Nothing is validated on the way, so the caller answers for counts that match the data.
 */
#include "assets/ObjectWriter.h"

#include <cstring>
#include <fstream>

namespace {

// Lowest byte first whatever the machine's own order: 258 becomes 2, 1, 0, 0. The unsigned copy
// gives negative values a well-defined bit pattern to shift.
void putInt32(std::vector<uint8_t>& out, int32_t value) {
    const uint32_t bits = static_cast<uint32_t>(value);
    for (int shift = 0; shift < 32; shift += 8)
        out.push_back(static_cast<uint8_t>(bits >> shift));
}

void putFloat(std::vector<uint8_t>& out, float value) {
    int32_t bits;
    // Copies the bit pattern instead of converting the number, so 1.0 is stored as its float
    // encoding and not as integer 1.
    std::memcpy(&bits, &value, sizeof bits);
    putInt32(out, bits);
}

} // namespace

std::vector<uint8_t> objectBytes(const std::vector<MeshRecord>& meshes) {
    return objectBytes(meshes, static_cast<int32_t>(meshes.size()));
}

std::vector<uint8_t> objectBytes(const std::vector<MeshRecord>& meshes, int32_t meshCount) {
    std::vector<uint8_t> out;
    putInt32(out, meshCount);
    for (const MeshRecord& mesh : meshes) {
        out.insert(out.end(), mesh.name.begin(), mesh.name.end());
        // The zero byte ends the name; the reader has no length to go by.
        out.push_back(0);
        putInt32(out, mesh.hasColor);
        // Must stay the same test as in ObjectLoader::parseMesh, or the two disagree on where the
        // next field starts.
        if (mesh.hasColor > 0)
            for (float value : mesh.colorBlock)
                putFloat(out, value);
        for (const auto& vector : mesh.vectors)
            for (float value : vector)
                putFloat(out, value);
        putInt32(out, mesh.vertexCount);
        out.push_back(static_cast<uint8_t>(mesh.vertexSize));
        out.push_back(static_cast<uint8_t>(mesh.normalSize));
        out.push_back(static_cast<uint8_t>(mesh.uvSize));
        for (float value : mesh.vertexData)
            putFloat(out, value);
        putInt32(out, mesh.triangleCount);
        for (int32_t index : mesh.indices)
            putInt32(out, index);
    }
    return out;
}

bool writeObjectFile(const std::string& path, const std::vector<MeshRecord>& meshes) {
    const std::vector<uint8_t> bytes = objectBytes(meshes);
    // Binary mode keeps bytes that look like line ends from being translated on some platforms.
    std::ofstream file(path, std::ios::binary);
    if (!file)
        return false;
    file.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    return static_cast<bool>(file);
}

MeshRecord boxMesh(const std::string& name, const std::array<float, 3>& centre,
                   const std::array<float, 3>& halfSize, const std::array<float, 3>* colour) {
    MeshRecord mesh;
    mesh.name = name;
    if (colour) {
        mesh.hasColor = 1;
        // Only the last three floats carry the colour, where the loader looks for the ambient
        // part; the first six stay zero.
        mesh.colorBlock[6] = (*colour)[0];
        mesh.colorBlock[7] = (*colour)[1];
        mesh.colorBlock[8] = (*colour)[2];
    }
    mesh.vectors[0] = {0.0f, 0.0f, 1.0f};
    mesh.vectors[1] = centre;
    mesh.vectors[2] = halfSize;
    mesh.vertexSize = 3;
    mesh.normalSize = 3;
    mesh.uvSize = 2;
    const float corners[4][2] = {{-1, -1}, {1, -1}, {1, 1}, {-1, 1}};
    const float uvs[4][2] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
    // Faces share no vertices, because each corner needs its own face's normal and texture
    // coordinates: 6 faces of 4 make 24.
    for (int axis = 0; axis < 3; ++axis) {
        for (int sign : {1, -1}) {
            // u x v points along the face normal, so the corners run counter-clockwise from outside.
            const int u = sign > 0 ? (axis + 1) % 3 : (axis + 2) % 3;
            // For axis 0, the positive side takes u = 1, v = 2, and y x z is +x. The negative side
            // swaps them, and z x y is -x.
            const int v = sign > 0 ? (axis + 2) % 3 : (axis + 1) % 3;
            // Taken before the corners are added, so it is the number of this face's first vertex.
            const int first = mesh.vertexCount;
            for (int k = 0; k < 4; ++k) {
                std::array<float, 3> position = centre;
                std::array<float, 3> normal{0.0f, 0.0f, 0.0f};
                // This moves the point from the centre onto the face; the next two steps move it
                // to one of the corners.
                position[axis] += sign * halfSize[axis];
                position[u] += corners[k][0] * halfSize[u];
                position[v] += corners[k][1] * halfSize[v];
                normal[axis] = static_cast<float>(sign);
                mesh.vertexData.insert(mesh.vertexData.end(), position.begin(), position.end());
                mesh.vertexData.insert(mesh.vertexData.end(), normal.begin(), normal.end());
                mesh.vertexData.insert(mesh.vertexData.end(), {uvs[k][0], uvs[k][1]});
                ++mesh.vertexCount;
            }
            // Two triangles split the face along the diagonal from corner 0 to 2; the second face
            // gets 4, 5, 6 and 4, 6, 7.
            mesh.indices.insert(mesh.indices.end(),
                                {first, first + 1, first + 2, first, first + 2, first + 3});
            mesh.triangleCount += 2;
        }
    }
    return mesh;
}
