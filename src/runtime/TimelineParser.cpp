/*
 * Cuts the timeline text at each ";" and turns the statements into events and checkpoints. In a
 * call such as name.method(arguments), a method that is an event template's keyword is cloned from
 * that template; another one must be a method of the class's definition and becomes a modify event
 * with checked arguments. Each call taken is also noted by instance, and once the text is read the
 * effect classes judge those calls together with their blocks. The script must have been parsed
 * before, since its group sets, definitions and line table are read here. The first failure ends
 * the parse and drops the timeline.
 */
#include "runtime/TimelineParser.h"

#include <algorithm>
#include <iostream>

#include "base/TextUtils.h"
#include "base/Timestamp.h"
#include "runtime/CurrentPools.h"
#include "runtime/DataEffectPool.h"
#include "runtime/Event.h"
#include "runtime/Timeline.h"
#include "script/DemoScriptParser.h"
#include "script/EffectDefinition.h"
#include "script/ParameterGroup.h"

// Both are kept as references to things owned elsewhere and must outlive the parser. events may be
// null: declarations still parse then, but no call does.
TimelineParser::TimelineParser(DemoScriptParser& script, DataEventPool* events)
    : script(script), events(events) {}

// Use one parser per run: calls is not emptied here, and its entries point into the events of the
// timeline being built.
std::unique_ptr<Timeline> TimelineParser::parse() {
    if (!script.ok)
        return nullptr;
    auto timeline = std::make_unique<Timeline>();
    const std::string& text = script.getTimelineText();
    StringTokenizer statements(text, ";");
    size_t cursor = 0;
    while (statements.hasMoreTokens()) {
        const std::string statement = trim(statements.nextToken());
        // Statements follow each other: the next is found from the end of the one before.
        const size_t at = text.find(statement, cursor);
        // Moves past this statement, so that a repeat of the same text is found at its own place.
        // In "a.stop(1);a.stop(1)" the first is at 0, cursor becomes 9 and the second is found at
        // 10, not at 0 again.
        if (at != std::string::npos)
            cursor = at + statement.size();
        line = at == std::string::npos ? 0 : script.timelineLineAt(at);
        if (!parseStatement(statement, *timeline))
            return nullptr;
    }
    // Waits for the last statement because a class sees all calls of an instance at once, and runs
    // while the timeline is alive because the noted arguments belong to its events.
    if (!checkInstances())
        return nullptr;
    return timeline;
}

// Must be called before the group is moved into its event. The move passes on ownership but leaves
// the group where it is, so the pointer kept here stays good as long as the event keeps its group.
void TimelineParser::noteCall(const std::string& object, const std::string& method, uint32_t time,
                              const ParameterGroup* arguments) {
    ScriptCall call;
    call.time = time;
    call.method = method;
    call.arguments = arguments;
    call.line = line;
    calls[object].push_back(std::move(call));
}

bool TimelineParser::checkInstances() {
    const DataEffectPool* templates = CurrentPools::effectTemplates;
    const ParameterGroupSet* effects = script.getGroupSet("effect_parameters");
    const ParameterGroupSet* resources = script.getGroupSet("system_parameters");
    // With no template pool or group set there is nobody to ask, which counts as passed.
    if (!templates || !effects || !resources)
        return true;
    for (int i = 0; i < effects->size(); ++i) {
        const std::string name = effects->keyAt(i);
        const ParameterGroup* block = effects->get(name);
        const std::string className = block->get("class");
        const Effect* effectTemplate = templates->find(className);
        if (!effectTemplate)
            continue;
        // For an instance the timeline never calls this makes an empty list, so its class still
        // checks the block.
        std::vector<ScriptCall>& own = calls[name];
        // The order the timeline fires them in: by time, the text's order within a time.
        std::stable_sort(own.begin(), own.end(),
                         [](const ScriptCall& a, const ScriptCall& b) { return a.time < b.time; });
        const ScriptProblem problem = effectTemplate->checkScript(name, *block, own, *resources);
        if (problem.text.empty())
            continue;
        // problem.call is an index into the sorted list. Outside it, as with -1, the line is that
        // of the named parameter, or of the block when the script does not give that parameter. It
        // goes into the member because fail reads it there.
        line = problem.call >= 0 && problem.call < static_cast<int>(own.size())
                   ? own[static_cast<size_t>(problem.call)].line
                   : script.parameterLine(name, problem.parameter);
        return fail(problem.text);
    }
    return true;
}

