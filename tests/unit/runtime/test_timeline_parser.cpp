/*
 * Parses timeline blocks of scripts and checks the events, checkpoints and error texts that come
 * out. timelineOf wraps a body in a script with one effect instance, parses the script first and
 * the timeline second, and runs init so that the firing order can be read. describeEvents then
 * turns the events into text lines that a test can compare as a whole. A mistake in the body gives
 * a null timeline and leaves its message in the parser.
 */
#include <gtest/gtest.h>

#include <string>
#include <typeinfo>
#include <vector>

#include "support/ScriptTestSupport.h"

namespace {

// Adds one effect instance, "logo", to the parser fixture, so that calls such as logo.start(...)
// have an object to act on.
class TimelineParserTest : public ScriptParserTest {
protected:
    void SetUp() override {
        // instancePool comes from the base class, so its setup runs before the pool is used.
        ScriptParserTest::SetUp();
        auto logo = std::make_unique<PlainEffect>();
        // The pool owns the effect; the plain pointer lets tests check that an event was bound to
        // this very instance.
        logoInstance = logo.get();
        instancePool->addEffect("logo", std::move(logo));
    }

    // Parses a script with one TestEffect instance "logo" and the given timeline body.
    Timeline* timelineOf(const std::string& body) {
        // The graphics entry is what graphics[logo] refers to in the method tests. The body's last
        // statement needs no semicolon, as the closing brace ends it.
        parse("{VRLDS1}\n" + parserPaths() +
              "graphics { logo = logo.png; }\nlogo*TestEffect { alpha = 0.5; }\n" + "timeline {\n" + body +
              "\n}\n");
        // A fatal assertion is only possible in a function returning void, so this one lets the
        // run go on. The script part has to be valid here, so that an error found later comes from
        // the timeline body.
        EXPECT_TRUE(parser->ok) << parser->errorText;
        CoutCapture capture;
        // The fixture keeps the timeline; the caller gets a plain pointer that the next call of
        // this helper makes invalid.
        timeline = parseTimeline();
        log = capture.text();
        if (timeline)
            timeline->init();
        return timeline.get();
    }

    // Gives one line per event in firing order: kind@milliseconds, then the parameters in key
    // order, so "method" stands before "object" and "object" before "p1". The timeline must exist
    // and init must have run, as it has after a successful timelineOf.
    std::vector<std::string> describeEvents() const {
        std::vector<std::string> lines;
        for (Event* event : timeline->firingOrder()) {
            std::string kind = dynamic_cast<EventStartEffect*>(event)    ? "start"
                               : dynamic_cast<EventStopEffect*>(event)   ? "stop"
                               : dynamic_cast<EventModifyEffect*>(event) ? "modify"
                                                                         : "other";
            std::string line = kind + "@" + std::to_string(event->getTime()->totalMilliseconds);
            const ParameterGroup* group = event->getParameters();
            for (int i = 0; i < group->size(); ++i)
                line += " " + group->keyAt(i) + "=" + group->valueAt(i);
            lines.push_back(line);
        }
        return lines;
    }

