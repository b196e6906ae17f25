#pragma once
// The code every pool shares: items owned by name, add (a held name is replaced and its item
// destroyed), look-up, and the disposal lines, whose words each pool gives as data.
#include <iostream>
#include <iterator>
#include <map>
#include <memory>
#include <string>

#include "assets/DataPool.h"

struct PoolWords {
    const char* disposeHeading = nullptr; // "[Dispose texturePool]"; null: the pool goes silently
    const char* deletePrefix = " -> delete ";
    const char* deleteSuffix = "";
    bool listEmpty = false;     // also list names whose entry holds nothing
    bool countsEntries = false; // size() is the number of names, not the number of adds
};

template <typename T> class NamedPool : public DataPool {
public:
    explicit NamedPool(PoolWords words) : words(words) {}
    ~NamedPool() override { dispose(); }

    int size() const override { return words.countsEntries ? static_cast<int>(items.size()) : count; }
    bool contains(const std::string& name) const { return items.count(name) != 0; }
    // Takes ownership; an item already held under the name is destroyed.
    void add(const std::string& name, std::unique_ptr<T> item) {
        items[name] = std::move(item);
        ++count;
    }
    // Null when the name is unknown.
    T* find(const std::string& name) const {
        auto it = items.find(name);
        return it == items.end() ? nullptr : it->second.get();
    }
    // The name an item is held under, or "" when the pool does not hold it.
    std::string nameOf(const T* item) const {
        for (const auto& [name, held] : items)
            if (held.get() == item)
                return name;
        return std::string();
    }
    // The name at a position in name order, or "" outside the pool.
    std::string keyAt(int index) const {
        if (index < 0 || index >= static_cast<int>(items.size()))
            return std::string();
        return std::next(items.begin(), index)->first;
    }

protected:
    // Prints the disposal lines and destroys every item, in name order.
    void dispose() {
        if (words.disposeHeading)
            std::cout << words.disposeHeading << std::endl;
        for (auto& [name, item] : items) {
            if (!item && !words.listEmpty)
                continue;
            if (words.disposeHeading)
                std::cout << words.deletePrefix << name << words.deleteSuffix << std::endl;
            item.reset();
        }
        items.clear();
    }

    std::map<std::string, std::unique_ptr<T>> items;
    PoolWords words;
};
