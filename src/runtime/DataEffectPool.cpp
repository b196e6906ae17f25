#include "runtime/DataEffectPool.h"

#include <iostream>
#include <iterator>

DataEffectPool::~DataEffectPool() {
    std::cout << "[Dispose effectPool]" << std::endl;
    // Empty entries (left by getEffect of an unknown name) are listed but hold nothing.
    for (auto& [name, effect] : effects) {
        std::cout << " -> delete " << name << std::endl;
        effect.reset();
    }
    effects.clear();
}

void DataEffectPool::addEffect(const std::string& name, std::unique_ptr<Effect> effect) {
    // Replacing destroys the effect held before, so nothing is leaked.
    effects[name] = std::move(effect);
}

Effect* DataEffectPool::getEffect(const std::string& name) {
    return effects[name].get();
}

std::string DataEffectPool::keyAt(int index) const {
    if (index < 0 || index >= size())
        return std::string();
    return std::next(effects.begin(), index)->first;
}

std::string DataEffectPool::toString() const {
    std::string text = "EffectPool {\n";
    for (const auto& entry : effects)
        text += "    " + entry.first + " = Effect\n";
    return text + "}\n";
}
