/*
 * Keeps each vertex attribute in a GL buffer of its own, which can be rewritten while the program
 * runs. An object starts either with empty buffers or with a copy of a PolygonMesh. To change a
 * buffer, map() points the matching member at its memory, the setters write through that member,
 * and unmap() restores the former pointer; this must happen before drawing. The draw calls share
 * enableArrays and disableArrays and leave the array buffer unbound.
 */
#include "assets/VBODynamic.h"

#include <GL/glew.h>

#include <algorithm>
#include <cstdlib>
#include <iostream>

#include "assets/GLBuffer.h"
#include "assets/GLError.h"
#include "assets/PolygonMesh.h"
#include "base/RepeatedLog.h"
#include "base/SetupLog.h"

// Null data reserves the storage with undefined contents. The target's binding is 0 afterwards, so
// whatever the caller had bound there must be bound again.
uint32_t VBODynamic::createBuffer(uint32_t target, int64_t bytes, const void* data, const char* line) {
    GLuint name = 0;
    glGenBuffers(1, &name);
    glBindBuffer(target, name);
    glBufferData(target, static_cast<GLsizeiptr>(bytes), data, GL_STREAM_DRAW);
    SetupLog::out() << "VBODynamic : Created buffer (" << line << ") in " << bytes << " bytes" << std::endl;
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

// Negative sizes and counts become 0. The parameters hide the members of the same name, so the
// body reads the clamped values through this->.
VBODynamic::VBODynamic(int colorSize, int polygonSides, int vertexCount, int polygonCount)
    : vertexCount(std::max(vertexCount, 0)), polygonCount(std::max(polygonCount, 0)),
      colorSize(std::max(colorSize, 0)), polygonSides(std::max(polygonSides, 0)) {
    // 64 bits wide, so that the byte sizes computed from it do not overflow int.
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

// The buffers get copies, but the pointers refer to the mesh's own arrays. The mesh must therefore
// outlive any use of them and must not reallocate. Without map(), the setters change the mesh's
// arrays and not the GL buffers.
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
    // Anything other than Vertices and Colors selects the index buffer; normals and texture
    // coordinates cannot be mapped here.
    const uint32_t buffer = attribute == Vertices ? vertexBuffer
                            : attribute == Colors ? colorBuffer
                                                  : indexBuffer;
    if (buffer == 0)
        return false;
    glBindBuffer(target, buffer);
    void* memory = glMapBuffer(target, access);
    // GL also returns null for a buffer that is already mapped, so a second map() fails before it
    // can overwrite the saved pointer.
    if (memory == nullptr) {
        glBindBuffer(target, 0);
        return false;
    }
    switch (attribute) {
    case Vertices:
        // Kept for unmap() to put back. On success the buffer also stays bound until then.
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

// Call this once for each map() that returned true. The saved pointer is cleared here, so a second
// call would leave the setters with null, and they would refuse every write.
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
    // A refused write is logged and dropped; the caller is not told.
    if (vertices == nullptr || !fits(index, vertexSize, 3, static_cast<int64_t>(vertexSize) * vertexCount)) {
        RepeatedLog::write("VBODynamic::setVertex(" + std::to_string(index) + ") overflow!");
        return;
    }
    // The index counts vertices, not floats: with vertexSize 3, vertex 5 starts at float 15.
    float* p = vertices + static_cast<size_t>(index) * vertexSize;
    p[0] = x;
    p[1] = y;
    p[2] = z;
}

void VBODynamic::setColor(int index, float r, float g, float b) {
    if (colors == nullptr || !fits(index, colorSize, 3, static_cast<int64_t>(colorSize) * vertexCount)) {
        RepeatedLog::write("VBODynamic::setColor(" + std::to_string(index) + ") overflow!");
        return;
    }
    // Only three components are written; with colorSize 4 the fourth keeps what the memory held.
    float* p = colors + static_cast<size_t>(index) * colorSize;
    p[0] = r;
    p[1] = g;
    p[2] = b;
}

void VBODynamic::setPolygon(int index, uint32_t i0, uint32_t i1, uint32_t i2, uint32_t i3) {
    // The limit is the total number of indices: 10 polygons of 4 sides have 40, and polygon 9
    // takes the last four, 36 to 39.
    if (indices == nullptr || !fits(index, 4, 4, static_cast<int64_t>(polygonSides) * polygonCount)) {
        RepeatedLog::write("VBODynamic::setPolygon(" + std::to_string(index) + ") overflow!");
        return;
    }
    uint32_t* p = indices + static_cast<size_t>(index) * 4;
    p[0] = i0;
    p[1] = i1;
    p[2] = i2;
    p[3] = i3;
}

// Each gl...Pointer call records the buffer bound to GL_ARRAY_BUFFER at that moment, so every bind
// must come before its pointer. Stride 0 means tightly packed values. The last buffer stays bound;
// the draw methods unbind it.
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

// Tests the same sizes as enableArrays, so exactly the arrays enabled there are switched off. A
// size changed in between would leave one enabled for later drawing.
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
    // With 100 vertices, a count of 0 or 150 draws all 100, while a negative count draws nothing.
    if (count < 0)
        return;
    enableArrays();
    glDrawArrays(mode, 0, count);
    disableArrays();
    glBindBuffer(GL_ARRAY_BUFFER, 0);
}

void VBODynamic::drawRange(int first, int count, uint32_t mode) {
    // A negative first moves up to 0 without shortening count. With 100 vertices, first = 90 and
    // count = 20 draw the last 10. Unlike in drawArrays, a count of 0 draws nothing.
    first = std::max(first, 0);
    count = std::min(count, vertexCount - first);
    if (count <= 0)
        return;
    enableArrays();
    glDrawArrays(mode, first, count);
    disableArrays();
    glBindBuffer(GL_ARRAY_BUFFER, 0);
}

// Draws this object's vertices in the order given by another index buffer. count is the number of
// indices, not of polygons, and the caller must keep each index below vertexCount, as nothing here
// checks them.
void VBODynamic::drawElements(uint32_t elementBuffer, int count, uint32_t mode) {
    if (elementBuffer == 0 || count <= 0)
        return;
    enableArrays();
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, elementBuffer);
    // With an element buffer bound, the last argument is a byte offset into it and not a memory
    // address, so the bind must come first.
    glDrawElements(mode, count, GL_UNSIGNED_INT, byteOffset(0));
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
    disableArrays();
    glBindBuffer(GL_ARRAY_BUFFER, 0);
}

void VBODynamic::drawElements() {
    if (indexBuffer == 0)
        return;
    enableArrays();
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, indexBuffer);
    // The indices are read four at a time as quads: 10 polygons of 4 sides use 40 indices.
    glDrawElements(GL_QUADS, polygonSides * polygonCount, GL_UNSIGNED_INT, byteOffset(0));
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
    disableArrays();
    glBindBuffer(GL_ARRAY_BUFFER, 0);
}
