#include "script/DemoScriptParser.h"

#include <algorithm>
#include <iostream>
#include <vector>

#include "base/FileReader.h"
#include "base/TextUtils.h"
#include "base/Timestamp.h"

namespace {

const char* const systemSetName = "system_parameters";
const char* const effectSetName = "effect_parameters";

std::string bracketError(const std::string& blockName) {
    return "Error parsing demoscript!\n" + std::string("Block have mismatching brackets\n") + "Block : '" +
           clipEcho(blockName) + "'\n";
}

} // namespace

DemoScriptParser::DemoScriptParser(const std::string& fileName) : scriptFileName(fileName) {
    FileReader reader(fileName);
    if (!reader.opened) {
        ok = false;
        errorText = "DemoScriptParser : '" + fileName + "' not found!" + reader.reason();
        return;
    }
    scriptText = cleanScript(bytesToString(reader.bytes));
}

DemoScriptParser::DemoScriptParser(FromText, const std::string& text)
    : scriptFileName("<text>"), scriptText(cleanScript(text)) {}

std::unique_ptr<DemoScriptParser> DemoScriptParser::fromText(const std::string& text) {
    return std::make_unique<DemoScriptParser>(FromText{}, text);
}

DemoScriptParser::~DemoScriptParser() = default;

bool DemoScriptParser::fail(const std::string& text) {
    ok = false;
    errorText = text;
    return false;
}

std::string DemoScriptParser::cleanScript(const std::string& text) {
    std::string out;
    StringTokenizer lines(text, "\n\r");
    while (lines.hasMoreTokens()) {
        std::string line = lines.nextToken();
        size_t comment = line.find("//");
        if (comment != std::string::npos)
            line.erase(comment);
        line = trim(std::move(line));
        if (!line.empty()) {
            out += line;
            out += '\r';
        }
    }
    return trim(std::move(out));
}

ParameterGroupSet* DemoScriptParser::getGroupSet(const std::string& name) const {
    auto it = groupSets.find(name);
    return it == groupSets.end() ? nullptr : it->second;
}

std::unique_ptr<ParameterGroupSet> DemoScriptParser::takeGroupSet(const std::string& name) {
    auto it = ownedSets.find(name);
    if (it == ownedSets.end())
        return nullptr;
    std::unique_ptr<ParameterGroupSet> set = std::move(it->second);
    ownedSets.erase(it);
    return set;
}

const EffectDefinition* DemoScriptParser::getDefinition(const std::string& name) const {
    return definitions.get(name);
}

void DemoScriptParser::addDefinitionText(const std::string& path, const std::string& text) {
    definitions.addText(path, text);
}

std::string DemoScriptParser::resolveReference(const std::string& value) const {
    size_t open = value.find('[');
    size_t close = value.find(']');
    if (open == std::string::npos || close == std::string::npos)
        return value;
    std::string block = value.substr(0, open);
    // A "]" before the "[" encloses no key.
    std::string key = close > open ? value.substr(open + 1, close - open - 1) : std::string();
    const ParameterGroupSet* system = getGroupSet(systemSetName);
    const ParameterGroup* group = system ? system->get(block) : nullptr;
    if (group && !key.empty() && group->contains(key))
        return key;
    return std::string();
}

void DemoScriptParser::parse() {
    if (!ok)
        return;
    for (const char* name : {systemSetName, effectSetName}) {
        ownedSets[name] = std::make_unique<ParameterGroupSet>();
        groupSets[name] = ownedSets[name].get();
    }

    StringTokenizer tokens(scriptText, "{}", true);
    std::string header = tokens.nextToken();
    header += tokens.nextToken();
    header += tokens.nextToken();
    if (header != "{VRLDS1}") {
        fail("Error while parsing demoscript!\n" + std::string("Invalid Script Header\n") + "Header : '" +
             clipEcho(header) + "'\n");
        return;
    }

    while (tokens.hasMoreTokens()) {
        std::string blockName = cleanScript(tokens.nextToken());
        if (trim(tokens.nextToken()) != "{") {
            fail(bracketError(blockName));
            return;
        }
        std::string body = cleanScript(tokens.nextToken());
        if (body == "}")
            continue; // an empty block stores nothing
        if (trim(tokens.nextToken()) != "}") {
            fail(bracketError(blockName));
            return;
        }
        if (blockName == "timeline") {
            timelineText = body;
            continue;
        }
        if (!parseBlock(blockName, body))
            return;
    }
}

