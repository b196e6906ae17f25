#include "script/DemoScriptParser.h"

#include <iostream>
#include <vector>

#include "assets/DataPool.h"
#include "assets/FileReader.h"
#include "core/VRLShowcore.h"
#include "runtime/DataEffectPool.h"
#include "runtime/Event.h"
#include "runtime/Timeline.h"
#include "script/EffectDefinitionParser.h"
#include "script/TextUtils.h"
#include "script/Timestamp.h"

namespace {

const char* const systemSetName = "system_parameters";
const char* const effectSetName = "effect_parameters";

std::string bracketError(const std::string& blockName) {
    return "Error parsing demoscript!\n" + std::string("Block have mismatching brackets\n") + "Block : '" +
           blockName + "'\n";
}

} // namespace

DemoScriptParser::DemoScriptParser(const std::string& fileName) : scriptFileName(fileName) {
    FileReader reader(fileName);
    if (!reader.opened) {
        ok = false;
        errorText = "DemoScriptParser : '" + fileName + "' not found!";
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

DataEffectPool* DemoScriptParser::templatePool() {
    if (!VRLShowcore::data)
        return nullptr;
    return dynamic_cast<DataEffectPool*>(VRLShowcore::data->getPool("effectTemplatePool"));
}

DataEventPool* DemoScriptParser::eventPool() {
    if (!VRLShowcore::data)
        return nullptr;
    return dynamic_cast<DataEventPool*>(VRLShowcore::data->getPool("eventPool"));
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
    auto it = definitions.find(name);
    return it == definitions.end() ? nullptr : it->second.get();
}

void DemoScriptParser::addDefinitionText(const std::string& path, const std::string& text) {
    definitionTexts[path] = text;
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
             header + "'\n");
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
            return "Error while parsing demoscript!\n" + std::string("Block : '") + blockName + "'\n" +
                   "Error: Parameter '" + name + "' ";
        };
        if (StringTokenizer(name, " \n\t\r").countTokens() != 1)
            return fail(where() + "is not a single word.\n" +
                        "Probable cause: Semocolon forgotten or misplaced");
        if (count > 2)
            return fail(where() + "have too many tokens.\n" + "Value : '" + value + "'\n" +
                        "Probable cause: Semocolon forgotten or misplaced");
        if (count != 2)
            return fail(where() + "dont seem to have a value\n" +
                        "Probable cause: Semocolon misplaced or no assigned value ('" + name + " = ;')");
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
    DataEffectPool* templates = templatePool();
    if (!templates || !templates->contains(className))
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
    definitions.clear();
    const ParameterGroup* paths = getGroupSet(systemSetName)->get("paths");
    const std::string folder = paths ? paths->get("definition") : std::string();
    std::cout << "path = " << folder << std::endl;

    std::vector<std::string> names;
    if (const DataEffectPool* templates = templatePool()) {
        for (int i = 0; i < templates->size(); ++i) {
            names.push_back(templates->keyAt(i));
            std::cout << "-> " << names.back() << std::endl;
        }
    }
    for (const char* name : {"system", "screen", "sound"})
        names.emplace_back(name);

    for (const std::string& name : names) {
        const std::string path = folder + name + ".def";
        EffectDefinitionParser fileParser(path);
        auto served = definitionTexts.find(path);
        std::unique_ptr<EffectDefinition> definition =
            served != definitionTexts.end() ? fileParser.parseText(served->second) : fileParser.parse();
        if (!definition)
            return fail(fileParser.errorText);
        definitions[name] = std::move(definition);
    }
    return true;
}

std::unique_ptr<Timeline> DemoScriptParser::parseTimeline() {
    if (!ok)
        return nullptr;
    auto timeline = std::make_unique<Timeline>();
    DataEventPool* events = eventPool();
    StringTokenizer statements(timelineText, ";");
    while (statements.hasMoreTokens()) {
        if (!parseTimelineStatement(trim(statements.nextToken()), *timeline, events))
            return nullptr;
    }
    return timeline;
}

bool DemoScriptParser::parseDeclaration(const std::string& declaration, Timeline& timeline) {
    StringTokenizer words(declaration);
    if (words.countTokens() < 2)
        return fail("Error Pasing Timeline!\n" + std::string("Declaration '") + declaration + "' invalid\n" +
                    "Probable Cause : Spelling error?");
    const std::string keyword = words.nextToken();
    const std::string timeText = words.nextToken();
    if (keyword != "Checkpoint")
        return true; // other declarations are accepted and mean nothing
    auto stamp = std::make_unique<Timestamp>(timeText);
    if (!stamp->valid)
        return fail("Error while parsing Timeline!\n" + std::string("object : Checkpoint\n") +
                    "parameter : " + timeText + "\n" + "Parameter is not a valid (mm:ss:mmm)\n");
    const uint32_t at = static_cast<uint32_t>(stamp->totalMilliseconds);
    if (timeline.hasCheckpoint(at)) {
        std::cout << "duplicate checkpoint ignored : " << timeText << ")" << std::endl;
        return true;
    }
    timeline.addCheckpoint(at, std::move(stamp));
    return true;
}

