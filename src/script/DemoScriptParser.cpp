/*
 * Cleans a demo script and sorts its blocks into two group sets: effect instances, whose block
 * names carry a "*", and system blocks, which are the rest. The timeline block is set aside as
 * text for TimelineParser. The constructors only read, clean and index the text; parse does the
 * rest, and templateNames must be filled before it, as instances of unlisted classes are refused.
 * With definitions in use, the paths block loads them and so has to precede the blocks that take
 * defaults from them. The first failure clears ok, leaves its message in errorText and ends the
 * parse, while warnings only go to the console.
 */
#include "script/DemoScriptParser.h"

#include <algorithm>
#include <iostream>
#include <vector>

#include "base/FileReader.h"
#include "base/TextUtils.h"
#include "base/Timestamp.h"
#include "script/Tempo.h"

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
    // The line table stays unbuilt here, which does no harm: parse returns at once when ok is
    // false.
    if (!reader.opened) {
        ok = false;
        errorText = "DemoScriptParser : '" + fileName + "' not found!" + reader.reason();
        return;
    }
    scriptText = cleanScript(bytesToString(reader.bytes), &sourceLines);
    indexLines();
}

DemoScriptParser::DemoScriptParser(FromText, const std::string& text) : scriptFileName("<text>") {
    // In the body: sourceLines is made after scriptText.
    scriptText = cleanScript(text, &sourceLines);
    indexLines();
}

// Each kept line but the first starts right after a '\r': "ab\rcd" gives the starts 0 and 3. Entry
// i matches entry i of sourceLines, so this has to follow cleanScript.
void DemoScriptParser::indexLines() {
    lineStarts.assign(1, 0);
    for (size_t at = scriptText.find('\r'); at != std::string::npos; at = scriptText.find('\r', at + 1))
        lineStarts.push_back(at + 1);
}

int DemoScriptParser::lineAt(size_t offset) const {
    if (offset == std::string::npos || lineStarts.empty())
        return 0;
    // Finds the first start beyond offset; the line wanted is the one before it. With starts 0, 3
    // and 8, offset 4 gives index 2, and sourceLines[1] holds the number.
    const size_t index = static_cast<size_t>(std::upper_bound(lineStarts.begin(), lineStarts.end(), offset) -
                                             lineStarts.begin());
    // 0 means unknown. The upper bound also covers an empty script, which has a start but no
    // source line.
    return index > 0 && index <= sourceLines.size() ? sourceLines[index - 1] : 0;
}

int DemoScriptParser::timelineLineAt(size_t offset) const {
    // timelineText is a stretch of scriptText, so adding its place there is enough to find the
    // line.
    return timelineOffset == std::string::npos ? 0 : lineAt(timelineOffset + offset);
}

std::string DemoScriptParser::place(const std::string& block, int line) const {
    std::string text = scriptFileName + ", block '" + clipEcho(block) + "'";
    if (line > 0)
        text += ", line " + intToString(line);
    return text;
}

void DemoScriptParser::warn(const std::string& block, int line, const std::string& text) const {
    std::cout << "Warning : " << place(block, line) << ": " << text << std::endl;
}

void DemoScriptParser::warnOddTime(const std::string& block, int line, const std::string& text) const {
    const Timestamp time(text);
    // Text that is no time at all gets no warning here. A time like 00:75:000 does, because its
    // seconds run past 59, and the message shows how it is read.
    if (time.valid && !time.partsInRange())
        warn(block, line,
             "the time '" + clipEcho(text) + "' reads as " +
                 Timestamp(static_cast<uint32_t>(time.totalMilliseconds)).text() +
                 " (seconds run to 59, milliseconds to 999)");
}

std::unique_ptr<DemoScriptParser> DemoScriptParser::fromText(const std::string& text) {
    return std::make_unique<DemoScriptParser>(FromText{}, text);
}

DemoScriptParser::~DemoScriptParser() = default;

// Returns false so that callers can fail and return in one statement. A later call overwrites the
// message of an earlier one.
bool DemoScriptParser::fail(const std::string& text, int line, const std::string& hint) {
    ok = false;
    errorText = text;
    errorLine = line;
    errorHint = hint;
    return false;
}

