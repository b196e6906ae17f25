#pragma once
// Reporting of pending OpenGL errors.
#include <string>

// Prints every pending GL error under the location text, then the running effects when the
// action pool exists. True when no error was pending.
bool checkGLError(const std::string& location);

// Prints every pending GL error as "[GL_ERROR] '<text>' in -><path>" (texture uploads).
void drainGLErrors(const std::string& path);
