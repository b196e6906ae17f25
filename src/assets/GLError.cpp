#include "assets/GLError.h"

#include <GL/glew.h>
#include <GL/glu.h>

#include <iostream>

namespace {
// Without a current context glGetError may report the same error for ever; a real queue
// holds at most one flag per error code, so this bound is never reached otherwise.
constexpr int maxReportedErrors = 64;

GLErrorReport errorReport = nullptr;

const char* errorText(GLenum code) {
    return reinterpret_cast<const char*>(gluErrorString(code));
}
} // namespace

void setGLErrorReport(GLErrorReport report) {
    errorReport = report;
}

bool checkGLError(const std::string& location) {
    GLenum code = glGetError();
    if (code == GL_NO_ERROR)
        return true;
    for (int reported = 0; code != GL_NO_ERROR && reported < maxReportedErrors; ++reported) {
        std::cout << "[GL_ERROR LOCATION = '" << location << "']" << std::endl;
        if (const char* text = errorText(code))
            std::cout << "[GL_ERROR CODE " << code << "] '" << text << "' in ->" << std::endl;
        else
            std::cout << "[GL_ERROR CODE UNKNOWN]" << std::endl;
        code = glGetError();
    }
    if (errorReport)
        std::cout << errorReport() << std::flush; // the report ends in its own line end
    return false;
}

void drainGLErrors(const std::string& path) {
    GLenum code = glGetError();
    for (int reported = 0; code != GL_NO_ERROR && reported < maxReportedErrors; ++reported) {
        const char* text = errorText(code);
        std::cout << "[GL_ERROR] '" << (text ? text : "") << "' in ->" << path << std::endl;
        code = glGetError();
    }
}
