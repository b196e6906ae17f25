#pragma once
// Named text settings: every block, declaration and timeline call travels as one of these.
#include <map>
#include <memory>
#include <set>
#include <string>

class ParameterGroup {
public:
    ParameterGroup() = default;
    // Copies and moves take the entries, never the index cursor of the source.
    ParameterGroup(const ParameterGroup& other)
        : name(other.name), values(other.values), defaults(other.defaults) {}
    ParameterGroup(ParameterGroup&& other) noexcept
        : name(std::move(other.name)), values(std::move(other.values)), defaults(std::move(other.defaults)) {
        other.cursorIndex = -1;
    }
    ParameterGroup& operator=(const ParameterGroup& other);
    ParameterGroup& operator=(ParameterGroup&& other) noexcept;

    // Sets a value; it is no default any more.
    void set(const std::string& name, const std::string& value);
    // Sets a value that stands in for one the script did not give (a definition file's default).
    void setDefault(const std::string& name, const std::string& value);
    // True when the value is a default that nothing has set since.
    bool isDefault(const std::string& name) const { return defaults.count(name) != 0; }
    std::string get(const std::string& name) const;
    bool contains(const std::string& name) const { return values.count(name) != 0; }
    int size() const { return static_cast<int>(values.size()); }
    std::string keyAt(int index) const;
    std::string valueAt(int index) const;

    void setName(const std::string& newName) { name = newName; }
    const std::string& getName() const { return name; }

    std::string dump() const;

private:
    using Entries = std::map<std::string, std::string>;
    Entries::const_iterator entryAt(int index) const;

    std::string name = "parameters";
    Entries values;
    std::set<std::string> defaults;
    // Position of the last entry reached by index, so that walking a group from 0 to
    // size - 1 costs one step per entry instead of a walk from the first entry each time.
    mutable int cursorIndex = -1;
    mutable Entries::const_iterator cursor;
};

class ParameterGroupSet {
public:
    ParameterGroupSet() = default;
    ParameterGroupSet(const ParameterGroupSet&) = delete;
    ParameterGroupSet& operator=(const ParameterGroupSet&) = delete;

    bool has(const std::string& name) const { return groups.count(name) != 0; }
    ParameterGroup* get(const std::string& name) const;
    // Takes ownership; the group is renamed to the key it is stored under.
    void insert(const std::string& name, ParameterGroup* group);
    void insert(const std::string& name, std::unique_ptr<ParameterGroup> group);
    int size() const { return static_cast<int>(groups.size()); }
    std::string keyAt(int index) const;
    std::string dump() const;

private:
    using Groups = std::map<std::string, std::unique_ptr<ParameterGroup>>;

    Groups groups;
    // Same index cursor as in ParameterGroup.
    mutable int cursorIndex = -1;
    mutable Groups::const_iterator cursor;
};
