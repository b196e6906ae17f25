/*
 * Builds one definition per name and keeps it for look-up. Texts handed in beforehand take the
 * place of files on disk, and since load begins by dropping what it held, pointers from get end
 * with the next load.
 */
#include "script/DefinitionLoader.h"

#include "script/EffectDefinitionParser.h"

bool DefinitionLoader::load(const std::string& folder, const std::vector<std::string>& names) {
    definitions.clear();
    for (const std::string& name : names) {
        // No separator is added, so folder must end with its own.
        const std::string path = folder + name + ".def";
        EffectDefinitionParser fileParser(path);
        auto served = texts.find(path);
        std::unique_ptr<EffectDefinition> definition =
            served != texts.end() ? fileParser.parseText(served->second) : fileParser.parse();
        if (!definition) {
            errorText = fileParser.errorText;
            return false;
        }
        definitions[name] = std::move(definition);
    }
    return true;
}

const EffectDefinition* DefinitionLoader::get(const std::string& name) const {
    auto it = definitions.find(name);
    return it == definitions.end() ? nullptr : it->second.get();
}

// Call it before load, with the path exactly as load will join it.
void DefinitionLoader::addText(const std::string& path, const std::string& text) {
    texts[path] = text;
}
