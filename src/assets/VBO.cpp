#include "assets/VBO.h"

#include <GL/glew.h>

#include <algorithm>
#include <cstdlib>
#include <iostream>

#include "assets/GLError.h"
#include "assets/Shader.h"
#include "assets/Texture.h"

namespace {

constexpr const char* validateLocation = "VBO::validateBuffer";

// Offsets into a bound buffer are passed to GL as pointers.
const void* byteOffset(int bytes) {
    return reinterpret_cast<const void*>(static_cast<intptr_t>(bytes));
}

void deleteBuffer(uint32_t& buffer) {
    if (buffer != 0) {
        GLuint name = buffer;
        glDeleteBuffers(1, &name);
        buffer = 0;
    }
}

// Whether index lies inside an array of `size` components starting at index * step
// and covering `used` components.
bool fits(int index, int step, int used, int64_t size) {
    if (index < 0 || step <= 0)
        return false;
    return static_cast<int64_t>(index) * step + used <= size;
}

} // namespace

bool validateBuffer() {
    GLint size = 0;
    glGetBufferParameteriv(GL_ARRAY_BUFFER, GL_BUFFER_SIZE, &size);
    std::cout << "Buffer size = " << size << std::endl;
    checkGLError(validateLocation);
    return size > 0;
}

int randomUpTo32767() {
    return std::rand() / (RAND_MAX / 32768 + 1);
}

// ---------------------------------------------------------------------------------------------

VBO::VBO(int vertexSize, int normalSize, int uvSize, int vertexCount, const float* data)
    : vertexCount(vertexCount), vertexSize(vertexSize), normalSize(normalSize), uvSize(uvSize),
      stride((vertexSize + normalSize + uvSize) * 4) {
    GLuint name = 0;
    glGenBuffers(1, &name);
    vertexBuffer = name;
    glBindBuffer(GL_ARRAY_BUFFER, vertexBuffer);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(vertexCount) * stride, data, GL_STATIC_DRAW);
    glBindBuffer(GL_ARRAY_BUFFER, 0);
}

VBO::~VBO() {
    deleteBuffer(vertexBuffer);
    deleteBuffer(indexBuffer);
}

void VBO::setIndices(const uint32_t* data, int triangles) {
    triangleCount = triangles;
    if (indexBuffer == 0) {
        GLuint name = 0;
        glGenBuffers(1, &name);
        indexBuffer = name;
    }
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, indexBuffer);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(triangleCount) * 12, data, GL_STATIC_DRAW);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
}

void VBO::draw() const {
    glBindBuffer(GL_ARRAY_BUFFER, vertexBuffer);
    glVertexPointer(vertexSize, GL_FLOAT, stride, byteOffset(0));
    glEnableClientState(GL_VERTEX_ARRAY);
    if (normalSize > 0) {
        glEnableClientState(GL_NORMAL_ARRAY);
        glNormalPointer(GL_FLOAT, stride, byteOffset(vertexSize * 4));
    }
    if (uvSize > 0) {
        glClientActiveTexture(GL_TEXTURE0);
        glEnableClientState(GL_TEXTURE_COORD_ARRAY);
        glTexCoordPointer(uvSize, GL_FLOAT, stride, byteOffset((vertexSize + normalSize) * 4));
    }
    if (indexBuffer != 0) {
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, indexBuffer);
        glDrawElements(GL_TRIANGLES, triangleCount * 3, GL_UNSIGNED_INT, byteOffset(0));
    }
    if (uvSize > 0)
        glDisableClientState(GL_TEXTURE_COORD_ARRAY);
    if (normalSize > 0)
        glDisableClientState(GL_NORMAL_ARRAY);
    glDisableClientState(GL_VERTEX_ARRAY);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
    glBindBuffer(GL_ARRAY_BUFFER, 0);
}

// ---------------------------------------------------------------------------------------------

