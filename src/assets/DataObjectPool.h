#pragma once
// The 3D objects of the "objects" block, by name.
#include <map>
#include <memory>
#include <string>

#include "assets/DataPool.h"
#include "assets/Object3D.h"

class DataObjectPool : public DataPool {
public:
    DataObjectPool() = default;
    ~DataObjectPool() override;

    std::string toString() const override;

    bool contains(const std::string& name) const { return objects.count(name) != 0; }
    // Takes ownership; an object already held under the name is destroyed.
    void addObject(const std::string& name, std::unique_ptr<Object3D> object);
    Object3D* getObject(const std::string& name) const;

private:
    std::map<std::string, std::unique_ptr<Object3D>> objects;
};

// The 3D-object loading phase: reads the "objects" block of the system parameters into
// CurrentPools::objects. On failure the message holds the error text.
bool loadObjectPhase(std::string& message);
