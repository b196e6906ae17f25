#pragma once
// Reporting of pending OpenGL errors.
#include <string>

// Prints every pending GL error under the location text, then the report hook's text (the running
// effects, installed by the demo system). True when no error was pending.
bool checkGLError(const std::string& location);

// The text printed after the errors of checkGLError; none by default.
using GLErrorReport = std::string (*)();
void setGLErrorReport(GLErrorReport report);

// Prints every pending GL error as "[GL_ERROR] '<text>' in -><path>" (texture uploads).
void drainGLErrors(const std::string& path);