PolygonMesh::PolygonMesh(int sides, int vertices, int polygons)
    : vertexCount(std::max(vertices, 0)), polygonCount(std::max(polygons, 0)),
      polygonSides(std::max(sides, 0)) {
    positions.assign(static_cast<size_t>(vertexCount) * 3, 0.0f);
    normals.assign(static_cast<size_t>(vertexCount) * 3, 0.0f);
    faceNormals.assign(static_cast<size_t>(polygonCount) * 3, 0.0f);
    indices.assign(static_cast<size_t>(polygonSides) * polygonCount, 0u);
    texCoords.assign(static_cast<size_t>(vertexCount) * 2, 0.0f);
    vertexPolygons.resize(static_cast<size_t>(vertexCount));
    polygonCorners.assign(static_cast<size_t>(polygonCount), {-1, -1, -1, -1});
}

void PolygonMesh::setQuad(int polygon, int i0, int i1, int i2, int i3) {
    const std::array<int, 4> corners{i0, i1, i2, i3};
    bool inside = polygonSides >= 4 && polygon >= 0 && polygon < polygonCount;
    for (int corner : corners)
        inside = inside && corner >= 0 && corner < vertexCount;
    if (!inside) {
        std::cout << "PolygonMesh::setQuad(" << polygon << ") overflow!" << std::endl;
        return;
    }
    polygonCorners[polygon] = corners;
    for (int corner : corners)
        vertexPolygons[corner].push_back(polygon);
    for (int k = 0; k < 4; ++k)
        indices[static_cast<size_t>(polygon) * polygonSides + k] = static_cast<uint32_t>(corners[k]);
}

// ---------------------------------------------------------------------------------------------

uint32_t VBODynamic::createBuffer(uint32_t target, int64_t bytes, const void* data, const char* line) {
    GLuint name = 0;
    glGenBuffers(1, &name);
    glBindBuffer(target, name);
    glBufferData(target, static_cast<GLsizeiptr>(bytes), data, GL_STREAM_DRAW);
    std::cout << "VBODynamic : Created buffer (" << line << ") in " << bytes << " bytes" << std::endl;
    GLint size = 0;
    glGetBufferParameteriv(target, GL_BUFFER_SIZE, &size);
    checkGLError(validateLocation);
    glBindBuffer(target, 0);
    return name;
}

namespace {
std::string countLine(int count, const char* what) {
    return std::to_string(count) + " " + what;
}
} // namespace

VBODynamic::VBODynamic(int colorSize, int polygonSides, int vertexCount, int polygonCount)
    : vertexCount(std::max(vertexCount, 0)), polygonCount(std::max(polygonCount, 0)),
      colorSize(std::max(colorSize, 0)), polygonSides(std::max(polygonSides, 0)) {
    const int64_t n = this->vertexCount;
    vertexBuffer = createBuffer(GL_ARRAY_BUFFER, n * vertexSize * 4, nullptr,
                                countLine(this->vertexCount, "vertices").c_str());
    if (this->colorSize > 0)
        colorBuffer = createBuffer(GL_ARRAY_BUFFER, n * this->colorSize * 4, nullptr,
                                   countLine(this->vertexCount, "colors").c_str());
    if (this->polygonSides > 0) {
        const std::string line =
            std::to_string(this->polygonSides) + " sided " + std::to_string(this->polygonCount) + " polygons";
        indexBuffer = createBuffer(GL_ELEMENT_ARRAY_BUFFER,
                                   static_cast<int64_t>(this->polygonSides) * this->polygonCount * 4, nullptr,
                                   line.c_str());
    }
}

