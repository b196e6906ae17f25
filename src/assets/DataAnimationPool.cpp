#include "assets/DataAnimationPool.h"

#include <iostream>

#include "app/ProgressBar.h"
#include "assets/CurrentPools.h"
#include "core/VRLShowcore.h"
#include "script/ParameterGroup.h"

DataAnimationPool::~DataAnimationPool() {
    std::cout << "[Dispose animationPool]" << std::endl;
    for (auto& [name, animation] : animations) {
        if (!animation)
            continue;
        std::cout << " -> delete " << name << std::endl;
        animation.reset();
    }
    animations.clear();
}

std::string DataAnimationPool::toString() const {
    std::string text = "AnimationPool {\n";
    for (const auto& [name, animation] : animations)
        if (animation)
            text += "    " + name + " = " + animation->toString();
    return text + "}\n";
}

void DataAnimationPool::addAnimation(const std::string& name, std::unique_ptr<Animation> animation) {
    animations[name] = std::move(animation);
    ++animationCount;
}

Animation* DataAnimationPool::getAnimation(const std::string& name) const {
    auto it = animations.find(name);
    return it == animations.end() ? nullptr : it->second.get();
}

bool loadAnimationPhase(std::string& message) {
    std::cout << "[Loading Animation Data]" << std::endl;
    const ParameterGroupSet* system = VRLShowcore::parameters;
    if (system == nullptr || !system->has("animation")) {
        std::cout << "No animation data" << std::endl;
        return true;
    }
    if (CurrentPools::animations == nullptr) {
        message = "No animation pool to load into";
        return false;
    }
    const ParameterGroup* paths = system->get("paths");
    const std::string directory = paths ? paths->get("misc") : std::string();
    const ParameterGroup& block = *system->get("animation");
    for (int i = 0; i < block.size(); ++i) {
        const std::string name = block.keyAt(i);
        const std::string file = directory + block.valueAt(i);
        AnimationLoader loader(file);
        std::unique_ptr<Animation> animation = loader.load();
        if (!animation) {
            message = loader.message;
            return false;
        }
        CurrentPools::animations->addAnimation(name, std::move(animation));
        std::cout << "Loaded '" << file << "' using alias " << name << std::endl;
        progressStep();
    }
    return true;
}
