/*
 * Stores text values by key, and named groups in a set, both readable by key or by position in key
 * order. Positional reads share stepTo(), which remembers the last entry visited, so a loop over
 * rising indexes moves one step per call. That cache is an index plus an iterator into the map, so
 * code that adds a key or replaces the map must reset cursorIndex to -1. Const reads by position
 * update it too, so concurrent ones on one object need a lock.
 */
#include "script/ParameterGroup.h"

#include <iterator>

ParameterGroup& ParameterGroup::operator=(const ParameterGroup& other) {
    if (this != &other) {
        name = other.name;
        values = other.values;
        defaults = other.defaults;
        // The cached iterator belongs to the contents just replaced.
        cursorIndex = -1;
    }
    return *this;
}

ParameterGroup& ParameterGroup::operator=(ParameterGroup&& other) noexcept {
    if (this != &other) {
        name = std::move(other.name);
        values = std::move(other.values);
        defaults = std::move(other.defaults);
        cursorIndex = -1;
        // The source's entries have moved here, so its cached iterator no longer fits its own map.
        other.cursorIndex = -1;
    }
    return *this;
}

std::string ParameterGroup::get(const std::string& key) const {
    auto it = values.find(key);
    // A missing key and a stored empty value look the same to the caller.
    return it == values.end() ? std::string() : it->second;
}

void ParameterGroup::set(const std::string& key, const std::string& value) {
    // A new key shifts the positions after it; replacing a value moves nothing.
    if (values.insert_or_assign(key, value).second)
        cursorIndex = -1;
    // An assigned value stops counting as a default, even when it equals the default.
    if (!defaults.empty())
        defaults.erase(key);
}

void ParameterGroup::setDefault(const std::string& key, const std::string& value) {
    set(key, value);
    // Must follow set(), which erases the key from defaults.
    defaults.insert(key);
}

// Steps from the cached position when that is closer than the ends.
template <typename Map>
static typename Map::const_iterator stepTo(const Map& map, int index, int& cursorIndex,
                                           typename Map::const_iterator& cursor) {
    // Callers must have checked that index lies in 0 to count - 1.
    int count = static_cast<int>(map.size());
    int fromCursor =
        cursorIndex < 0 ? count : (index > cursorIndex ? index - cursorIndex : cursorIndex - index);
    // With no cached position fromCursor is count, which exceeds index, so the unset cursor is not
    // used. With 10 entries and the cursor at 6, index 7 takes one step forward, while index 1 is
    // nearer to the beginning and starts there.
    if (fromCursor <= index && fromCursor <= count - 1 - index) {
        cursor = index >= cursorIndex ? std::next(cursor, index - cursorIndex)
                                      : std::prev(cursor, cursorIndex - index);
    } else if (index <= count - 1 - index) {
        cursor = std::next(map.begin(), index);
    } else {
        // The end lies one past the last entry, so index 8 of 10 is two steps back.
        cursor = std::prev(map.end(), count - index);
    }
    cursorIndex = index;
    return cursor;
}

ParameterGroup::Entries::const_iterator ParameterGroup::entryAt(int index) const {
    return stepTo(values, index, cursorIndex, cursor);
}

std::string ParameterGroup::keyAt(int index) const {
    if (index < 0 || index >= size())
        return std::string();
    return entryAt(index)->first;
}

std::string ParameterGroup::valueAt(int index) const {
    if (index < 0 || index >= size())
        return std::string();
    return entryAt(index)->second;
}

std::string ParameterGroup::dump() const {
    // An empty group prints without its name.
    if (values.empty())
        return "ParameterGroup{ EMPTY }\n";
    std::string text = name + " {\n";
    for (const auto& [key, value] : values)
        text += "    " + key + " = " + value + ";\n";
    return text + "}\n";
}

ParameterGroup* ParameterGroupSet::get(const std::string& key) const {
    auto it = groups.find(key);
    // The set keeps ownership of the group.
    return it == groups.end() ? nullptr : it->second.get();
}

void ParameterGroupSet::insert(const std::string& key, ParameterGroup* group) {
    // Takes ownership of the raw pointer, so the caller must not delete it.
    insert(key, std::unique_ptr<ParameterGroup>(group));
}

void ParameterGroupSet::insert(const std::string& key, std::unique_ptr<ParameterGroup> group) {
    // The group must not be null, and is named before the move empties the pointer.
    group->setName(key);
    // Replacing a group destroys the old one, so pointers get() returned for that key become
    // invalid.
    if (groups.insert_or_assign(key, std::move(group)).second)
        cursorIndex = -1;
}

std::string ParameterGroupSet::keyAt(int index) const {
    if (index < 0 || index >= size())
        return std::string();
    return stepTo(groups, index, cursorIndex, cursor)->first;
}

std::string ParameterGroupSet::dump() const {
    std::string text;
    for (const auto& entry : groups)
        text += entry.second->dump();
    return text;
}
