/*
 * Turns definition text into an EffectDefinition by splitting it in layers: braces part block
 * names from bodies, semicolons part declarations, and brackets or parentheses part a name from
 * its attributes or argument types. parse() reads the file and passes its content to parseText(),
 * which also accepts text directly. A failure records its message and returns null, so a partly
 * filled definition does not reach the caller.
 */
#include "script/EffectDefinitionParser.h"

#include "base/FileReader.h"
#include "base/TextUtils.h"

EffectDefinitionParser::EffectDefinitionParser(const std::string& filePath) : fileName(filePath) {}

void EffectDefinitionParser::fail(const std::string& errorMessage) {
    // Nothing here sets ok back to true, so it stays false even if a later parse on the same
    // object succeeds.
    ok = false;
    errorText = errorMessage;
}

std::unique_ptr<EffectDefinition> EffectDefinitionParser::parse() {
    FileReader reader(fileName);
    if (!reader.opened) {
        fail("EffectDefinitionParser : '" + fileName + "' not found!" + reader.reason());
        return nullptr;
    }
    return parseText(bytesToString(reader.bytes));
}

std::unique_ptr<EffectDefinition> EffectDefinitionParser::parseText(const std::string& content) {
    text = content;
    auto definition = std::make_unique<EffectDefinition>();
    StringTokenizer blocks(text, "{}");
    while (blocks.hasMoreTokens()) {
        // Tokens are taken in pairs, a name and then its body.
        std::string blockName = trim(blocks.nextToken());
        std::string body = trim(blocks.nextToken());
        if (blockName == "parameters") {
            // A repeated block replaces the set of the earlier one; the two are not merged.
            definition->setParameters(parseParameters(body));
        } else if (blockName == "methods") {
            auto methods = parseMethods(body);
            // parseMethods() has already recorded the error.
            if (!methods)
                return nullptr;
            definition->setMethods(std::move(methods));
        } else {
            fail("EffectDefinitionParser : Invalid block name!\n" + std::string("File : ") + fileName +
                 "'\n" + "block name '" + blockName + "' is not valid\n" +
                 "Valid blocks : parameters, methods\n");
            return nullptr;
        }
    }
    return definition;
}

std::unique_ptr<ParameterGroupSet> EffectDefinitionParser::parseParameters(const std::string& body) {
    auto set = std::make_unique<ParameterGroupSet>();
    StringTokenizer declarations(body, ";");
    while (declarations.hasMoreTokens()) {
        StringTokenizer parts(trim(declarations.nextToken()), "[]");
        std::string name = trim(parts.nextToken());
        auto description = std::make_unique<ParameterGroup>();
        // Exactly three attributes; a missing one becomes an empty name with an empty value.
        for (int i = 0; i < 3; ++i) {
            // Name and value are not trimmed again after the split at "=".
            StringTokenizer attribute(trim(parts.nextToken()), "=");
            std::string attributeName = attribute.nextToken();
            std::string attributeValue = attribute.nextToken();
            description->set(attributeName, attributeValue);
        }
        // When a name is declared twice, the later description wins.
        set->insert(name, std::move(description));
    }
    return set;
}

std::unique_ptr<ParameterGroupSet> EffectDefinitionParser::parseMethods(const std::string& body) {
    auto set = std::make_unique<ParameterGroupSet>();
    StringTokenizer declarations(body, ";");
    while (declarations.hasMoreTokens()) {
        StringTokenizer parts(declarations.nextToken(), "()");
        std::string name = trim(parts.nextToken());
        std::string argumentList = trim(parts.nextToken());
        auto signature = std::make_unique<ParameterGroup>();
        StringTokenizer arguments(argumentList, ",");
        bool hasEvent = false;
        for (int i = 0; arguments.hasMoreTokens(); ++i) {
            std::string type = trim(arguments.nextToken());
            // The event may stand at any position, but its text must be exactly "<event>".
            hasEvent = hasEvent || type == "<event>";
            // Keys sort as text, so the padding keeps arguments in call order: "02" comes before
            // "10", while "2" would come after it. For "fade(<event>, float)" the group holds "00"
            // = "<event>" and "01" = "float".
            signature->set(padLeft(intToString(i), 2), type);
        }
        // The event argument gives a method call its time; without one it would never be scheduled.
        if (!hasEvent) {
            fail("EffectDefinitionParser : Method without <event> argument!\n" + std::string("File : ") +
                 fileName + "\n" + "method '" + name + "' needs an <event> argument to know when it runs\n");
            // One such method rejects the whole definition, including the methods already read.
            return nullptr;
        }
        set->insert(name, std::move(signature));
    }
    return set;
}
