#include "assets/DataObjectPool.h"

#include <iostream>

#include "app/ProgressBar.h"
#include "assets/CurrentPools.h"
#include "assets/ObjectLoader.h"
#include "core/VRLShowcore.h"
#include "script/ParameterGroup.h"

DataObjectPool::~DataObjectPool() {
    std::cout << "[Dispose objectPool]" << std::endl;
    for (auto& [name, object] : objects) {
        if (!object)
            continue;
        std::cout << " -> delete " << name << std::endl;
        object.reset();
    }
    objects.clear();
}

std::string DataObjectPool::toString() const {
    return "DataObjectPool {\n}\n";
}

void DataObjectPool::addObject(const std::string& name, std::unique_ptr<Object3D> object) {
    objects[name] = std::move(object);
    ++count;
}

Object3D* DataObjectPool::getObject(const std::string& name) const {
    auto it = objects.find(name);
    return it == objects.end() ? nullptr : it->second.get();
}

bool loadObjectPhase(std::string& message) {
    std::cout << "[Loading 3D Objects]" << std::endl;
    const ParameterGroupSet* system = VRLShowcore::parameters;
    if (system == nullptr || !system->has("objects")) {
        std::cout << "No objects" << std::endl;
        return true;
    }
    if (CurrentPools::objects == nullptr) {
        message = "No object pool to load into";
        return false;
    }
    const ParameterGroup* paths = system->get("paths");
    const std::string directory = paths ? paths->get("object") : std::string();
    const ParameterGroup& block = *system->get("objects");
    for (int i = 0; i < block.size(); ++i) {
        const std::string name = block.keyAt(i);
        const std::string file = directory + block.valueAt(i);
        std::cout << "Loading : '" << file << "'" << std::endl;
        ObjectLoader loader(file);
        std::unique_ptr<Object3D> object = loader.load();
        if (!object) {
            message = loader.message;
            return false;
        }
        CurrentPools::objects->addObject(name, std::move(object));
        progressStep();
    }
    return true;
}
