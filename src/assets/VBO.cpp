/*
 * Keeps an indexed triangle mesh in GL buffers and draws it with the fixed-function vertex arrays.
 * The constructor uploads the vertices, setIndices must follow before draw() shows anything, and
 * draw() leaves both buffer bindings at 0.
 */
#include "assets/VBO.h"

#include <GL/glew.h>

#include <algorithm>
#include <cstdlib>
#include <iostream>

#include "assets/GLBuffer.h"
#include "assets/GLError.h"

VBO::VBO(int vertexSize, int normalSize, int uvSize, int vertexCount, const float* data)
    : vertexCount(vertexCount), vertexSize(vertexSize), normalSize(normalSize), uvSize(uvSize),
      stride((vertexSize + normalSize + uvSize) * 4) {
    GLuint name = 0;
    glGenBuffers(1, &name);
    vertexBuffer = name;
    glBindBuffer(GL_ARRAY_BUFFER, vertexBuffer);
    // Widened before multiplying, so a large mesh does not overflow int. Stride is in bytes: 3 + 3
    // + 2 floats make 32.
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(vertexCount) * stride, data, GL_STATIC_DRAW);
    glBindBuffer(GL_ARRAY_BUFFER, 0);
}

VBO::~VBO() {
    deleteBuffer(vertexBuffer);
    deleteBuffer(indexBuffer);
}

void VBO::setIndices(const uint32_t* data, int triangles) {
    triangleCount = triangles;
    // A second call reuses the buffer name and replaces its contents.
    if (indexBuffer == 0) {
        GLuint name = 0;
        glGenBuffers(1, &name);
        indexBuffer = name;
    }
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, indexBuffer);
    // Three 4-byte indices make 12 bytes per triangle.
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
        // Offsets are in bytes from the start of a vertex: with sizes 3, 3 and 2, normals begin at
        // 12 and texture coordinates at 24.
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
