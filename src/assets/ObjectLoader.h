#pragma once
// Reads the binary object format into an Object3D.
//
// Little-endian; no magic number. int32 meshCount, then per mesh: zero-ended name,
// int32 hasColor (> 0: nine floats follow, the last three the ambient colour), three
// 3-float vectors, int32 vertexCount, int8 vertexSize / normalSize / uvSize, the
// interleaved vertex floats, int32 triangleCount and 3 int32 indices per triangle.
#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "assets/Object3D.h"

class FileReader;

// One mesh as the file stores it.
struct MeshRecord {
    std::string name;
    int32_t hasColor = 0;
    std::array<float, 9> colorBlock{};
    std::array<std::array<float, 3>, 3> vectors{};
    int32_t vertexCount = 0;
    int8_t vertexSize = 3;
    int8_t normalSize = 0;
    int8_t uvSize = 0;
    std::vector<float> vertexData;
    int32_t triangleCount = 0;
    std::vector<int32_t> indices;
};

class ObjectLoader {
public:
    explicit ObjectLoader(const std::string& path);

    // Reads and checks the file, then uploads its meshes (needs a GL context). Null with
    // `message` set when the file is missing, short or inconsistent.
    // The message when the file cannot be opened.
    static std::string notFoundText(const std::string& path);
    std::unique_ptr<Object3D> load();

    // Takes the file apart into `meshes` without any GL; false with `message` set when
    // a count is negative, larger than the bytes left, or the file ends early.
    bool parse(FileReader& reader);
    bool parseBytes(const std::vector<uint8_t>& bytes);
    // Reads the file and takes it apart as load does, without any GL; false with `message` set.
    bool check();

    std::string path;
    std::unique_ptr<Object3D> object;
    std::vector<MeshRecord> meshes;
    bool loaded = false;
    std::string message;

private:
    bool fail(const std::string& problem);
    bool failMesh(int index, const std::string& name, const std::string& problem);
    bool parseMesh(FileReader& reader, int index, MeshRecord& mesh);
};
