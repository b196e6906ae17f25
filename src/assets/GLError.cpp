#include "assets/GLError.h"

#include <GL/glew.h>
#include <GL/glu.h>

#include "base/RepeatedLog.h"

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
    // One report, written once however often the same error comes again at the same place.
    std::string report;
    for (int reported = 0; code != GL_NO_ERROR && reported < maxReportedErrors; ++reported) {
        report += "[GL_ERROR LOCATION = '" + location + "']\n";
        if (const char* text = errorText(code))
            report += "[GL_ERROR CODE " + std::to_string(code) + "] '" + text + "' in ->\n";
        else
            report += "[GL_ERROR CODE UNKNOWN]\n";
        code = glGetError();
    }
    if (errorReport)
        report += errorReport(); // it ends in its own line end
    if (!report.empty() && report.back() == '\n')
        report.pop_back();
    RepeatedLog::write(report);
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
