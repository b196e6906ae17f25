/*
 * Turns keyframes into text with the line order and token positions that AnimationLoader::parse
 * expects, and writes it to a file.
 */
#include "assets/AnimationWriter.h"

#include <fstream>
#include <limits>
#include <sstream>

std::string animationText(const std::vector<Keyframe>& keyframes) {
    std::ostringstream out;
    out.precision(std::numeric_limits<float>::max_digits10);
    out << "VRLANI1\n";
    // The parser takes the second token here, so the label must stay a single word.
    out << "keyframes " << keyframes.size() << "\n";
    for (const Keyframe& k : keyframes) {
        out << "position " << k.x << " " << k.y << " " << k.z << "\n";
        out << "rotation " << k.pitch << " " << k.yaw << "\n";
    }
    return out.str();
}

bool writeAnimationFile(const std::string& path, const std::vector<Keyframe>& keyframes) {
    std::ofstream file(path, std::ios::binary);
    if (!file)
        return false;
    file << animationText(keyframes);
    return static_cast<bool>(file);
}
