/*
 * Lists the pool's entry names as text, including entries whose effect is null.
 */
#include "runtime/DataEffectPool.h"

#include <iostream>
#include <iterator>

std::string DataEffectPool::toString() const {
    std::string text = "EffectPool {\n";
    for (const auto& entry : items)
        text += "    " + entry.first + " = Effect\n";
    return text + "}\n";
}
