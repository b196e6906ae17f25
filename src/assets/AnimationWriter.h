#pragma once
// Writes keyframe paths in the VRLANI1 text format that AnimationLoader reads.
#include <string>
#include <vector>

#include "assets/Animation.h"

// The file text; numbers are written so that they read back to the same floats.
std::string animationText(const std::vector<Keyframe>& keyframes);
// Writes the text to a file; false when it cannot be written.
bool writeAnimationFile(const std::string& path, const std::vector<Keyframe>& keyframes);