    Effect* logoInstance = nullptr;
};

TEST_F(TimelineParserTest, EmptyTimeline) {
    // An empty body is valid: it gives a timeline with nothing in it, not a null pointer.
    ASSERT_NE(timelineOf(""), nullptr);
    EXPECT_EQ(timeline->eventCount(), 0u);
    EXPECT_EQ(timeline->checkpointCount(), 0u);
}

TEST_F(TimelineParserTest, CheckpointsAreKeptOncePerTime) {
    // The second statement repeats 90000 and is dropped with one log line, its extra word doing no
    // harm. The Marker line leaves no entry, no log line and no error.
    ASSERT_NE(timelineOf("Checkpoint 01:30:000;\nCheckpoint 01:30:000 again;\nMarker 01:30:000;\n"
                         "Checkpoint   00:10:000"),
              nullptr);
    EXPECT_TRUE(timeline->hasCheckpoint(90000));
    EXPECT_TRUE(timeline->hasCheckpoint(10000));
    EXPECT_EQ(timeline->checkpointCount(), 2u);
    EXPECT_EQ(timeline->eventCount(), 0u);
    EXPECT_EQ(log, "duplicate checkpoint ignored : 01:30:000)\n");
}

TEST_F(TimelineParserTest, KeywordCallsCloneTheirTemplates) {
    // The blanks around arguments are removed, and so is the "fade <" in front of a call. The last
    // call has a time that is not mm:ss:mmm: start accepts it and the event lands at 0.
    ASSERT_NE(
        timelineOf("logo.start( 00:05:000 , 7 , target );\nfade < logo.stop(00:09:000);\nlogo.start(5s)"),
        nullptr);
    EXPECT_EQ(describeEvents(),
              (std::vector<std::string>{"start@0 object=logo p1=5s",
                                        "start@5000 object=logo p1=00:05:000 p2=7 p3=target",
                                        "stop@9000 object=logo p1=00:09:000"}));
    // Index 1 is the call at 5000, since the one timed "5s" sorts first at 0. Its second argument,
    // p2=7, becomes the layer.
    auto* start = dynamic_cast<EventStartEffect*>(timeline->firingOrder()[1]);
    ASSERT_NE(start, nullptr);
    EXPECT_EQ(start->effect, logoInstance);
    EXPECT_EQ(start->layer, 7);
}

TEST_F(TimelineParserTest, MethodCallsAreCheckedAndTimedByTheirEventArgument) {
    ASSERT_NE(timelineOf("logo.move(00:10:000, 0.5, -1.25);\n"
                         "logo.wait(00:02:000, 01:00:000);\n"
                         "logo.setCount(00:03:000, -4);\n"
                         "logo.show(00:04:000, false);\n"
                         "logo.usePicture(00:05:000, graphics[logo]);\n"
                         "logo.tag(00:06:000, any text here)"),
              nullptr);
    // The calls come out sorted by time, so move, written first, is last. For wait only the first
    // timestamp sets the time; 01:00:000 remains a plain value. The reference graphics[logo] is
    // stored as the bare key "logo", and the text argument keeps its inner blanks.
    EXPECT_EQ(describeEvents(), (std::vector<std::string>{
                                    "modify@2000 method=wait object=logo p1=00:02:000 p2=01:00:000",
                                    "modify@3000 method=setCount object=logo p1=00:03:000 p2=-4",
                                    "modify@4000 method=show object=logo p1=00:04:000 p2=false",
                                    "modify@5000 method=usePicture object=logo p1=00:05:000 p2=logo",
                                    "modify@6000 method=tag object=logo p1=00:06:000 p2=any text here",
                                    "modify@10000 method=move object=logo p1=00:10:000 p2=0.5 p3=-1.25"}));
    auto* move = dynamic_cast<EventModifyEffect*>(timeline->firingOrder().back());
    ASSERT_NE(move, nullptr);
    EXPECT_EQ(move->methodName, "move");
    EXPECT_EQ(move->effect, logoInstance);
}

TEST_F(TimelineParserTest, EventsAtOneTimeKeepScriptOrder) {
    // The start at 1000 is written last but must come first, while the three calls at 5000 keep
    // their script order.
    ASSERT_NE(timelineOf("logo.start(00:05:000); logo.move(00:05:000, 0.5, 0.5); logo.stop(00:05:000); "
                         "logo.start(00:01:000)"),
              nullptr);
    std::vector<std::string> kinds;
    for (const std::string& line : describeEvents())
        kinds.push_back(line.substr(0, line.find(' ')));
    EXPECT_EQ(kinds, (std::vector<std::string>{"start@1000", "start@5000", "modify@5000", "stop@5000"}));
}

// Builds the message for a single bad argument. The position counts from 0 with the event time as
// argument 0, so the "1" in move(00:10:000, 1, 2) is reported as (1).
std::string argumentError(const std::string& method, const std::string& argument, int position,
                          const std::string& cause) {
    return "Error while parsing Timeline!\nobject : logo\nmethod : " + method + "\nparameter : " + argument +
           "\n (" + std::to_string(position) + ")\n" + cause;
}

// One faulty statement with its exact message. The label becomes part of the test's name, so it
// must be unique and free of blanks and punctuation.
struct TimelineErrorCase {
    std::string label;
    std::string body;
    std::string expected;
    // Some errors also go to the standard error stream; for the others the test demands that
    // nothing is written there.
    bool alsoStandardError;
};

// TimelineParserTest already derives from ::testing::Test, so only the parameter interface is
// added; TestWithParam would bring in a second Test base.
class TimelineErrors : public TimelineParserTest, public ::testing::WithParamInterface<TimelineErrorCase> {};

TEST_P(TimelineErrors, StopWithTheExactMessage) {
    const TimelineErrorCase& c = GetParam();
    ::testing::internal::CaptureStderr();
    // The bad statement stands between two good ones, so the test also shows that no partly filled
    // timeline is returned.
    Timeline* result = timelineOf("logo.start(00:00:500);\n" + c.body + ";\nlogo.stop(00:09:000)");
    std::string errors = ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(result, nullptr);
    EXPECT_FALSE(parser->ok);
    EXPECT_EQ(parser->errorText, c.expected);
    // The stream gets the same text as errorText plus one line end.
    EXPECT_EQ(errors, c.alsoStandardError ? c.expected + "\n" : "");
}

// Used for a malformed event time as well as for a malformed time given as an ordinary argument.
const std::string typeCause = "Parameter is not a valid (mm:ss:mmm) timestamp as defined in TestEffect.def\n";

// The rows follow a statement through the checks: its form, the object, the parentheses, the
// method, the number of arguments and then their types. The argument count includes the event
// time, so move(00:10:000, 0.5) has 2, and text after the closing parenthesis counts too, which
// makes 4 of "0.5, 0.5) extra". A float must be written with its point: "1" is refused, and as the
// first bad argument it is the one reported.
INSTANTIATE_TEST_SUITE_P(
    Table, TimelineErrors,
    ::testing::Values(
        TimelineErrorCase{
            "CheckpointAlone", "Checkpoint",
            "Error Pasing Timeline!\nDeclaration 'Checkpoint' invalid\nProbable Cause : Spelling error?",
            false},
        TimelineErrorCase{
            "DeclarationKeepsItsBlanks", "fade < Checkpoint",
            "Error Pasing Timeline!\nDeclaration ' Checkpoint' invalid\nProbable Cause : Spelling "
            "error?",
            false},
        TimelineErrorCase{"LoneGroupMark", "<",
                          "Error Pasing Timeline!\nDeclaration '' invalid\nProbable Cause : Spelling error?",
                          false},
        TimelineErrorCase{
            "BadCheckpointTime", "Checkpoint 1:30",
            "Error while parsing Timeline!\nobject : Checkpoint\nparameter : 1:30\nParameter is not a "
            "valid (mm:ss:mmm)\n",
            false},
        TimelineErrorCase{
            "UnknownObject", "ghost.start(00:01:000)",
            "Error Pasing Timeline!\nScript object 'ghost' not found\nProbable Cause : Spelling error?",
            false},
        TimelineErrorCase{"StopWithoutParentheses", "logo.stop",
                          "Timeline : Error near ''logo.stop\nPossible reason : Missing parameter(s)", false},
        TimelineErrorCase{"StopWithoutArguments", "logo.stop()",
                          "Timeline : Error near ''logo.stop()\nPossible reason : Missing parameter(s)",
                          false},
        TimelineErrorCase{"UndeclaredMethod", "logo.jump(00:01:000)", "Timeline : method 'jump' don't exist!",
                          false},
        TimelineErrorCase{
            "TooFewArguments", "logo.move(00:10:000, 0.5)",
            "Error while parsing Timeline!\nobject : logo\nmethod : move\nCause : Wrong number of "
            "arguments (2)\n",
            false},
        TimelineErrorCase{
            "TextAfterTheCallCounts", "logo.move(00:10:000, 0.5, 0.5) extra",
            "Error while parsing Timeline!\nobject : logo\nmethod : move\nCause : Wrong number of "
            "arguments (4)\n",
            false},
        TimelineErrorCase{
            "IntegersWhereFloats", "logo.move(00:10:000, 1, 2)",
            argumentError("move", "1", 1, "Parameter is not a float as defined in TestEffect.def\n"), true},
        TimelineErrorCase{"BadEventTime", "logo.move(10s, 0.5, 0.5)",
                          argumentError("move", "10s", 0, typeCause), false},
        TimelineErrorCase{"BadTimeArgument", "logo.wait(00:01:000, soon)",
                          argumentError("wait", "soon", 1, typeCause), false},
        TimelineErrorCase{
            "FloatWhereInteger", "logo.setCount(00:01:000, 2.5)",
            argumentError("setCount", "2.5", 1, "Parameter is not an integer as defined in TestEffect.def\n"),
            false},
        TimelineErrorCase{
            "WordWhereBool", "logo.show(00:01:000, yes)",
            argumentError("show", "yes", 1, "Parameter is not a boolean as defined in TestEffect.def\n"),
            true},
        TimelineErrorCase{"UnresolvedReference", "logo.usePicture(00:01:000, graphics[nothing])",
                          argumentError("usePicture", "graphics[nothing]", 1, "Reverse lookup failed"),
                          true}),
    [](const ::testing::TestParamInfo<TimelineErrorCase>& info) { return info.param.label; });

TEST_F(TimelineParserTest, NothingHappensAfterAFailedParse) {
    parse("{VRLDS1}\nscreen { broken; }\ntimeline { logo.start(00:01:000); }", false);
    ASSERT_FALSE(parser->ok);
    // Kept to show that the later call returns null without replacing the first error.
    std::string error = parser->errorText;
    EXPECT_EQ(parseTimeline(), nullptr);
    EXPECT_EQ(parser->errorText, error);
}

TEST_F(TimelineParserTest, WithoutEventTemplatesCallsAreRefusedNotCrashed) {
    parse("{VRLDS1}\n" + parserPaths() +
          "logo*TestEffect { alpha = 0.5; }\ntimeline { logo.start(00:01:000); }");
    ASSERT_TRUE(parser->ok) << parser->errorText;
    CoutCapture quiet; // disposal lines of the replaced pool and the dropped timeline
    auto empty = std::make_unique<DataEventPool>();
    // eventPool is a plain pointer to a pool that the registry owns. Adding the new pool destroys
    // the old one, so the pointer is moved over first.
    eventPool = empty.get();
    registry->addPool("eventPool", std::move(empty));
    EXPECT_EQ(parseTimeline(), nullptr);
    // With no template named "start" the call is treated as an effect method, and the effect's
    // definition declares none of that name.
    EXPECT_EQ(parser->errorText, "Timeline : method 'start' don't exist!");
}

TEST_F(TimelineParserTest, TimelineStillWorksAfterTheSetsWereHandedOver) {
    parse("{VRLDS1}\n" + parserPaths() +
          "logo*TestEffect { alpha = 0.5; }\ntimeline { logo.start(00:01:000); }");
    ASSERT_TRUE(parser->ok) << parser->errorText;
    // From here on the test owns both sets and the parser does not. The timeline has to resolve
    // "logo" and its call all the same.
    auto system = parser->takeGroupSet("system_parameters");
    auto effects = parser->takeGroupSet("effect_parameters");
    timeline = parseTimeline();
    ASSERT_NE(timeline, nullptr) << parser->errorText;
    EXPECT_EQ(timeline->eventCount(), 1u);
}

} // namespace