VBODynamic::VBODynamic(PolygonMesh& mesh)
    : vertices(mesh.positions.data()), normals(mesh.normals.data()), texCoords(mesh.texCoords.data()),
      indices(mesh.indices.data()), vertexCount(mesh.vertexCount), polygonCount(mesh.polygonCount),
      normalSize(3), texCoordSize(2), polygonSides(mesh.polygonSides) {
    const int64_t n = vertexCount;
    vertexBuffer = createBuffer(GL_ARRAY_BUFFER, n * vertexSize * 4, mesh.positions.data(),
                                countLine(vertexCount, "vertices").c_str());
    if (polygonSides > 0) {
        const std::string line =
            std::to_string(polygonSides) + " sided " + std::to_string(polygonCount) + " polygons";
        indexBuffer =
            createBuffer(GL_ELEMENT_ARRAY_BUFFER, static_cast<int64_t>(polygonSides) * polygonCount * 4,
                         mesh.indices.data(), line.c_str());
    }
    normalBuffer = createBuffer(GL_ARRAY_BUFFER, n * normalSize * 4, mesh.normals.data(),
                                countLine(vertexCount, "normals").c_str());
    texCoordBuffer = createBuffer(GL_ARRAY_BUFFER, n * texCoordSize * 4, mesh.texCoords.data(),
                                  countLine(vertexCount, "texcoords").c_str());
}

VBODynamic::~VBODynamic() {
    deleteBuffer(vertexBuffer);
    deleteBuffer(indexBuffer);
    deleteBuffer(texCoordBuffer);
    deleteBuffer(normalBuffer);
    deleteBuffer(colorBuffer);
}

bool VBODynamic::map(Attribute attribute, uint32_t access) {
    const GLenum target = attribute == Indices ? GL_ELEMENT_ARRAY_BUFFER : GL_ARRAY_BUFFER;
    const uint32_t buffer = attribute == Vertices ? vertexBuffer
                            : attribute == Colors ? colorBuffer
                                                  : indexBuffer;
    if (buffer == 0)
        return false;
    glBindBuffer(target, buffer);
    void* memory = glMapBuffer(target, access);
    if (memory == nullptr) {
        glBindBuffer(target, 0);
        return false;
    }
    switch (attribute) {
    case Vertices:
        savedVertices = vertices;
        vertices = static_cast<float*>(memory);
        break;
    case Colors:
        savedColors = colors;
        colors = static_cast<float*>(memory);
        break;
    case Indices:
        savedIndices = indices;
        indices = static_cast<uint32_t*>(memory);
        break;
    }
    return true;
}

void VBODynamic::unmap(Attribute attribute) {
    const GLenum target = attribute == Indices ? GL_ELEMENT_ARRAY_BUFFER : GL_ARRAY_BUFFER;
    const uint32_t buffer = attribute == Vertices ? vertexBuffer
                            : attribute == Colors ? colorBuffer
                                                  : indexBuffer;
    if (buffer == 0)
        return;
    glBindBuffer(target, buffer);
    glUnmapBuffer(target);
    glBindBuffer(target, 0);
    // The mapped memory is gone: the setters must not write there any more.
    switch (attribute) {
    case Vertices:
        vertices = savedVertices;
        savedVertices = nullptr;
        break;
    case Colors:
        colors = savedColors;
        savedColors = nullptr;
        break;
    case Indices:
        indices = savedIndices;
        savedIndices = nullptr;
        break;
    }
}

void VBODynamic::setVertex(int index, float x, float y, float z) {
    if (vertices == nullptr || !fits(index, vertexSize, 3, static_cast<int64_t>(vertexSize) * vertexCount)) {
        std::cout << "VBODynamic::setVertex(" << index << ") overflow!" << std::endl;
        return;
    }
    float* p = vertices + static_cast<size_t>(index) * vertexSize;
    p[0] = x;
    p[1] = y;
    p[2] = z;
}

void VBODynamic::setColor(int index, float r, float g, float b) {
    if (colors == nullptr || !fits(index, colorSize, 3, static_cast<int64_t>(colorSize) * vertexCount)) {
        std::cout << "VBODynamic::setColor(" << index << ") overflow!" << std::endl;
        return;
    }
    float* p = colors + static_cast<size_t>(index) * colorSize;
    p[0] = r;
    p[1] = g;
    p[2] = b;
}

