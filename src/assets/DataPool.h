#pragma once
// Base of every named resource pool, and the registry that owns them all.
#include <map>
#include <memory>
#include <string>

class DataPool {
public:
    DataPool() = default;
    virtual ~DataPool() = default;
    DataPool(const DataPool&) = delete;
    DataPool& operator=(const DataPool&) = delete;

    virtual int size() const { return count; }
    virtual std::string toString() const;

protected:
    int count = 0;
};

class DataPoolRegistry {
public:
    DataPoolRegistry() = default;
    ~DataPoolRegistry(); // destroys the pools in name order
    DataPoolRegistry(const DataPoolRegistry&) = delete;
    DataPoolRegistry& operator=(const DataPoolRegistry&) = delete;

    // Takes ownership; a pool under the same name is replaced and destroyed.
    void addPool(const std::string& name, std::unique_ptr<DataPool> pool);
    DataPool* getPool(const std::string& name) const;
    std::string toString() const;

private:
    std::map<std::string, std::unique_ptr<DataPool>> pools;
};
