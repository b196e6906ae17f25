#pragma once
// The 3D objects of the "objects" block, by name.
#include <map>
#include <memory>
#include <string>

#include "assets/NamedPool.h"
#include "assets/Object3D.h"

class DataObjectPool : public NamedPool<Object3D> {
public:
    DataObjectPool() : NamedPool(PoolWords{"[Dispose objectPool]"}) {}

    std::string toString() const override;

    // Takes ownership; an object already held under the name is destroyed.
    void addObject(const std::string& name, std::unique_ptr<Object3D> object) {
        add(name, std::move(object));
    }
    Object3D* getObject(const std::string& name) const { return find(name); }
};