void VBODynamic::setPolygon(int index, uint32_t i0, uint32_t i1, uint32_t i2, uint32_t i3) {
    if (indices == nullptr || !fits(index, 4, 4, static_cast<int64_t>(polygonSides) * polygonCount)) {
        std::cout << "VBODynamic::setPolygon(" << index << ") overflow!" << std::endl;
        return;
    }
    uint32_t* p = indices + static_cast<size_t>(index) * 4;
    p[0] = i0;
    p[1] = i1;
    p[2] = i2;
    p[3] = i3;
}

void VBODynamic::enableArrays() {
    glBindBuffer(GL_ARRAY_BUFFER, vertexBuffer);
    glEnableClientState(GL_VERTEX_ARRAY);
    glVertexPointer(vertexSize, GL_FLOAT, 0, byteOffset(0));
    if (normalSize > 0) {
        glBindBuffer(GL_ARRAY_BUFFER, normalBuffer);
        glEnableClientState(GL_NORMAL_ARRAY);
        glNormalPointer(GL_FLOAT, 0, byteOffset(0));
    }
    if (colorSize > 0) {
        glBindBuffer(GL_ARRAY_BUFFER, colorBuffer);
        glEnableClientState(GL_COLOR_ARRAY);
        glColorPointer(colorSize, GL_FLOAT, 0, byteOffset(0));
    }
    if (texCoordSize > 0) {
        glBindBuffer(GL_ARRAY_BUFFER, texCoordBuffer);
        glClientActiveTexture(GL_TEXTURE0);
        glEnableClientState(GL_TEXTURE_COORD_ARRAY);
        glTexCoordPointer(texCoordSize, GL_FLOAT, 0, byteOffset(0));
    }
}

void VBODynamic::disableArrays() {
    glDisableClientState(GL_VERTEX_ARRAY);
    if (normalSize > 0)
        glDisableClientState(GL_NORMAL_ARRAY);
    if (colorSize > 0)
        glDisableClientState(GL_COLOR_ARRAY);
    if (texCoordSize > 0) {
        glClientActiveTexture(GL_TEXTURE0);
        glDisableClientState(GL_TEXTURE_COORD_ARRAY);
    }
}

void VBODynamic::drawArrays(int count, uint32_t mode) {
    // More vertices than the buffers hold would make GL read past them.
    if (count == 0 || count > vertexCount)
        count = vertexCount;
    if (count < 0)
        return;
    enableArrays();
    glDrawArrays(mode, 0, count);
    disableArrays();
    glBindBuffer(GL_ARRAY_BUFFER, 0);
}

void VBODynamic::drawElements() {
    if (indexBuffer == 0)
        return;
    enableArrays();
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, indexBuffer);
    glDrawElements(GL_QUADS, polygonSides * polygonCount, GL_UNSIGNED_INT, byteOffset(0));
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
    disableArrays();
    glBindBuffer(GL_ARRAY_BUFFER, 0);
}

// ---------------------------------------------------------------------------------------------

ParticleBuffers::~ParticleBuffers() {
    deleteBuffer(vertexBuffer);
    deleteBuffer(colorBuffer);
    deleteBuffer(velocityBuffer);
    deleteBuffer(startBuffer);
}

void ParticleBuffers::fill() {
    auto u = [] { return static_cast<float>(randomUpTo32767()) / 32767.0f; };
    int index = 0;
    for (int row = 0; row < rows; ++row) {
        for (int column = 0; column < columns && index < particleCount; ++column, ++index) {
            float* position = positions + 3 * index;
            for (int k = 0; k < 3; ++k)
                position[k] = u() * 0.01f - 0.005f;
            float* color = colors + 3 * index;
            for (int k = 0; k < 3; ++k)
                color[k] = u();
            float* velocity = velocities + 3 * index;
            for (int k = 0; k < 3; ++k)
                velocity[k] = (u() - 0.5f) / 5.0f;
            startTimes[index] = u() * 100.0f;
        }
    }
    if (verbose)
        std::cout << "Index = " << index << std::endl;
    upload();
}

