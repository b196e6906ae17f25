/*
 * Lists the held animations as text in name order, leaving out null entries.
 */
#include "assets/DataAnimationPool.h"

#include <iostream>

std::string DataAnimationPool::toString() const {
    std::string text = "AnimationPool {\n";
    for (const auto& [name, animation] : items)
        if (animation)
            text += "    " + name + " = " + animation->toString();
    return text + "}\n";
}