bool DemoScriptParser::parseBlock(const std::string& blockName, const std::string& body) {
    const bool isEffect = blockName.find('*') != std::string::npos;
    std::string objectName;
    std::string className;
    if (isEffect) {
        StringTokenizer parts(blockName, "*");
        objectName = trim(parts.nextToken());
        className = trim(parts.nextToken());
    }

    const EffectDefinition* definition = nullptr;
    std::unique_ptr<ParameterGroup> group;
    if (blockName != "paths" && useDefinitions) {
        definition = getDefinition(isEffect ? className : blockName);
        if (isEffect && !definition)
            return fail("Error parsing demoscript!\n" + std::string("Defaults for block '") + className +
                        "' not found!\n" + "Possible Cause :\n" + "- There is no .def file for the block\n" +
                        "- Block name have a spelling error?\n" +
                        "- paths { } is not the first block in the demoscript?\n");
        if (definition)
            group = definition->makeDefaults();
    }
    if (!group)
        group = std::make_unique<ParameterGroup>();

    StringTokenizer statements(body, ";");
    while (statements.hasMoreTokens()) {
        StringTokenizer pieces(trim(statements.nextToken()), "=");
        const int count = pieces.countTokens();
        std::string name = trim(pieces.nextToken());
        std::string value = trim(pieces.nextToken());
        // Messages are built only on failure: this loop runs once per statement of the script.
        auto where = [&] {
            return "Error while parsing demoscript!\n" + std::string("Block : '") + clipEcho(blockName) +
                   "'\n" + "Error: Parameter '" + clipEcho(name) + "' ";
        };
        if (StringTokenizer(name, " \n\t\r").countTokens() != 1)
            return fail(where() + "is not a single word.\n" +
                        "Probable cause: Semocolon forgotten or misplaced");
        if (count > 2)
            return fail(where() + "have too many tokens.\n" + "Value : '" + clipEcho(value) + "'\n" +
                        "Probable cause: Semocolon forgotten or misplaced");
        if (count != 2)
            return fail(where() + "dont seem to have a value\n" +
                        "Probable cause: Semocolon misplaced or no assigned value ('" + clipEcho(name) +
                        " = ;')");
        group->set(name, value);
    }

    if (!isEffect) {
        getGroupSet(systemSetName)->insert(blockName, std::move(group));
        if (blockName == "paths" && useDefinitions)
            return loadDefinitions();
        return true;
    }

    const std::string block = "Error while parsing demoscript!\n" + std::string("Block : '") + objectName +
                              "' (Effect Definition)\n";
    if (std::find(templateNames.begin(), templateNames.end(), className) == templateNames.end())
        return fail(
            block + "Error : Effect template '" + className + "' do not exist!\n" +
            "Probable cause : Spelling error or your effect template is not added to the Showcore.\n");
    ParameterGroupSet* effects = getGroupSet(effectSetName);
    if (effects->has(objectName))
        return fail(block + "Error : Redefinition of scriptobject '" + objectName + "'\n" +
                    "Probable cause : You have two or more effects with identical names\n" +
                    "Effect names must be unique!\n");
    if (useDefinitions && !checkEffectParameters(objectName, className, *group, *definition))
        return false;
    group->set("class", className);
    effects->insert(objectName, std::move(group));
    return true;
}

bool DemoScriptParser::checkEffectParameters(const std::string& objectName, const std::string& className,
                                             ParameterGroup& group, const EffectDefinition& definition) {
    for (int i = 0; i < group.size(); ++i) {
        const std::string name = group.keyAt(i);
        const std::string value = group.valueAt(i);
        auto e = [&] {
            return "Error while parsing demoscript!\n" + std::string("Block : '") + objectName +
                   "' (Effect Definition)\n" + "Parameter :  '" + name + "'\n";
        };
        const ParameterGroup* description = definition.getParameter(name);
        if (!description)
            return fail(e() + "Error :  Not defined as a valid parameter for " + className + "\n");
        auto ev = [&] { return e() + "Value :  '" + value + "'\n"; };
        const std::string type = description->get("type");
        if (type == "string") {
            const std::string options = description->get("values");
            if (options != "<string>") {
                bool listed = false;
                StringTokenizer list(options, ",");
                while (list.hasMoreTokens() && !listed)
                    listed = trim(list.nextToken()) == value;
                if (!listed)
                    return fail(ev() + "Error :  value is not a valid option\n" +
                                "Defined options are : " + options + "\n");
            }
            std::string resolved = resolveReference(value);
            if (resolved.empty())
                return fail(ev() + "Error : Reverse lookup failed\n");
            group.set(name, resolved);
        } else if (type == "float") {
            if (!isFloat(value))
                return fail(ev() + "Error :  value is not a float as defined in " + className + ".def\n");
        } else if (type == "int") {
            if (!isInteger(value))
                return fail(ev() + "Error :  value is not an int as defined in " + className + ".def\n");
        } else if (type == "bool") {
            if (!isBool(value))
                return fail(ev() + "Error :  value is not a bool as defined in " + className + ".def\n");
        } else {
            const std::string text =
                ev() + "Param type : " + type + "\n" + "Error : Parameter type is not supported!";
            std::cerr << text << std::endl;
            return fail(text);
        }
    }
    return true;
}

bool DemoScriptParser::loadDefinitions() {
    std::cout << "[Parsing .def files]" << std::endl;
    const ParameterGroup* paths = getGroupSet(systemSetName)->get("paths");
    const std::string folder = paths ? paths->get("definition") : std::string();
    std::cout << "path = " << folder << std::endl;

    std::vector<std::string> names;
    for (const std::string& name : templateNames) {
        names.push_back(name);
        std::cout << "-> " << name << std::endl;
    }
    for (const char* name : {"system", "screen", "sound"})
        names.emplace_back(name);
    if (!definitions.load(folder, names))
        return fail(definitions.errorText);
    return true;
}
