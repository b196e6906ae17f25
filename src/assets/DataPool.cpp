#include "assets/DataPool.h"

#include "base/TextUtils.h"

std::string DataPool::toString() const {
    return "DataPool { size = " + intToString(count) + " }\n";
}

DataPoolRegistry::~DataPoolRegistry() {
    // Destroy one by one in name order; a pool destroyed later may still look others up.
    for (auto& entry : pools)
        entry.second.reset();
    pools.clear();
}

void DataPoolRegistry::addPool(const std::string& name, std::unique_ptr<DataPool> pool) {
    pools[name] = std::move(pool);
}

DataPool* DataPoolRegistry::getPool(const std::string& name) const {
    auto it = pools.find(name);
    return it == pools.end() ? nullptr : it->second.get();
}

std::string DataPoolRegistry::toString() const {
    std::string text;
    for (const auto& entry : pools)
        if (entry.second)
            text += entry.second->toString();
    return text;
}
