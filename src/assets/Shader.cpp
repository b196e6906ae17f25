#include "assets/Shader.h"

#include <GL/glew.h>

#include <iostream>
#include <vector>

#include "base/RepeatedLog.h"
#include "base/TextUtils.h"

Shader::~Shader() {
    // Names are only non-zero when GL was up when they were made.
    if (program != 0) {
        if (vertexShader != 0)
            glDetachShader(program, vertexShader);
        if (fragmentShader != 0)
            glDetachShader(program, fragmentShader);
    }
    if (vertexShader != 0)
        glDeleteShader(vertexShader);
    if (fragmentShader != 0)
        glDeleteShader(fragmentShader);
    if (program != 0)
        glDeleteProgram(program);
}

bool Shader::compile(uint32_t type, const std::string& source, uint32_t& shader) {
    if (shader == 0)
        shader = glCreateShader(type);
    const GLchar* text = source.c_str();
    const GLint length = static_cast<GLint>(source.size());
    glShaderSource(shader, 1, &text, &length);
    glCompileShader(shader);
    GLint compiled = GL_FALSE;
    glGetShaderiv(shader, GL_COMPILE_STATUS, &compiled);
    if (compiled == GL_TRUE)
        return true;

    GLint logLength = 0;
    glGetShaderiv(shader, GL_INFO_LOG_LENGTH, &logLength);
    if (logLength > 0) {
        std::vector<GLchar> buffer(static_cast<size_t>(logLength), '\0');
        GLsizei written = 0;
        glGetShaderInfoLog(shader, logLength, &written, buffer.data());
        log.append(buffer.data(), static_cast<size_t>(written));
    }
    ok = false;
    return false;
}

bool Shader::compileVertexShader(const std::string& source) {
    vertexSource = source;
    return compile(GL_VERTEX_SHADER, vertexSource, vertexShader);
}

bool Shader::compileFragmentShader(const std::string& source) {
    fragmentSource = source;
    return compile(GL_FRAGMENT_SHADER, fragmentSource, fragmentShader);
}

bool Shader::link() {
    if (program == 0)
        program = glCreateProgram();
    glAttachShader(program, vertexShader);
    glAttachShader(program, fragmentShader);
    glLinkProgram(program);
    GLint linked = GL_FALSE;
    glGetProgramiv(program, GL_LINK_STATUS, &linked);
    if (linked == GL_TRUE)
        return true;

    GLint logLength = 0;
    glGetProgramiv(program, GL_INFO_LOG_LENGTH, &logLength);
    if (logLength < 1) {
        log += "Unknown error while linking shader pair";
    } else {
        std::vector<GLchar> buffer(static_cast<size_t>(logLength), '\0');
        GLsizei written = 0;
        glGetProgramInfoLog(program, logLength, &written, buffer.data());
        log.append(buffer.data(), static_cast<size_t>(written));
    }
    // A failed link is a failure whether or not the driver explains it.
    ok = false;
    return false;
}

bool Shader::hasUniform(const std::string& name) const {
    return program != 0 && glGetUniformLocation(program, name.c_str()) != -1;
}

void Shader::setUniform1f(const std::string& name, float value) {
    GLint location = glGetUniformLocation(program, name.c_str());
    if (location == -1) {
        RepeatedLog::write("Error: Uniform variable '" + name + "' not found!");
        return;
    }
    glUniform1f(location, value);
}

void Shader::setUniform3f(const std::string& name, float x, float y, float z) {
    GLint location = glGetUniformLocation(program, name.c_str());
    if (location != -1)
        glUniform3f(location, x, y, z);
}

void Shader::setUniform4f(const std::string& name, float x, float y, float z, float w) {
    GLint location = glGetUniformLocation(program, name.c_str());
    if (location != -1)
        glUniform4f(location, x, y, z, w);
}

std::string Shader::toString() const {
    return "Shader(vshader size = " + intToString(static_cast<int>(vertexSource.size())) +
           ", fragshader size = " + intToString(static_cast<int>(fragmentSource.size())) +
           ", pref=" + unsignedToString(program) + ", vref=" + unsignedToString(vertexShader) +
           ", fref=" + unsignedToString(fragmentShader) + ")";
}

void resetShaderState() {
    glUseProgram(0);
    glActiveTexture(GL_TEXTURE1);
    glDisable(GL_TEXTURE_2D);
    glActiveTexture(GL_TEXTURE0);
    glDisable(GL_TEXTURE_2D);
}
