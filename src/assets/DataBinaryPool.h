#pragma once
// The blobs of the "binary" block, by name.
#include <map>
#include <memory>
#include <string>

#include "assets/Binary.h"
#include "assets/NamedPool.h"

class DataBinaryPool : public NamedPool<Binary> {
public:
    DataBinaryPool() : NamedPool(PoolWords{"[Dispose binaryPool]"}) {}

    std::string toString() const override;

    // Takes ownership; a blob already held under the name is destroyed.
    void addBinary(const std::string& name, std::unique_ptr<Binary> blob) { add(name, std::move(blob)); }
    Binary* getBinary(const std::string& name) const { return find(name); }
};
