#pragma once
// The blobs of the "binary" block, by name.
#include <map>
#include <memory>
#include <string>

#include "assets/Binary.h"
#include "assets/DataPool.h"

class DataBinaryPool : public DataPool {
public:
    DataBinaryPool() = default;
    ~DataBinaryPool() override;

    std::string toString() const override;

    bool contains(const std::string& name) const { return blobs.count(name) != 0; }
    // Takes ownership; a blob already held under the name is destroyed.
    void addBinary(const std::string& name, std::unique_ptr<Binary> blob);
    Binary* getBinary(const std::string& name) const;

private:
    std::map<std::string, std::unique_ptr<Binary>> blobs;
};

// The binary loading phase: reads the "binary" block of the system parameters into
// CurrentPools::binaries. On failure the message holds the error text.
bool loadBinaryPhase(std::string& message);
