#pragma once
// Turns the timeline block of a parsed demo script into a Timeline: checkpoints, and events cloned
// from the event templates with their arguments checked against the definitions.
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "runtime/Effect.h"

class DemoScriptParser;
class DataEventPool;
class Event;
class ParameterGroup;
class Timeline;

class TimelineParser {
public:
    // Reads the script's timeline text, instances and definitions; failures go to the script's
    // ok and errorText, as the rest of the script's errors do.
    TimelineParser(DemoScriptParser& script, DataEventPool* events);

    // A new timeline; null after a failure or when the script had already failed.
    std::unique_ptr<Timeline> parse();

private:
    bool parseStatement(const std::string& statement, Timeline& timeline);
    // Notes a call the timeline took, for checkInstances.
    void noteCall(const std::string& object, const std::string& method, uint32_t time,
                  const ParameterGroup* arguments);
    // Each effect class's own check of its instances' blocks and calls (when the template pool
    // is there); fails the script at the first problem.
    bool checkInstances();
    bool parseDeclaration(const std::string& declaration, Timeline& timeline);
    bool checkArguments(const std::string& object, const std::string& method, const std::string& className,
                        const ParameterGroup& signature, ParameterGroup& arguments, Event& event);
    // Fails the script at the statement's line.
    bool fail(const std::string& text, const std::string& hint = std::string());
    // Warnings at the statement's line: a time with a part beyond its clock range, a render target
    // that is neither the screen nor a framebuffer of the script.
    void warnOddTime(const std::string& text) const;
    void warnUnknownTarget(const std::string& call, const std::string& target) const;

    DemoScriptParser& script;
    DataEventPool* events;
    int line = 0; // the script line of the statement being parsed
    // The calls taken so far, by instance, in text order.
    std::map<std::string, std::vector<ScriptCall>> calls;
};
