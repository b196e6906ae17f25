#pragma once
// The keyframe animations of the "animation" block, by name.
#include <map>
#include <memory>
#include <string>

#include "assets/Animation.h"
#include "assets/DataPool.h"

class DataAnimationPool : public DataPool {
public:
    DataAnimationPool() = default;
    ~DataAnimationPool() override;

    int size() const override { return animationCount; }
    std::string toString() const override;

    bool contains(const std::string& name) const { return animations.count(name) != 0; }
    // Takes ownership; an animation already held under the name is destroyed.
    void addAnimation(const std::string& name, std::unique_ptr<Animation> animation);
    Animation* getAnimation(const std::string& name) const;

private:
    std::map<std::string, std::unique_ptr<Animation>> animations;
    int animationCount = 0;
};

// The animation loading phase: reads the "animation" block of the system parameters into
// CurrentPools::animations. On failure the message holds the error text.
bool loadAnimationPhase(std::string& message);
