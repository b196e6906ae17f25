#pragma once
// Loads the definition files of a list of block and class names from one folder, and keeps them.
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "script/EffectDefinition.h"

class DefinitionLoader {
public:
    // Reads folder + name + ".def" for each name in turn; false at the first failure, with errorText
    // set. Definitions loaded before a failure stay.
    bool load(const std::string& folder, const std::vector<std::string>& names);
    // The definition of a name, or null.
    const EffectDefinition* get(const std::string& name) const;
    // Serves a file from memory instead of the disk, under the path load would open.
    void addText(const std::string& path, const std::string& text);

    std::string errorText;

private:
    std::map<std::string, std::unique_ptr<EffectDefinition>> definitions;
    std::map<std::string, std::string> texts;
};