void ParticleBuffers::upload() {
    struct Upload {
        uint32_t* buffer;
        const float* data;
        int bytes;
        const char* title;
    };
    const Upload uploads[] = {{&vertexBuffer, positions, 12 * particleCount, "VertexBuffer: "},
                              {&colorBuffer, colors, 12 * particleCount, "ColorBuffer: "},
                              {&velocityBuffer, velocities, 12 * particleCount, "VelocityBuffer: "},
                              {&startBuffer, startTimes, 4 * particleCount, "StartBuffer: "}};
    for (const Upload& upload : uploads) {
        if (*upload.buffer == 0) {
            GLuint name = 0;
            glGenBuffers(1, &name);
            *upload.buffer = name;
        }
        glBindBuffer(GL_ARRAY_BUFFER, *upload.buffer);
        glBufferData(GL_ARRAY_BUFFER, upload.bytes, upload.data, GL_STREAM_DRAW);
        if (verbose)
            std::cout << upload.title << *upload.buffer << std::endl;
        validateBuffer();
        glBindBuffer(GL_ARRAY_BUFFER, 0);
    }
}

void ParticleBuffers::draw(Shader* shader, Texture* texture, float time) {
    if (shader == nullptr || texture == nullptr || vertexBuffer == 0)
        return;
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE);

    glUseProgram(shader->program);
    shader->setUniform1f("Time", time);
    texture->bindSampler0(shader, "particle");
    shader->setUniform1f("PointSize", pointSize);

    const GLfloat attenuation[3] = {1.0f, 0.0f, 0.01f};
    glPointParameterfv(GL_POINT_DISTANCE_ATTENUATION, attenuation);
    glTexEnvi(GL_POINT_SPRITE, GL_COORD_REPLACE, GL_TRUE);
    glEnable(GL_POINT_SPRITE);
    glEnable(GL_VERTEX_PROGRAM_POINT_SIZE);

    velocityLocation = glGetAttribLocation(shader->program, "Velocity");
    startTimeLocation = glGetAttribLocation(shader->program, "StartTime");

    glBindBuffer(GL_ARRAY_BUFFER, vertexBuffer);
    glVertexPointer(3, GL_FLOAT, 0, byteOffset(0));
    glEnableClientState(GL_VERTEX_ARRAY);
    glBindBuffer(GL_ARRAY_BUFFER, colorBuffer);
    glColorPointer(3, GL_FLOAT, 0, byteOffset(0));
    glEnableClientState(GL_COLOR_ARRAY);
    // A shader without one of the attributes still draws; the attribute is simply not fed.
    if (startTimeLocation >= 0) {
        glBindBuffer(GL_ARRAY_BUFFER, startBuffer);
        glVertexAttribPointer(startTimeLocation, 1, GL_FLOAT, GL_FALSE, 0, byteOffset(0));
        glEnableVertexAttribArray(startTimeLocation);
    }
    if (velocityLocation >= 0) {
        glBindBuffer(GL_ARRAY_BUFFER, velocityBuffer);
        glVertexAttribPointer(velocityLocation, 3, GL_FLOAT, GL_FALSE, 0, byteOffset(0));
        glEnableVertexAttribArray(velocityLocation);
    }
    glDrawArrays(GL_POINTS, 0, std::clamp(rows * columns, 0, particleCount));
    glDisableClientState(GL_VERTEX_ARRAY);
    glDisableClientState(GL_COLOR_ARRAY);
    if (startTimeLocation >= 0)
        glDisableVertexAttribArray(startTimeLocation);
    if (velocityLocation >= 0)
        glDisableVertexAttribArray(velocityLocation);
    glBindBuffer(GL_ARRAY_BUFFER, 0);

    glDisable(GL_POINT_SPRITE);
    glDisable(GL_VERTEX_PROGRAM_POINT_SIZE);
    glUseProgram(0);
    glActiveTexture(GL_TEXTURE1);
    glDisable(GL_TEXTURE_2D);
    glActiveTexture(GL_TEXTURE0);
    glDisable(GL_TEXTURE_2D);
    glDisable(GL_BLEND);
}