// Cuts comments, trims the lines, drops empty ones and joins the rest with '\r'. sourceLines, when
// given, receives the original number of each kept line: "a\n\n// x\nb" becomes "a\rb" with the
// numbers 1 and 4.
std::string DemoScriptParser::cleanScript(const std::string& text, std::vector<int>* sourceLines) {
    std::string out;
    int number = 1;
    size_t at = 0;
    while (at < text.size()) {
        size_t end = text.find_first_of("\n\r", at);
        if (end == std::string::npos)
            end = text.size();
        std::string line = text.substr(at, end - at);
        // The cut is made wherever "//" stands in the line, inside a value too.
        size_t comment = line.find("//");
        if (comment != std::string::npos)
            line.erase(comment);
        line = trim(std::move(line));
        if (!line.empty()) {
            out += line;
            out += '\r';
            if (sourceLines)
                sourceLines->push_back(number);
        }
        // "\r\n", "\n" and a lone "\r" each end one line.
        if (end < text.size() && text[end] == '\r' && end + 1 < text.size() && text[end + 1] == '\n')
            ++end;
        // Dropped lines count as well, otherwise the numbers would drift from the source.
        ++number;
        at = end + 1;
    }
    return trim(std::move(out));
}

// The script's own view of a set. It keeps working after takeGroupSet for as long as the new owner
// keeps the set alive.
ParameterGroupSet* DemoScriptParser::getGroupSet(const std::string& name) const {
    auto it = groupSets.find(name);
    return it == groupSets.end() ? nullptr : it->second;
}

// Hands over ownership but leaves the plain pointer in groupSets. A second call for the same name
// gives null.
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

// Takes effect only when called before parse reaches the paths block, where the definitions are
// loaded.
void DemoScriptParser::addDefinitionText(const std::string& path, const std::string& text) {
    definitions.addText(path, text);
}

// Turns "block[key]" into its key if that system block holds it, and returns a value lacking
// either bracket unchanged. In "textures[logo]" the brackets are at 8 and 13, so the key is the 4
// characters from 9. Empty means not found. Only blocks read so far are known, so a block must
// stand above the effects that refer to it.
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
    // Both sets must exist before the first block, since parseBlock uses them without a null test.
    for (const char* name : {systemSetName, effectSetName}) {
        ownedSets[name] = std::make_unique<ParameterGroupSet>();
        groupSets[name] = ownedSets[name].get();
    }

    // Braces come back as tokens of their own: "name { body }" arrives as name, "{", body and "}".
    StringTokenizer tokens(scriptText, "{}", true);
    // The tokens follow each other in the text: each is found from the end of the one before, which
    // gives its place and so its line.
    size_t cursor = 0;
    auto next = [&](size_t* at = nullptr) {
        std::string token = tokens.nextToken();
        const size_t found = scriptText.find(token, cursor);
        if (found != std::string::npos)
            cursor = found + token.size();
        if (at)
            *at = found;
        return token;
    };
    // Searches for the cleaned part instead of taking the token's start: a token can begin with
    // the '\r' that ends the line before, which would give the wrong line.
    auto lineOf = [&](const std::string& part, size_t tokenAt) {
        return tokenAt == std::string::npos ? 0 : lineAt(scriptText.find(part, tokenAt));
    };
    std::string header = next();
    // The header's braces are tokens too, so it takes three of them to put it together again.
    header += next();
    header += next();
    if (header != "{VRLDS1}") {
        fail("Error while parsing demoscript!\n" + std::string("Invalid Script Header\n") + "Header : '" +
                 clipEcho(header) + "'\n",
             1);
        return;
    }

    while (tokens.hasMoreTokens()) {
        size_t nameAt = std::string::npos;
        const std::string rawName = next(&nameAt);
        std::string blockName = cleanScript(rawName);
        const int blockLine = lineOf(blockName, nameAt);
        if (trim(next()) != "{") {
            fail(bracketError(blockName), blockLine);
            return;
        }
        size_t bodyAt = std::string::npos;
        std::string body = cleanScript(next(&bodyAt));
        // With nothing between the braces, the closing one arrives as the body. Reading on would
        // take the next block's name for it.
        if (body == "}")
            continue; // an empty block stores nothing
        if (trim(next()) != "}") {
            fail(bracketError(blockName), blockLine);
            return;
        }
        // The place of the cleaned body, so that offsets inside it can be added to this one
        // directly.
        const size_t bodyOffset = bodyAt == std::string::npos ? bodyAt : scriptText.find(body, bodyAt);
        if (blockName == "timeline") {
            // Kept as text because its calls need the instances, which may stand further down. A
            // second timeline block replaces the first.
            timelineText = body;
            timelineOffset = bodyOffset;
            continue;
        }
        if (!parseBlock(blockName, body, bodyOffset, blockLine))
            return;
    }
}