bool DemoScriptParser::parseTimelineStatement(const std::string& statement, Timeline& timeline,
                                              DataEventPool* events) {
    // An action-group prefix ("name < call") is accepted and dropped.
    StringTokenizer prefix(statement, "<");
    if (prefix.countTokens() == 2)
        prefix.skipToken();
    const std::string rest = prefix.nextToken();

    StringTokenizer pieces(rest, ".");
    if (pieces.countTokens() < 2)
        return parseDeclaration(pieces.nextToken(), timeline);

    const std::string object = trim(pieces.nextToken());
    const ParameterGroupSet* effects = getGroupSet(effectSetName);
    const ParameterGroup* objectGroup = effects ? effects->get(object) : nullptr;
    if (!objectGroup)
        return fail("Error Pasing Timeline!\n" + std::string("Script object '") + object + "' not found\n" +
                    "Probable Cause : Spelling error?");
    const std::string className = objectGroup->get("class");

    // Decimal points in the arguments were split off with the object name; put them back.
    std::string callText = trim(pieces.nextToken());
    while (pieces.hasMoreTokens())
        callText += "." + pieces.nextToken();

    StringTokenizer callParts(callText, "(),");
    if (callParts.countTokens() < 2)
        return fail("Timeline : Error near ''" + object + "." + callText + "\n" +
                    "Possible reason : Missing parameter(s)");
    const std::string method = trim(callParts.nextToken());
    auto arguments = std::make_unique<ParameterGroup>();
    int count = 0;
    while (callParts.hasMoreTokens())
        arguments->set("p" + intToString(++count), trim(callParts.nextToken()));

    const std::string missingTemplate = "Timeline : event template '";
    if (const Event* keywordTemplate = events ? events->getEventTemplate(method) : nullptr) {
        auto time = std::make_unique<Timestamp>(arguments->get("p1"));
        std::unique_ptr<Event> event = keywordTemplate->clone();
        if (!event)
            return fail(missingTemplate + method + "' cannot be cloned!");
        arguments->set("object", object);
        event->setParameters(std::move(arguments));
        const uint32_t at = static_cast<uint32_t>(time->totalMilliseconds);
        event->setTime(std::move(time));
        timeline.addEvent(at, std::move(event));
        return true;
    }

    const EffectDefinition* definition = getDefinition(className);
    if (!definition || !definition->hasMethod(method))
        return fail("Timeline : method '" + method + "' don't exist!");
    const ParameterGroup* signature = definition->getMethod(method);
    const Event* modifyTemplate = events ? events->getEventTemplate("modify") : nullptr;
    std::unique_ptr<Event> event = modifyTemplate ? modifyTemplate->clone() : nullptr;
    if (!event)
        return fail(missingTemplate + "modify' not found!");
    if (count != signature->size())
        return fail("Error while parsing Timeline!\n" + std::string("object : ") + object + "\n" +
                    "method : " + method + "\n" + "Cause : Wrong number of arguments (" + intToString(count) +
                    ")\n");
    if (!checkArguments(object, method, className, *signature, *arguments, *event))
        return false;

    arguments->set("object", object);
    arguments->set("method", method);
    event->setParameters(std::move(arguments));
    // Definitions refuse methods without an <event> argument, so the time is always set here.
    const Timestamp* time = event->getTime();
    timeline.addEvent(time ? static_cast<uint32_t>(time->totalMilliseconds) : 0, std::move(event));
    return true;
}

bool DemoScriptParser::checkArguments(const std::string& object, const std::string& method,
                                      const std::string& className, const ParameterGroup& signature,
                                      ParameterGroup& arguments, Event& event) {
    for (int a = 0; a < signature.size(); ++a) {
        const std::string key = "p" + intToString(a + 1);
        const std::string argument = arguments.get(key);
        const std::string type = signature.get(padLeft(intToString(a), 2));
        auto head = [&] {
            return "Error while parsing Timeline!\n" + std::string("object : ") + object + "\n" +
                   "method : " + method + "\n" + "parameter : " + argument + "\n" + " (" + intToString(a) +
                   ")\n";
        };
        if (type == "<event>" || type == "<time>") {
            auto stamp = std::make_unique<Timestamp>(argument);
            if (!stamp->valid)
                return fail(head() + "Parameter is not a valid (mm:ss:mmm) timestamp as defined in " +
                            className + ".def\n");
            if (type == "<event>")
                event.setTime(std::move(stamp));
        } else if (type == "<integer>") {
            if (!isInteger(argument))
                return fail(head() + "Parameter is not an integer as defined in " + className + ".def\n");
        } else if (type == "<bool>" || type == "<float>" || type == "<string>") {
            std::string text;
            if (type == "<bool>" && !isBool(argument))
                text = head() + "Parameter is not a boolean as defined in " + className + ".def\n";
            if (type == "<float>" && !isFloat(argument))
                text = head() + "Parameter is not a float as defined in " + className + ".def\n";
            if (type == "<string>") {
                std::string resolved = resolveReference(argument);
                if (resolved.empty())
                    text = head() + "Reverse lookup failed";
                else
                    arguments.set(key, resolved);
            }
            if (!text.empty()) {
                std::cerr << text << std::endl;
                return fail(text);
            }
        }
    }
    return true;
}
