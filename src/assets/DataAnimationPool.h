#pragma once
// The keyframe animations of the "animation" block, by name.
#include <map>
#include <memory>
#include <string>

#include "assets/Animation.h"
#include "assets/NamedPool.h"

class DataAnimationPool : public NamedPool<Animation> {
public:
    DataAnimationPool() : NamedPool(PoolWords{"[Dispose animationPool]"}) {}

    std::string toString() const override;

    // Takes ownership; an animation already held under the name is destroyed.
    void addAnimation(const std::string& name, std::unique_ptr<Animation> animation) {
        add(name, std::move(animation));
    }
    Animation* getAnimation(const std::string& name) const { return find(name); }
};
