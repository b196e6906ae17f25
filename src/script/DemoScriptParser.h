#pragma once
// Reads a demo script: header, blocks of name = value statements, effect blocks checked against
// their definition files; keeps the timeline block's text for the timeline parser.
#include <map>
#include <memory>
#include <string>

#include <vector>

#include "script/DefinitionLoader.h"
#include "script/EffectDefinition.h"
#include "script/ParameterGroup.h"

class DemoScriptParser {
public:
    struct FromText {};

    // Reads the script file; when it cannot be read, ok is false and errorText says so.
    explicit DemoScriptParser(const std::string& fileName);
    // Takes the script text itself (tests, fuzzing); everything after reading is the same.
    DemoScriptParser(FromText, const std::string& text);
    static std::unique_ptr<DemoScriptParser> fromText(const std::string& text);
    ~DemoScriptParser();
    DemoScriptParser(const DemoScriptParser&) = delete;
    DemoScriptParser& operator=(const DemoScriptParser&) = delete;

    // Fills "system_parameters" and "effect_parameters"; does nothing when ok is already false.
    void parse();
    // "system_parameters" or "effect_parameters"; null for other names or before parse.
    ParameterGroupSet* getGroupSet(const std::string& name) const;
    // Hands a set over to the caller. The parser still reads it (the timeline parser needs
    // "effect_parameters"), so the caller keeps it alive as long as it uses the parser.
    std::unique_ptr<ParameterGroupSet> takeGroupSet(const std::string& name);

    // The definition loaded for a class or system block name, or null.
    const EffectDefinition* getDefinition(const std::string& name) const;
    // Serves a definition file from memory instead of the disk, under the path the
    // loader would open (definition folder + name + ".def").
    void addDefinitionText(const std::string& path, const std::string& text);

    const std::string& getTimelineText() const { return timelineText; }
    const std::string& getScriptText() const { return scriptText; }
    const std::string& getFileName() const { return scriptFileName; }

    // Non-empty lines without "//" comments and outer blanks, joined by carriage returns. With
    // sourceLines, the line number in `text` of each kept line is appended to it.
    static std::string cleanScript(const std::string& text, std::vector<int>* sourceLines = nullptr);
    // The line of the script file that holds this position of getScriptText(); 0 when unknown.
    int lineAt(size_t offset) const;
    // The script line of a position in getTimelineText(); 0 when unknown.
    int timelineLineAt(size_t offset) const;
    // "file, block 'name', line n" (without the line when it is 0), for warnings and errors.
    std::string place(const std::string& block, int line) const;
    // Prints a warning on the log that names the file, the block and the line.
    void warn(const std::string& block, int line, const std::string& text) const;
    // Warns when a valid time has a part beyond its clock range ("00:10:5000" reads as 15 s).
    void warnOddTime(const std::string& block, int line, const std::string& text) const;
    // The line of an effect block's parameter: of its statement, or of the block's name when the
    // value is its definition's default; 0 when unknown.
    int parameterLine(const std::string& object, const std::string& parameter) const;
    // "block[key]" becomes "key" when that block declares key, else ""; other text is unchanged.
    std::string resolveReference(const std::string& value) const;

    // Fails the parse with this text (the timeline parser reports its errors here too); `line` is
    // the script line at fault (0 when unknown), `hint` the expected form, if there is one.
    bool fail(const std::string& text, int line = 0, const std::string& hint = std::string());

    // The effect classes a script may name (the template pool's names, in its order).
    std::vector<std::string> templateNames;
    bool useDefinitions = false;
    std::string errorText = "Unknown error";
    int errorLine = 0;     // the script line of the failure, 0 when unknown
    std::string errorHint; // the expected form, e.g. a method's signature
    bool ok = true;

private:
    // `bodyOffset`: where the body starts in scriptText; `line`: the line of the block's name.
    bool parseBlock(const std::string& blockName, const std::string& body, size_t bodyOffset, int line);
    // `lines`: the line of each parameter the block sets; defaults fail at `blockLine`.
    bool checkEffectParameters(const std::string& objectName, const std::string& className,
                               ParameterGroup& group, const EffectDefinition& definition,
                               const std::map<std::string, int>& lines, int blockLine);
    bool loadDefinitions();
    void indexLines();

    std::string scriptFileName;
    std::string timelineText;
    std::string scriptText;
    std::vector<int> sourceLines;   // the file's line of each line of scriptText
    std::vector<size_t> lineStarts; // where each line of scriptText starts
    size_t timelineOffset = std::string::npos;
    // The line of each parameter an effect block sets, by instance; "" holds the block's own line.
    std::map<std::string, std::map<std::string, int>> parameterLines;
    // The sets by name; owned here until takeGroupSet hands one over.
    std::map<std::string, ParameterGroupSet*> groupSets;
    std::map<std::string, std::unique_ptr<ParameterGroupSet>> ownedSets;
    DefinitionLoader definitions;
};
