/*
 * Parses a binary model into plain records, then turns those records into a node tree with GL
 * buffers. Parsing needs no GL and checks every count against the bytes left before memory is
 * reserved, so load uploads nothing until the whole input has passed. check and parseBytes run the
 * same parser and leave the records in `meshes`. Failures end in a false or null result with
 * `message` set.
 */
#include "assets/ObjectLoader.h"

#include "base/FileReader.h"

namespace {

// The least a mesh record can take: empty name, hasColor, three vectors, vertexCount,
// the three sizes and triangleCount.
constexpr int64_t smallestMeshRecord = 1 + 4 + 36 + 4 + 3 + 4;

// Shares the reader's error flag: once it is set, this returns 0 without moving on, so the caller
// can test once after several reads.
int8_t readInt8(FileReader& reader) {
    if (reader.error || reader.position < 0 || reader.position >= reader.size) {
        reader.error = true;
        return 0;
    }
    return static_cast<int8_t>(reader.bytes[static_cast<size_t>(reader.position++)]);
}

// Widened before subtracting so that the comparisons with 64-bit byte counts cannot overflow.
int64_t bytesLeft(const FileReader& reader) {
    return static_cast<int64_t>(reader.size) - static_cast<int64_t>(reader.position);
}

std::string text(int64_t value) {
    return std::to_string(value);
}

} // namespace

ObjectLoader::ObjectLoader(const std::string& path) : path(path), object(std::make_unique<Object3D>()) {}

// Returns false so that a parsing step can report its problem and leave in one statement.
bool ObjectLoader::fail(const std::string& problem) {
    message = "Object '" + path + "' " + problem;
    loaded = false;
    return false;
}

bool ObjectLoader::failMesh(int index, const std::string& name, const std::string& problem) {
    return fail("mesh " + text(index) + " '" + name + "': " + problem);
}

std::string ObjectLoader::notFoundText(const std::string& path) {
    return "Object '" + path + "' not found";
}

std::unique_ptr<Object3D> ObjectLoader::load() {
    // The root carries no mesh of its own; each record becomes one direct child of it.
    object->root = std::make_unique<SceneNode>();
    FileReader reader(path);
    if (!reader.opened) {
        message = notFoundText(path) + reader.reason();
        loaded = false;
        return nullptr;
    }
    if (!parse(reader))
        return nullptr;

    for (const MeshRecord& record : meshes) {
        auto node = std::make_unique<SceneNode>();
        auto mesh = std::make_unique<Mesh>();
        mesh->name = record.name.empty() ? "Object" : record.name;
        if (record.hasColor > 0) {
            mesh->material = std::make_unique<MeshMaterial>();
            // Only the last three of the nine floats are used. Diffuse and emission keep the
            // MeshMaterial defaults.
            mesh->material->ambient = {record.colorBlock[6], record.colorBlock[7], record.colorBlock[8]};
        }
        mesh->vectors = record.vectors;
        mesh->buffer = std::make_unique<VBO>(record.vertexSize, record.normalSize, record.uvSize,
                                             record.vertexCount, record.vertexData.data());
        // The checks of parse made every index a valid unsigned vertex number.
        const std::vector<uint32_t> indices(record.indices.begin(), record.indices.end());
        // The count is in triangles, while the array holds three indices for each of them.
        mesh->buffer->setIndices(indices.data(), record.triangleCount);
        node->mesh = std::move(mesh);
        object->root->children.push_back(std::move(node));
    }
    meshes.clear();
    loaded = true;
    // Ownership passes to the caller and `object` is null afterwards, so a loader serves for one
    // successful load.
    return std::move(object);
}

// Success leaves `loaded` as it was, since only load builds an object.
bool ObjectLoader::check() {
    FileReader reader(path);
    if (!reader.opened) {
        message = notFoundText(path) + reader.reason();
        return false;
    }
    return parse(reader);
}

bool ObjectLoader::parseBytes(const std::vector<uint8_t>& bytes) {
    // The reader's fields are filled by hand, so parse sees memory just as it would see an opened
    // file.
    FileReader reader("");
    reader.path = path;
    reader.bytes = bytes;
    reader.size = static_cast<int32_t>(bytes.size());
    reader.opened = true;
    return parse(reader);
}

