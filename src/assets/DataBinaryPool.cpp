#include "assets/DataBinaryPool.h"

#include <iostream>

#include "assets/CurrentPools.h"
#include "core/VRLShowcore.h"
#include "script/ParameterGroup.h"
#include "script/TextUtils.h"

DataBinaryPool::~DataBinaryPool() {
    std::cout << "[Dispose binaryPool]" << std::endl;
    for (auto& [name, blob] : blobs) {
        if (!blob)
            continue;
        std::cout << " -> delete " << name << std::endl;
        blob.reset();
    }
    blobs.clear();
}

std::string DataBinaryPool::toString() const {
    std::string text = "DataBinaryPool {\n";
    text += "    num3dObjects = " + intToString(count) + "\n";
    for (const auto& [name, blob] : blobs)
        if (blob)
            text += "    " + name + " = " + blob->toString();
    return text + "}\n";
}

void DataBinaryPool::addBinary(const std::string& name, std::unique_ptr<Binary> blob) {
    blobs[name] = std::move(blob);
    ++count;
}

Binary* DataBinaryPool::getBinary(const std::string& name) const {
    auto it = blobs.find(name);
    return it == blobs.end() ? nullptr : it->second.get();
}

bool loadBinaryPhase(std::string& message) {
    std::cout << "[Loading Binary Data]" << std::endl;
    const ParameterGroupSet* system = VRLShowcore::parameters;
    if (system == nullptr || !system->has("binary")) {
        std::cout << "No binary data" << std::endl;
        return true;
    }
    if (CurrentPools::binaries == nullptr) {
        message = "No binary pool to load into";
        return false;
    }
    const ParameterGroup* paths = system->get("paths");
    const std::string directory = paths ? paths->get("misc") : std::string();
    const ParameterGroup& block = *system->get("binary");
    for (int i = 0; i < block.size(); ++i) {
        const std::string name = block.keyAt(i);
        const std::string file = directory + block.valueAt(i);
        std::cout << "Loading binary : '" << file << "'" << std::endl;
        std::unique_ptr<Binary> blob = loadBinary(file);
        if (!blob) {
            message = "Failed to binary data!\nFile : '" + file + "'";
            return false;
        }
        CurrentPools::binaries->addBinary(name, std::move(blob));
    }
    return true;
}