// Returns the false of script.fail, so a caller can fail and leave in one statement.
bool TimelineParser::fail(const std::string& text, const std::string& hint) {
    return script.fail(text, line, hint);
}

void TimelineParser::warnOddTime(const std::string& text) const {
    script.warnOddTime("timeline", line, text);
}

void TimelineParser::warnUnknownTarget(const std::string& call, const std::string& target) const {
    if (target == "screen")
        return;
    const ParameterGroupSet* system = script.getGroupSet("system_parameters");
    // Without a framebuffers block, every target other than "screen" gets the warning.
    const ParameterGroup* framebuffers = system ? system->get("framebuffers") : nullptr;
    if (framebuffers && framebuffers->contains(target))
        return;
    script.warn("timeline", line,
                "the render target '" + clipEcho(target) + "' of " + call +
                    " is no framebuffer of the framebuffers block, so it draws to the screen");
}

namespace {
// "name(<event>, <time>, ...)", the form a definition file gives a method.
std::string signatureText(const std::string& method, const ParameterGroup& signature) {
    std::string text = method + "(";
    // Signature entries are keyed by position from 0, padded to two places, whereas a call's
    // arguments are keyed p1, p2 and so on.
    for (int a = 0; a < signature.size(); ++a)
        text += (a > 0 ? ", " : "") + signature.get(padLeft(intToString(a), 2));
    return text + ")";
}
} // namespace

bool TimelineParser::parseDeclaration(const std::string& declaration, Timeline& timeline) {
    StringTokenizer words(declaration);
    // A declaration needs a keyword and a time, as in "Checkpoint 01:02:500"; words after the
    // second are not read.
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
    warnOddTime(timeText);
    // Checkpoints are keyed by whole milliseconds: 01:02:500 is 60000 + 2000 + 500 = 62500.
    const uint32_t at = static_cast<uint32_t>(stamp->totalMilliseconds);
    // The first checkpoint at a time wins. Without this test addCheckpoint would replace the stamp
    // already stored there.
    if (timeline.hasCheckpoint(at)) {
        std::cout << "duplicate checkpoint ignored : " << timeText << ")" << std::endl;
        return true;
    }
    timeline.addCheckpoint(at, std::move(stamp));
    return true;
}

