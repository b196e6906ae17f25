/*
 * Owns a GL program with its vertex and fragment shaders, builds them from source text and sets
 * uniforms on the result. Both compile calls come first, then link, which attaches the two
 * shaders; a failure in either step clears ok and adds the driver's text, if it gives one, to log.
 * The uniform setters act on whichever program is in use, so the caller binds this one before
 * them. takeProgram exchanges the built state of two objects.
 */
#include "assets/Shader.h"

#include <GL/glew.h>

#include <algorithm>
#include <iostream>
#include <utility>
#include <vector>

#include "base/RepeatedLog.h"
#include "base/TextUtils.h"

Shader::~Shader() {
    // Names are only non-zero when GL was up when they were made.
    if (program != 0) {
        // GL keeps a deleted shader alive while it is attached, so the shaders are detached first.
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
    // shader refers to the caller's member, so a recompile reuses the GL name made the first time.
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
        // logLength counts the closing zero and written does not, so the zero stays out of log.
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
    // GL also gives -1 for a uniform that is declared but not active, such as one the shader never
    // uses.
    return program != 0 && glGetUniformLocation(program, name.c_str()) != -1;
}

int Shader::uniformLocation(const std::string& name) const {
    return program != 0 ? glGetUniformLocation(program, name.c_str()) : -1;
}

// Walks the program's active uniforms for the name. The result is 1 to 4 for a single float or
// float vector, 0 for an array or another type such as a matrix or sampler, and -1 when no active
// uniform matches or there is no program.
int Shader::uniformComponents(const std::string& name) const {
    if (program == 0)
        return -1;
    GLint count = 0;
    glGetProgramiv(program, GL_ACTIVE_UNIFORMS, &count);
    GLint longest = 0;
    glGetProgramiv(program, GL_ACTIVE_UNIFORM_MAX_LENGTH, &longest);
    // With no active uniforms longest can be 0; the buffer still gets one element so that data()
    // points at something.
    std::vector<GLchar> buffer(static_cast<size_t>(std::max(longest, 1)), '\0');
    for (GLint i = 0; i < count; ++i) {
        GLsizei length = 0;
        GLint size = 0;
        GLenum type = 0;
        glGetActiveUniform(program, static_cast<GLuint>(i), longest, &length, &size, &type, buffer.data());
        if (name != std::string(buffer.data(), static_cast<size_t>(length)))
            continue;
        if (size != 1)
            return 0;
        switch (type) {
        case GL_FLOAT:
            return 1;
        case GL_FLOAT_VEC2:
            return 2;
        case GL_FLOAT_VEC3:
            return 3;
        case GL_FLOAT_VEC4:
            return 4;
        default:
            return 0;
        }
    }
    return -1;
}

// values must hold at least count floats. Counts other than 1 to 4 set nothing.
void Shader::setUniform(int location, const float* values, int count) {
    if (location == -1)
        return;
    switch (count) {
    case 1:
        glUniform1f(location, values[0]);
        break;
    case 2:
        glUniform2f(location, values[0], values[1]);
        break;
    case 3:
        glUniform3f(location, values[0], values[1], values[2]);
        break;
    case 4:
        glUniform4f(location, values[0], values[1], values[2], values[3]);
        break;
    default:
        break;
    }
}

void Shader::setSampler(int location, int unit) {
    if (location != -1)
        glUniform1i(location, unit);
}

// Swapping rather than copying leaves each GL name with one owner, so the program given up is
// freed with other. Locations looked up earlier belong to the old program and must be fetched
// again.
void Shader::takeProgram(Shader& other) {
    std::swap(vertexSource, other.vertexSource);
    std::swap(fragmentSource, other.fragmentSource);
    std::swap(vertexShader, other.vertexShader);
    std::swap(fragmentShader, other.fragmentShader);
    std::swap(program, other.program);
    std::swap(ok, other.ok);
    std::swap(log, other.log);
}

void Shader::setUniform1f(const std::string& name, float value) {
    // The location is looked up by name on each call; a missing name is reported here, while
    // setUniform3f and setUniform4f skip it silently.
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
    // Only units 0 and 1 are touched, and unit 0 is left active.
    glActiveTexture(GL_TEXTURE1);
    glDisable(GL_TEXTURE_2D);
    glActiveTexture(GL_TEXTURE0);
    glDisable(GL_TEXTURE_2D);
}