// Starts from the definition's defaults where there is one, lays the script's values over them,
// and files the group under the block's name, or for an effect under the instance's name once it
// passes the checks.
bool DemoScriptParser::parseBlock(const std::string& blockName, const std::string& body, size_t bodyOffset,
                                  int blockLine) {
    const bool isEffect = blockName.find('*') != std::string::npos;
    std::string objectName;
    std::string className;
    if (isEffect) {
        StringTokenizer parts(blockName, "*");
        // "glow*Blur" is an instance "glow" of the class "Blur".
        objectName = trim(parts.nextToken());
        className = trim(parts.nextToken());
    }

    const EffectDefinition* definition = nullptr;
    std::unique_ptr<ParameterGroup> group;
    // The paths block says where the definitions are, so it cannot have defaults from them itself.
    if (blockName != "paths" && useDefinitions) {
        definition = getDefinition(isEffect ? className : blockName);
        // A system block may lack a definition and then starts empty. An effect may not, as its
        // check below relies on the definition.
        if (isEffect && !definition)
            return fail("Error parsing demoscript!\n" + std::string("Defaults for block '") + className +
                            "' not found!\n" + "Possible Cause :\n" +
                            "- There is no .def file for the block\n" +
                            "- Block name have a spelling error?\n" +
                            "- paths { } is not the first block in the demoscript?\n",
                        blockLine);
        if (definition)
            group = definition->makeDefaults();
    }
    if (!group)
        group = std::make_unique<ParameterGroup>();

    // Holds only what the script itself gives, so a parameter left at its default has no entry.
    std::map<std::string, int> lines;
    size_t cursor = 0;
    StringTokenizer statements(body, ";");
    while (statements.hasMoreTokens()) {
        const std::string statement = statements.nextToken();
        const size_t found = body.find(statement, cursor);
        if (found != std::string::npos)
            cursor = found + statement.size();
        // A statement can begin with the '\r' after the previous ";", so its line is taken from
        // its first real character.
        const size_t trimmedAt = found == std::string::npos ? found : body.find(trim(statement), found);
        const int line = bodyOffset == std::string::npos || trimmedAt == std::string::npos
                             ? 0
                             : lineAt(bodyOffset + trimmedAt);
        StringTokenizer pieces(trim(statement), "=");
        const int count = pieces.countTokens();
        std::string name = trim(pieces.nextToken());
        std::string value = trim(pieces.nextToken());
        // Messages are built only on failure: this loop runs once per statement of the script.
        auto where = [&] {
            return "Error while parsing demoscript!\n" + std::string("Block : '") + clipEcho(blockName) +
                   "'\n" + "Error: Parameter '" + clipEcho(name) + "' ";
        };
        // Catches a forgotten semicolon before the "=": in "x\ry = 2" the name is two words.
        if (StringTokenizer(name, " \n\t\r").countTokens() != 1)
            return fail(where() + "is not a single word.\n" +
                            "Probable cause: Semocolon forgotten or misplaced",
                        line);
        // Catches one forgotten after a value: "x = 1\ry = 2" splits at "=" into three pieces.
        if (count > 2)
            return fail(where() + "have too many tokens.\n" + "Value : '" + clipEcho(value) + "'\n" +
                            "Probable cause: Semocolon forgotten or misplaced",
                        line);
        if (count != 2)
            return fail(where() + "dont seem to have a value\n" +
                            "Probable cause: Semocolon misplaced or no assigned value ('" + clipEcho(name) +
                            " = ;')",
                        line);
        // Replaces the default, or an earlier value in the same block; the last one counts, along
        // with its line.
        group->set(name, value);
        lines[name] = line;
        if (blockName == "system" && (name == "start" || name == "stop"))
            warnOddTime(blockName, line, value);
        if (blockName == "sound" && name == "bpm" && !Tempo::problem(value).empty())
            warn(blockName, line,
                 Tempo::problem(value) + "; the show has no beat (the timeline picture's grid is in seconds, "
                                         "Shift+Left/Right in a rehearsal step 1 s)");
    }

    if (!isEffect) {
        // Filed at once, so that references in the blocks that follow can find it.
        getGroupSet(systemSetName)->insert(blockName, std::move(group));
        // Has to come after the insert, because loadDefinitions reads the folder back from the
        // system set.
        if (blockName == "paths" && useDefinitions)
            return loadDefinitions();
        return true;
    }

    const std::string block = "Error while parsing demoscript!\n" + std::string("Block : '") + objectName +
                              "' (Effect Definition)\n";
    // Having a definition is not enough: "screen" has one too, yet "x*screen" is refused here
    // unless that name is a listed class.
    if (std::find(templateNames.begin(), templateNames.end(), className) == templateNames.end())
        return fail(
            block + "Error : Effect template '" + className + "' do not exist!\n" +
                "Probable cause : Spelling error or your effect template is not added to the Showcore.\n",
            blockLine);
    ParameterGroupSet* effects = getGroupSet(effectSetName);
    // Refused instead of overwritten, since the timeline addresses instances by this name alone.
    if (effects->has(objectName))
        return fail(block + "Error : Redefinition of scriptobject '" + objectName + "'\n" +
                        "Probable cause : You have two or more effects with identical names\n" +
                        "Effect names must be unique!\n",
                    blockLine);
    // definition cannot be null here: with definitions in use, an effect without one has already
    // failed above.
    if (useDefinitions &&
        !checkEffectParameters(objectName, className, *group, *definition, lines, blockLine))
        return false;
    // Added after the check, which refuses names the definition does not list. TimelineParser
    // reads the class from here.
    group->set("class", className);
    effects->insert(objectName, std::move(group));
    // The empty key holds the block's own line. No parameter can clash with it, as a name must be
    // one word.
    lines[""] = blockLine;
    parameterLines[objectName] = std::move(lines);
    return true;
}