bool TimelineParser::parseStatement(const std::string& statement, Timeline& timeline) {
    // An action-group prefix ("name < call") is accepted and dropped.
    StringTokenizer prefix(statement, "<");
    // "intro < glow.stop(00:10:000)" has two parts and loses "intro"; without a "<" the only part
    // is the statement itself.
    if (prefix.countTokens() == 2)
        prefix.skipToken();
    const std::string rest = prefix.nextToken();

    StringTokenizer pieces(rest, ".");
    // The dot tells a call from a declaration: "Checkpoint 01:02:500" has none and is one piece.
    if (pieces.countTokens() < 2)
        return parseDeclaration(pieces.nextToken(), timeline);

    const std::string object = trim(pieces.nextToken());
    const ParameterGroupSet* effects = script.getGroupSet("effect_parameters");
    const ParameterGroup* objectGroup = effects ? effects->get(object) : nullptr;
    if (!objectGroup)
        return fail("Error Pasing Timeline!\n" + std::string("Script object '") + object + "' not found\n" +
                    "Probable Cause : Spelling error?");
    const std::string className = objectGroup->get("class");

    // Decimal points in the arguments were split off with the object name; put them back.
    std::string callText = trim(pieces.nextToken());
    // "glow.fade(00:10:000, 0.5)" falls into "glow", "fade(00:10:000, 0" and "5)"; joining the
    // last two with a dot gives the call back whole.
    while (pieces.hasMoreTokens())
        callText += "." + pieces.nextToken();

    StringTokenizer callParts(callText, "(),");
    // A call needs at least one argument: "stop()" leaves only the method name and is refused
    // here.
    if (callParts.countTokens() < 2)
        return fail("Timeline : Error near ''" + object + "." + callText + "\n" +
                    "Possible reason : Missing parameter(s)");
    const std::string method = trim(callParts.nextToken());
    auto arguments = std::make_unique<ParameterGroup>();
    int count = 0;
    // Arguments are numbered from p1 in text order. count is kept apart, as the group gets further
    // entries later.
    while (callParts.hasMoreTokens())
        arguments->set("p" + intToString(++count), trim(callParts.nextToken()));

    const std::string missingTemplate = "Timeline : event template '";
    // Template keywords come first, so a definition's method named "start", "stop" or "modify" is
    // not reached while those templates exist.
    if (const Event* keywordTemplate = events ? events->getEventTemplate(method) : nullptr) {
        auto time = std::make_unique<Timestamp>(arguments->get("p1"));
        warnOddTime(arguments->get("p1"));
        // The third argument of start is the render target EventStartEffect looks up when it
        // fires. An unknown one only warns.
        if (method == "start" && arguments->contains("p3"))
            warnUnknownTarget("'" + object + ".start'", arguments->get("p3"));
        std::unique_ptr<Event> event = keywordTemplate->clone();
        if (!event)
            return fail(missingTemplate + method + "' cannot be cloned!");
        // The events' setParameters finds its instance by this entry, so it has to be in before
        // the group is handed over.
        arguments->set("object", object);
        // Read now, because time is moved into the event below.
        const uint32_t at = static_cast<uint32_t>(time->totalMilliseconds);
        noteCall(object, method, at, arguments.get());
        event->setParameters(std::move(arguments));
        event->setTime(std::move(time));
        timeline.addEvent(at, std::move(event));
        return true;
    }

    const EffectDefinition* definition = script.getDefinition(className);
    if (!definition || !definition->hasMethod(method))
        return fail("Timeline : method '" + method + "' don't exist!");
    const ParameterGroup* signature = definition->getMethod(method);
    // All methods from definitions share the one "modify" template; which method to call travels
    // in the arguments.
    const Event* modifyTemplate = events ? events->getEventTemplate("modify") : nullptr;
    std::unique_ptr<Event> event = modifyTemplate ? modifyTemplate->clone() : nullptr;
    if (!event)
        return fail(missingTemplate + "modify' not found!");
    // The time counts as an argument too: a signature of <event> and <float> needs two.
    if (count != signature->size())
        return fail("Error while parsing Timeline!\n" + std::string("object : ") + object + "\n" +
                        "method : " + method + "\n" + "Cause : Wrong number of arguments (" +
                        intToString(count) + ")\n",
                    signatureText(method, *signature));
    // Also gives the event its time, so it has to run before getTime is read below.
    if (!checkArguments(object, method, className, *signature, *arguments, *event))
        return false;
    // Here the target is the second argument, while for start it is the third.
    if (method == "setRenderTarget")
        warnUnknownTarget("'" + object + ".setRenderTarget'", arguments->get("p2"));

    arguments->set("object", object);
    arguments->set("method", method);
    // Definitions refuse methods without an <event> argument, so the time is always set here.
    const Timestamp* time = event->getTime();
    const uint32_t at = time ? static_cast<uint32_t>(time->totalMilliseconds) : 0;
    noteCall(object, method, at, arguments.get());
    event->setParameters(std::move(arguments));
    timeline.addEvent(at, std::move(event));
    return true;
}

// Tests each argument against the type word at its place in the signature. It also changes things
// on the way: the <event> argument becomes the event's time, and a <string> reference is replaced
// in arguments by the key it names.
bool TimelineParser::checkArguments(const std::string& object, const std::string& method,
                                    const std::string& className, const ParameterGroup& signature,
                                    ParameterGroup& arguments, Event& event) {
    for (int a = 0; a < signature.size(); ++a) {
        // The signature counts from 0 and the call from 1, so entry 0 describes p1.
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
                                className + ".def\n",
                            signatureText(method, signature));
            warnOddTime(argument);
            // A <time> argument is only checked and stays text in the group. With several <event>
            // arguments the last one sets the time.
            if (type == "<event>")
                event.setTime(std::move(stamp));
        } else if (type == "<integer>") {
            if (!isInteger(argument))
                return fail(head() + "Parameter is not an integer as defined in " + className + ".def\n",
                            signatureText(method, signature));
        } else if (type == "<bool>" || type == "<float>" || type == "<string>") {
            std::string text;
            if (type == "<bool>" && !isBool(argument))
                text = head() + "Parameter is not a boolean as defined in " + className + ".def\n";
            if (type == "<float>" && !isFloat(argument))
                text = head() + "Parameter is not a float as defined in " + className + ".def\n";
            if (type == "<string>") {
                // An empty result means the block or key named in brackets was not found.
                std::string resolved = script.resolveReference(argument);
                if (resolved.empty())
                    text = head() + "Reverse lookup failed";
                else
                    arguments.set(key, resolved);
            }
            if (!text.empty()) {
                std::cerr << text << std::endl;
                return fail(text, signatureText(method, signature));
            }
        }
    }
    return true;
}
