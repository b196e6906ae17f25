/*
 * Frees GL buffer names and measures the bound array buffer through the current GL context.
 */
#include "assets/GLBuffer.h"

#include <GL/glew.h>

#include <iostream>

#include "assets/GLError.h"
#include "base/SetupLog.h"

void deleteBuffer(uint32_t& buffer) {
    if (buffer != 0) {
        GLuint name = buffer;
        glDeleteBuffers(1, &name);
        buffer = 0;
    }
}

bool validateBuffer() {
    // Stays 0 when the query fails, as with no buffer bound.
    GLint size = 0;
    glGetBufferParameteriv(GL_ARRAY_BUFFER, GL_BUFFER_SIZE, &size);
    SetupLog::out() << "Buffer size = " << size << std::endl;
    checkGLError(validateLocation);
    return size > 0;
}
