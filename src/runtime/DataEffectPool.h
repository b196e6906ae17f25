#pragma once
// Holds effect templates (by class name) or effect instances (by script name).
#include <map>
#include <memory>
#include <string>

#include "assets/DataPool.h"
#include "runtime/Effect.h"

class DataEffectPool : public DataPool {
public:
    ~DataEffectPool() override;

    void addEffect(const std::string& name, std::unique_ptr<Effect> effect);
    // An absent name yields none and leaves an empty entry behind (it shows in the dump).
    Effect* getEffect(const std::string& name);
    bool contains(const std::string& name) const { return effects.count(name) != 0; }
    std::string keyAt(int index) const;
    int size() const override { return static_cast<int>(effects.size()); }
    std::string toString() const override;

private:
    std::map<std::string, std::unique_ptr<Effect>> effects;
};