// Falls back from the parameter's line to the block's, and to 0 for an unknown instance.
int DemoScriptParser::parameterLine(const std::string& object, const std::string& parameter) const {
    const auto block = parameterLines.find(object);
    if (block == parameterLines.end())
        return 0;
    const auto given = block->second.find(parameter);
    if (given != block->second.end())
        return given->second;
    const auto own = block->second.find("");
    return own == block->second.end() ? 0 : own->second;
}

// Walks the whole group, so defaults are checked like given values: a default that refers to a
// block needs that block in the script.
bool DemoScriptParser::checkEffectParameters(const std::string& objectName, const std::string& className,
                                             ParameterGroup& group, const EffectDefinition& definition,
                                             const std::map<std::string, int>& lines, int blockLine) {
    for (int i = 0; i < group.size(); ++i) {
        const std::string name = group.keyAt(i);
        const std::string value = group.valueAt(i);
        const auto given = lines.find(name);
        // A default has no line of its own, so its errors point at the block.
        const int line = given == lines.end() ? blockLine : given->second;
        auto refuse = [this, line](const std::string& text) { return this->fail(text, line); };
        auto e = [&] {
            return "Error while parsing demoscript!\n" + std::string("Block : '") + objectName +
                   "' (Effect Definition)\n" + "Parameter :  '" + name + "'\n";
        };
        const ParameterGroup* description = definition.getParameter(name);
        if (!description)
            return refuse(e() + "Error :  Not defined as a valid parameter for " + className + "\n");
        auto ev = [&] { return e() + "Value :  '" + value + "'\n"; };
        const std::string type = description->get("type");
        if (type == "string") {
            const std::string options = description->get("values");
            // "<string>" allows free text. Anything else is a comma list of which one option must
            // match exactly: "add, blend" takes "blend" but not "Blend".
            if (options != "<string>") {
                bool listed = false;
                StringTokenizer list(options, ",");
                while (list.hasMoreTokens() && !listed)
                    listed = trim(list.nextToken()) == value;
                if (!listed)
                    return refuse(ev() + "Error :  value is not a valid option\n" +
                                  "Defined options are : " + options + "\n");
            }
            std::string resolved = resolveReference(value);
            // An empty value also comes back empty and is refused the same way.
            if (resolved.empty())
                return refuse(ev() + "Error : Reverse lookup failed\n");
            // Set only when it changes: a default that stays keeps its mark as a default.
            if (resolved != value)
                group.set(name, resolved);
        } else if (type == "float") {
            if (!isFloat(value))
                return refuse(ev() + "Error :  value is not a float as defined in " + className + ".def\n");
        } else if (type == "int") {
            if (!isInteger(value))
                return refuse(ev() + "Error :  value is not an int as defined in " + className + ".def\n");
        } else if (type == "bool") {
            if (!isBool(value))
                return refuse(ev() + "Error :  value is not a bool as defined in " + className + ".def\n");
        } else {
            // Here it is the definition that names an unknown type, not the script's value that is
            // wrong.
            const std::string text =
                ev() + "Param type : " + type + "\n" + "Error : Parameter type is not supported!";
            std::cerr << text << std::endl;
            return refuse(text);
        }
    }
    return true;
}

// templateNames must be complete by now: a class added later has no definition, and its instances
// fail in parseBlock.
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
    // These system blocks get defaults from files of their own, and a failure in one fails the
    // script. Other system blocks start empty unless a listed class shares their name.
    for (const char* name : {"system", "screen", "sound"})
        names.emplace_back(name);
    if (!definitions.load(folder, names))
        return fail(definitions.errorText);
    return true;
}
