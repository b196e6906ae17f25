#pragma once
// Reads one definition file (blocks "parameters" and "methods") into an EffectDefinition.
#include <memory>
#include <string>

#include "script/EffectDefinition.h"

class EffectDefinitionParser {
public:
    explicit EffectDefinitionParser(const std::string& filePath);

    // Reads the file and parses it; null after a failure (see ok / errorText).
    std::unique_ptr<EffectDefinition> parse();
    // Parses the given text as if it were the file's content; messages still name the file path.
    // Both entries report a failure through ok and errorText.
    std::unique_ptr<EffectDefinition> parseText(const std::string& text);

    const std::string& getFileName() const { return fileName; }

    std::string errorText; // empty until a failure
    bool ok = true;

private:
    std::unique_ptr<ParameterGroupSet> parseParameters(const std::string& body);
    std::unique_ptr<ParameterGroupSet> parseMethods(const std::string& body);
    void fail(const std::string& text);

    std::string fileName;
    std::string text;
};