// After a failure `meshes` can hold empty or half-filled records, so use it only when this returns
// true.
bool ObjectLoader::parse(FileReader& reader) {
    meshes.clear();
    const int32_t meshCount = reader.readInt32();
    if (reader.error)
        return fail("ends before its mesh count");
    if (meshCount < 0)
        return fail("has a negative mesh count (" + text(meshCount) + ")");
    // A record takes at least 52 bytes, so 104 bytes left allow two meshes and a count of 3 is
    // refused. This stops a bad count from causing a huge resize.
    if (meshCount > bytesLeft(reader) / smallestMeshRecord)
        return fail("declares " + text(meshCount) + " meshes but has only " + text(bytesLeft(reader)) +
                    " bytes left");
    meshes.resize(static_cast<size_t>(meshCount));
    for (int32_t i = 0; i < meshCount; ++i)
        if (!parseMesh(reader, i, meshes[static_cast<size_t>(i)]))
            return false;
    // Bytes after the last mesh are not looked at.
    return true;
}

bool ObjectLoader::parseMesh(FileReader& reader, int index, MeshRecord& mesh) {
    auto shortFile = [&] { return failMesh(index, mesh.name, "ends before the mesh is complete"); };

    mesh.name = reader.readString();
    if (reader.error)
        return shortFile();
    mesh.hasColor = reader.readInt32();
    // The colour block is present only for a positive flag; reading it otherwise would shift every
    // later field.
    if (mesh.hasColor > 0)
        for (float& value : mesh.colorBlock)
            value = reader.readFloat32();
    for (auto& vector : mesh.vectors)
        for (float& value : vector)
            value = reader.readFloat32();
    mesh.vertexCount = reader.readInt32();
    mesh.vertexSize = readInt8(reader);
    mesh.normalSize = readInt8(reader);
    mesh.uvSize = readInt8(reader);
    // Tested before the values are judged, so a file cut off here is reported as short and not as
    // having a bad layout.
    if (reader.error)
        return shortFile();

    if (mesh.vertexCount < 0)
        return failMesh(index, mesh.name, "has a negative vertex count (" + text(mesh.vertexCount) + ")");
    // The layouts the vertex arrays can draw; anything else would read past each vertex.
    const bool positionOk = mesh.vertexSize >= 2 && mesh.vertexSize <= 4;
    // Normals have three components or are absent, whereas positions and texture coordinates may
    // vary in size.
    const bool normalOk = mesh.normalSize == 0 || mesh.normalSize == 3;
    const bool uvOk = mesh.uvSize >= 0 && mesh.uvSize <= 4;
    if (!positionOk || !normalOk || !uvOk)
        return failMesh(index, mesh.name,
                        "has an unsupported vertex layout (vertexSize " + text(mesh.vertexSize) +
                            ", normalSize " + text(mesh.normalSize) + ", uvSize " + text(mesh.uvSize) + ")");
    // The layout check has to come first, as it rules out negative sizes. 24 vertices of 3 + 3 + 2
    // floats make 192 floats, or 768 bytes. The 64-bit product holds even for the largest vertex
    // count.
    const int64_t floatCount =
        static_cast<int64_t>(mesh.vertexSize + mesh.normalSize + mesh.uvSize) * mesh.vertexCount;
    if (floatCount * 4 > bytesLeft(reader))
        return failMesh(index, mesh.name,
                        "declares " + text(mesh.vertexCount) + " vertices (" + text(floatCount * 4) +
                            " bytes) but has only " + text(bytesLeft(reader)) + " bytes left");
    // Safe to size only now that the file is known to hold this many floats.
    mesh.vertexData.resize(static_cast<size_t>(floatCount));
    for (float& value : mesh.vertexData)
        value = reader.readFloat32();

    mesh.triangleCount = reader.readInt32();
    if (reader.error)
        return shortFile();
    if (mesh.triangleCount < 0)
        return failMesh(index, mesh.name, "has a negative triangle count (" + text(mesh.triangleCount) + ")");
    // 12 triangles make 36 indices, or 144 bytes, checked against the rest of the file before the
    // resize.
    const int64_t indexCount = static_cast<int64_t>(mesh.triangleCount) * 3;
    if (indexCount * 4 > bytesLeft(reader))
        return failMesh(index, mesh.name,
                        "declares " + text(mesh.triangleCount) + " triangles (" + text(indexCount * 4) +
                            " bytes) but has only " + text(bytesLeft(reader)) + " bytes left");
    mesh.indices.resize(static_cast<size_t>(indexCount));
    // With 24 vertices the indices 0 to 23 pass and 24 fails. A mesh without vertices can
    // therefore have no triangles.
    for (int32_t& value : mesh.indices) {
        value = reader.readInt32();
        // Drawing an index past the vertices would make GL read outside the buffer.
        if (value < 0 || value >= mesh.vertexCount)
            return failMesh(index, mesh.name,
                            "has a triangle index " + text(value) + " outside its " + text(mesh.vertexCount) +
                                " vertices");
    }
    if (reader.error)
        return shortFile();
    return true;
}
