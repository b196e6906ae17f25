#pragma once
// Static interleaved meshes on the graphics card: positions, normals and texture coordinates in
// one buffer, with an optional index buffer. The GL buffers go with the object.
#include <cstdint>

class VBO {
public:
    // Uploads vertexCount interleaved vertices (position, normal, texture coordinates);
    // the caller keeps its array.
    VBO(int vertexSize, int normalSize, int uvSize, int vertexCount, const float* data);
    ~VBO();
    VBO(const VBO&) = delete;
    VBO& operator=(const VBO&) = delete;

    // Uploads three indices per triangle into the index buffer.
    void setIndices(const uint32_t* indices, int triangleCount);
    void draw() const;

    uint32_t vertexBuffer = 0;
    uint32_t indexBuffer = 0;
    int vertexCount = 0;
    int triangleCount = 0;
    int vertexSize = 0;
    int normalSize = 0;
    int uvSize = 0;
    int stride = 0;
};
