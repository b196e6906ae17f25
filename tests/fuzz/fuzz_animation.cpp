// Feeds arbitrary text to the VRLANI1 reader and samples what it accepts in both modes:
// nothing may read outside the keyframes, and a refused file always has a message.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <iostream>
#include <string>

#include "assets/Animation.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    // Sampling outside a path prints a line each time.
    std::cout.setstate(std::ios::failbit);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    AnimationLoader loader("fuzz.ani");
    std::unique_ptr<Animation> animation =
        loader.parse(std::string(reinterpret_cast<const char*>(data), size));
    if (!animation) {
        if (loader.loaded || loader.message.empty())
            std::abort();
        return 0;
    }
    // The count may not exceed the lines: at most one keyframe per two bytes of text.
    if (animation->keyframes.size() > size / 2)
        std::abort();
    const float positions[] = {-1.0f, 0.0f, 0.25f, 0.5f, 0.999f, 1.0f, 2.0f};
    for (int mode : {0, 1, 2}) {
        animation->mode = mode;
        for (float x : positions)
            animation->sample(x);
    }
    return 0;
}
