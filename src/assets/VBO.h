#pragma once
// Geometry on the graphics card: static interleaved meshes (VBO), rewritable attribute
// buffers (VBODynamic) with their CPU-side grid builder (PolygonMesh), and the buffers
// of a point-sprite particle system (ParticleBuffers). Each class deletes the GL buffers
// it made when it is destroyed.
#include <array>
#include <cstdint>
#include <vector>

class Shader;
class Texture;

// Reads the size of the buffer bound to the array-buffer target, prints it, reports
// pending GL errors, and tells whether the buffer holds anything.
bool validateBuffer();

// Picks 0 ... 32767 from the C library's generator, whatever its RAND_MAX: the effects
// that fill things at random scale this by 1 / 32767.
int randomUpTo32767();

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

class PolygonMesh {
public:
    PolygonMesh(int polygonSides, int vertexCount, int polygonCount);

    // Records the four corners of a polygon; a polygon or corner outside the mesh
    // prints an overflow line and changes nothing.
    void setQuad(int polygon, int i0, int i1, int i2, int i3);

    std::vector<float> positions;   // 3 per vertex
    std::vector<float> normals;     // 3 per vertex
    std::vector<float> faceNormals; // 3 per polygon
    std::vector<uint32_t> indices;  // polygonSides per polygon
    std::vector<float> texCoords;   // 2 per vertex
    // The polygons that use each vertex, in the order they were set.
    std::vector<std::vector<int>> vertexPolygons;
    // The corner vertices of each polygon: their vertexPolygons lists are its neighbours.
    std::vector<std::array<int, 4>> polygonCorners;
    int vertexCount = 0;
    int polygonCount = 0;
    int polygonSides = 0;
};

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
    // Draws the index buffer as quads.
    void drawElements();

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

class ParticleBuffers {
public:
    static constexpr int particleCount = 100;

    ParticleBuffers() = default;
    ~ParticleBuffers();
    ParticleBuffers(const ParticleBuffers&) = delete;
    ParticleBuffers& operator=(const ParticleBuffers&) = delete;

    // Random positions, colours, velocities and start times from the C library's
    // generator (not reseeded here), then upload.
    void fill();
    // Stores the four arrays in their buffers (made on the first call, reused after).
    void upload();
    // Draws the particles as point sprites animated by the shader at the time.
    void draw(Shader* shader, Texture* texture, float time);

    int rows = 10;
    int columns = 10;
    float positions[3 * particleCount] = {};
    float colors[3 * particleCount] = {};
    float velocities[3 * particleCount] = {};
    float startTimes[particleCount] = {};
    float pointSize = 100.0f;
    uint32_t vertexBuffer = 0;
    uint32_t colorBuffer = 0;
    uint32_t velocityBuffer = 0;
    uint32_t startBuffer = 0;
    int velocityLocation = -1;
    int startTimeLocation = -1;
    bool verbose = true;
};
