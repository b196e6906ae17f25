#pragma once
// Holds effect templates (by class name) or effect instances (by script name).
#include <map>
#include <memory>
#include <string>

#include "assets/NamedPool.h"
#include "runtime/Effect.h"

class DataEffectPool : public NamedPool<Effect> {
public:
    DataEffectPool() : NamedPool(PoolWords{"[Dispose effectPool]", " -> delete ", "", true, true}) {}

    std::string toString() const override;

    void addEffect(const std::string& name, std::unique_ptr<Effect> effect) { add(name, std::move(effect)); }
    // An absent name yields none and leaves an empty entry behind (it shows in the dump).
    Effect* getEffect(const std::string& name) { return items[name].get(); }
};
