#pragma once
// Rewritable attribute buffers (positions, colours, normals, texture coordinates, indices) that
// an effect maps and rewrites each frame. The GL buffers go with the object.
#include <array>
#include <cstdint>
#include <vector>

class PolygonMesh;

class VBODynamic {
public:
    enum Attribute { Vertices, Colors, Indices };

    // Empty stream buffers for vertices, colours (colorSize > 0) and indices (polygonSides > 0),
    // to be filled later through mapping.
    VBODynamic(int colorSize, int polygonSides, int vertexCount, int polygonCount);
    // Buffers made from a mesh's positions, indices, normals and texture coordinates;
    // the setters then write into the mesh's arrays.
    explicit VBODynamic(PolygonMesh& mesh);
    ~VBODynamic();
    VBODynamic(const VBODynamic&) = delete;
    VBODynamic& operator=(const VBODynamic&) = delete;

    // Binds the attribute's buffer, maps it (GL_WRITE_ONLY or GL_READ_WRITE) and points the
    // setters at the mapped memory. False when there is no such buffer or mapping fails.
    bool map(Attribute attribute, uint32_t access);
    // Unmaps the buffer and points the setters back where they pointed before map.
    void unmap(Attribute attribute);

    // Index checks against the buffer; outside it an "overflow!" line and nothing written.
    void setVertex(int index, float x, float y, float z);
    void setColor(int index, float r, float g, float b);
    void setPolygon(int index, uint32_t i0, uint32_t i1, uint32_t i2, uint32_t i3);

    // Draws count vertices (all when count is 0) with the GL primitive mode.
    void drawArrays(int count, uint32_t mode);
    // Vertices first .. first + count - 1 only, held inside the buffers; nothing when none are left.
    void drawRange(int first, int count, uint32_t mode);
    // Draws the index buffer as quads.
    void drawElements();
    // Draws `count` indices of a caller's element buffer over these attribute buffers.
    void drawElements(uint32_t elementBuffer, int count, uint32_t mode);

    uint32_t vertexBuffer = 0;
    uint32_t colorBuffer = 0;
    uint32_t texCoordBuffer = 0;
    uint32_t normalBuffer = 0;
    uint32_t indexBuffer = 0;

    float* vertices = nullptr;
    float* normals = nullptr;
    float* colors = nullptr;
    float* texCoords = nullptr;
    uint32_t* indices = nullptr;

    int vertexCount = 0;
    int polygonCount = 0;
    int vertexSize = 3;
    int colorSize = 0;
    int normalSize = 0;
    int texCoordSize = 0;
    int polygonSides = 0;

private:
    uint32_t createBuffer(uint32_t target, int64_t bytes, const void* data, const char* line);
    void enableArrays();
    void disableArrays();

    // Where the setters pointed before a buffer was mapped.
    float* savedVertices = nullptr;
    float* savedColors = nullptr;
    uint32_t* savedIndices = nullptr;
};
