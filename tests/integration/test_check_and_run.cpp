// The real showcore on scratch demo folders: --check verdicts, the command line, and whole runs.
#include <gtest/gtest.h>

#include "support/ParamNames.h"

#include "ShowcoreRun.h"
#include "runtime/DemoState.h"

namespace {

// Runs the program on small scripts and compares its exit code and printed text with what is
// expected. This script is the valid baseline: a fade from 0 to 200 ms inside a show that stops at
// 300 ms. The failing scripts below are copies of it with one passage changed, so each error has a
// single cause. A change to the wording here must be carried over to the search texts of those
// copies, and a change to the times to the full run's expected report.
const char* kGoodScript = R"({VRLDS1}
paths {
    definition = @DEFS@;
}
system {
    stop = 00:00:300;
}
fade*FadeEffect {
    label = test;
}
timeline {
    Checkpoint 00:00:100;
    fade.start(00:00:000, 10);
    fade.fade(00:00:000, 00:00:200, 0.0, 0.0, 0.0, 0.0, 1.0, 0.0, 0.0, 1.0);
}
)";

// One row of the verdict table. The two text fields are plain pointers that own nothing, so
// whatever they point at must live until the tests have run.
struct CheckCase {
    // Becomes the test's name, so it has to be unique in the table and hold only letters, digits
    // and underscores.
    const char* name;
    const char* script; // null: use the good script
    // Extra arguments, placed after the script name and --check.
    std::vector<std::string> args;
    int exitCode;
    // Matched as a substring, so a row pins down only the part of the log it cares about, line
    // breaks included.
    const char* expected; // text that must be in the output
};

// Swaps only the first occurrence and works on its own copy, so the baseline stays intact. When
// the search text is absent the script comes back unchanged; a row that expects exit code 1 then
// fails, because the unmodified script passes the check.
std::string replaced(std::string text, const std::string& from, const std::string& to) {
    size_t at = text.find(from);
    if (at != std::string::npos)
        text.replace(at, from.size(), to);
    return text;
}

class CheckTest : public ::testing::TestWithParam<CheckCase> {};

// Writes the row's script under a fixed name, runs the check on it and looks at exit code and text
// separately, so that a failure shows whether the verdict or only the message is off.
TEST_P(CheckTest, VerdictAndText) {
    const CheckCase& c = GetParam();
    DemoFolder folder;
    folder.writeScript("demo.txt", c.script ? c.script : kGoodScript);
    std::vector<std::string> args = {"demo.txt", "--check"};
    args.insert(args.end(), c.args.begin(), c.args.end());
    RunResult run = folder.run(args);
    EXPECT_EQ(run.exitCode, c.exitCode) << run.out;
    EXPECT_NE(run.out.find(c.expected), std::string::npos) << "missing: " << c.expected << "\n---\n"
                                                           << run.out;
}

// The message quotes the header exactly as the script has it, with the spaces inside the braces.
const std::string kHeaderError =
    "Error while parsing demoscript!\nInvalid Script Header\nHeader : '{ VRLDS1 }'\n";

// Two added spaces are enough to make the header invalid: it has to match to the character. These
// strings sit at namespace scope because the table below keeps their c_str() pointers; temporaries
// would leave those dangling.
const std::string kBadHeader = replaced(kGoodScript, "{VRLDS1}", "{ VRLDS1 }");
// Renames the object in the start call only. The fade call after it still names a declared object,
// so 'ghost' is the one unknown name.
const std::string kUnknownObject = replaced(kGoodScript, "fade.start(", "ghost.start(");
// Writes the end colour's red as 1 instead of 1.0. Counted from zero, the two times are arguments
// 0 and 1 and the start colour is 2 to 5, so the changed value is number 6, the (6) in the
// expected message.
const std::string kBadFloat = replaced(kGoodScript, "1.0, 0.0, 0.0, 1.0", "1, 0.0, 0.0, 1.0");
// Adds a block that names a picture the scratch folder does not have. The script itself reads
// well, so the failure comes from loading and not from parsing.
const std::string kMissingPicture =
    replaced(kGoodScript, "system {", "graphics {\n    logo = nothere.png;\n}\nsystem {");
// The second block spaces out the asterisk while the first does not. Both must come down to the
// name 'fade' for the duplicate to be noticed.
const std::string kRedefined =
    replaced(kGoodScript, "timeline {", "fade * FadeEffect {\n    label = again;\n}\ntimeline {");
// Without its semicolon the label's value runs on into the next line and takes in 'other', which
// gives two tokens where one is allowed. The expected text has a carriage return between them, not
// a newline.
const std::string kNoSemicolon = replaced(kGoodScript, "label = test;", "label = test\n    other = 1;");
// Replaces the declared parameter with one the effect's definition does not list.
const std::string kUnknownParameter = replaced(kGoodScript, "label = test;", "colour = red;");

// The first two rows are the passing side: the full baseline, and a script of nothing but the
// header, which shows that every block is optional. Both must get as far as the end of the
// timeline, the last parsing step logged.
INSTANTIATE_TEST_SUITE_P(
    Check, CheckTest,
    ::testing::Values(
        CheckCase{"clean", nullptr, {}, 0, "[Parsing timeline - DONE]"},
        CheckCase{"header_only", "{VRLDS1}\n", {}, 0, "[Parsing timeline - DONE]"},
        CheckCase{"bad_header", kBadHeader.c_str(), {}, 1, kHeaderError.c_str()},
        CheckCase{
            "unknown_object",
            kUnknownObject.c_str(),
            {},
            1,
            "Error Pasing Timeline!\nScript object 'ghost' not found\nProbable Cause : Spelling error?"},
        CheckCase{"float_argument",
                  kBadFloat.c_str(),
                  {},
                  1,
                  "Error while parsing Timeline!\nobject : fade\nmethod : fade\nparameter : 1\n (6)\n"
                  "Parameter is not a float as defined in FadeEffect.def\n"},
        CheckCase{"missing_picture",
                  kMissingPicture.c_str(),
                  {},
                  1,
                  "ResourceLoader:\nMessage :\nFailed to load texture!\nFile : 'nothere.png'\n"},
        CheckCase{"redefinition", kRedefined.c_str(), {}, 1, "Error : Redefinition of scriptobject 'fade'\n"},
        CheckCase{"missing_semicolon",
                  kNoSemicolon.c_str(),
                  {},
                  1,
                  "Block : 'fade*FadeEffect'\nError: Parameter 'label' have too many tokens.\n"
                  "Value : 'test\rother'\nProbable cause: Semocolon forgotten or misplaced"},
        CheckCase{"undeclared_parameter",
                  kUnknownParameter.c_str(),
                  {},
                  1,
                  "Parameter :  'colour'\nError :  Not defined as a valid parameter for FadeEffect\n"}),
    [](const ::testing::TestParamInfo<CheckCase>& info) { return std::string(info.param.name); });

// No script is written, so the file is missing for certain. The program must still go through its
// shutdown and resource report instead of stopping at the error.
TEST(CheckRun, MissingScriptNamesThePath) {
    DemoFolder folder;
    RunResult run = folder.run({"nosuch.txt", "--check"});
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_NE(run.out.find("DemoScriptParser : 'resources/scripts/nosuch.txt' not found!"), std::string::npos)
        << run.out;
    EXPECT_TRUE(appearsInOrder(run.out, {"[Shutting Down]", "# Resources", "[Application End]"})) << run.out;
}

// The error text may stand once in the log and again in the closing summary. The place where the
// summary begins divides the output in two, and each find is compared with it.
TEST(CheckRun, TimelineErrorIsReportedOnceOutsideTheLoaderReport) {
    DemoFolder folder;
    folder.writeScript("demo.txt", kUnknownObject);
    RunResult run = folder.run({"demo.txt", "--check"});
    EXPECT_EQ(run.exitCode, 1);
    const std::string text = "Script object 'ghost' not found";
    // Once in the log; the summary on standard error after it says it once more, with its line.
    const size_t end = run.out.find("[Application End]\nshowcore: the check failed: ");
    // An assertion, since the comparisons below mean nothing without this position.
    ASSERT_NE(end, std::string::npos) << run.out;
    size_t first = run.out.find(text);
    // Also fails when the text is missing altogether, because npos is the largest size_t value.
    ASSERT_LT(first, end) << run.out;
    // Starting one character further on gives the next occurrence. If that came before the
    // summary, the log would hold the error twice.
    EXPECT_GT(run.out.find(text, first + 1), end) << run.out;
    // A bad object name is a script error, so it must not be wrapped in the report used for files
    // that fail to load.
    EXPECT_EQ(run.out.find("ResourceLoader:\n"), std::string::npos) << run.out;
}

// A row for the argument handling alone. Arguments that cannot be understood give exit code 2,
// which keeps them apart from the 1 of a failed check or start-up.
struct CommandLineCase {
    std::vector<std::string> args;
    int exitCode;
    const char* expected;
};

class CommandLineTest : public ::testing::TestWithParam<CommandLineCase> {};

// The folder gets no script, so the rows must be settled from the arguments before one is needed.
TEST_P(CommandLineTest, ExitCodeAndText) {
    DemoFolder folder;
    RunResult run = folder.run(GetParam().args);
    EXPECT_EQ(run.exitCode, GetParam().exitCode) << run.out;
    EXPECT_NE(run.out.find(GetParam().expected), std::string::npos) << run.out;
}

INSTANTIATE_TEST_SUITE_P(
    Options, CommandLineTest,
    ::testing::Values(CommandLineCase{{"--help"}, 0, "Usage: showcore [SCRIPT] [OPTIONS]"},
                      CommandLineCase{{"--version"}, 0, "showcore "},
                      CommandLineCase{{"--frobnicate"}, 2, "unknown option '--frobnicate'"},
                      CommandLineCase{{"--window=wide"}, 2, "cannot read the screen size 'wide'"},
                      CommandLineCase{{"--start=1:2"}, 2, "cannot read the time '1:2' of --start"},
                      CommandLineCase{{"--fps=0", "--capture=x"}, 2, "cannot read the frame rate '0'"},
                      CommandLineCase{{"a.txt", "b.txt"}, 2, "more than one script given"}),
    [](const auto& info) {
        // Joins the arguments without a separator, so the --fps row becomes "--fps=0--capture=x".
        // gtest does not accept dashes or equals signs in a test name, so the label goes through
        // caseName together with the row's index.
        std::string label;
        for (const std::string& arg : info.param.args)
            label += arg;
        return caseName(info.index, label);
    });

// A whole run in a window: the phases, the report and the tear-down in their order.
TEST(FullRun, LogsPhasesReportAndDisposalInOrder) {
    DemoFolder folder;
    folder.writeScript("demo.txt", kGoodScript);
    RunResult run = folder.run({"demo.txt", "--window=320x180", "--capture=frames", "--fps=10"});
    ASSERT_EQ(run.exitCode, 0) << run.out;
    // At 10 frames a second the frames fall at 0, 100 and 200 ms, and the stop at 300 ms gets
    // none: hence 3 frames and a duration of 200. In the tear-down the effectPool heading is
    // expected twice, first for the script's object 'fade' and then for the class FadeEffect, so
    // objects go before the class they were made from.
    EXPECT_TRUE(appearsInOrder(run.out,
                               {"Run demo\n",
                                "[Creating DataPools]\n",
                                "[Creating Pool objects]\n",
                                "[Adding effect templates]\n",
                                "[Adding event templates]\n",
                                "[Creating DemoScriptParser]\n",
                                "[Parsing defaults]\n",
                                "[Parsing demoscript]\n",
                                "[Parsing .def files]\n",
                                "[Supported OpenGL Extensions]\n",
                                "--- Implementation Independent API Values ---\n",
                                "GL_MAX_TEXTURE_SIZE ..................... ",
                                "GL_MAX_FRAGMENT_LIGHTS_EXT .............. 0\n",
                                "[Loading Shaders]\n",
                                "No shaders to load\n",
                                "[Create effect objects]\n",
                                "Creating instance of FadeEffect\n",
                                "[Parsing timeline]\n",
                                "[Parsing timeline - DONE]\n",
                                "[Timeline init]\n",
                                "[Getting Startpos]\n",
                                "startpos = (0000000000)-[00:00:000]\n",
                                "[Demo Init]\n",
                                "Duration : (0000000200)-[00:00:200]\n",
                                "FPS = ",
                                "\nFrame times : 3 frames, median ",
                                "[Shutting Down]\n",
                                "################################################################\n"
                                "# Resources                                                    #\n"
                                "################################################################\n"
                                "--------------------- System parameters ------------------------\n",
                                "system {\n    start = 00:00:000;\n    stop = 00:00:300;\n}\n",
                                "--------------------- DataPools --------------------------------\n",
                                "AnimationPool {\n",
                                "EffectPool {\n    fade = Effect\n}\n",
                                "EventPool {\n    modify = EventModifyEffect {  }\n",
                                "No Data\n################################################################\n",
                                "[Deleting Pools]\n",
                                "delete VRLShowcore::parameters\n",
                                "delete VRLShowcore::effects\n",
                                "delete VRLShowcore::data\n",
                                "[Dispose animationPool]\n",
                                "[Dispose binaryPool]\n",
                                "[Dispose effectPool]\n -> delete fade\n",
                                "[Dispose effectPool]\n",
                                " -> delete FadeEffect\n",
                                "[Dispose eventPool]\n -> delete modify\n",
                                "[Dispose objectPool]\n",
                                "[Dispose texturePool]\n",
                                "delete VRLShowcore::timeline\n",
                                "[Disposing Timeline Events]\n",
                                "[Disposing Timeline Checkpoints]\n",
                                "delete VRLShowcore::action\n",
                                "delete VRLShowcore::glExtensions\n",
                                "VRLShowcore::shutdown()\n",
                                "[Application End]\n"}))
        << run.out;
    // Searched without the line break that the other tests include, so any mention of the loader's
    // error report fails the run.
    EXPECT_EQ(run.out.find("ResourceLoader:"), std::string::npos) << run.out;
}

// The same missing picture as in the check, but in a normal start. The loader's report has to come
// after the shutdown has begun and before the resource listing, so the error stands near the end
// of the output.
TEST(FullRun, FailedStartUpReportsAndExitsOne) {
    DemoFolder folder;
    folder.writeScript("demo.txt", kMissingPicture);
    RunResult run = folder.run({"demo.txt", "--window=320x180"});
    EXPECT_EQ(run.exitCode, 1) << run.out;
    EXPECT_TRUE(appearsInOrder(run.out,
                               {"[Loading Graphics]\n", "Load : nothere.png\n", "[Shutting Down]\n",
                                "ResourceLoader:\nMessage :\nFailed to load texture!\nFile : 'nothere.png'\n",
                                "# Resources", "[Application End]\n"}))
        << run.out;
    // Duration and frame rate are printed by a run that has played. Their absence shows that the
    // show never started.
    EXPECT_EQ(run.out.find("Duration : "), std::string::npos);
    EXPECT_EQ(run.out.find("FPS = "), std::string::npos);
}

} // namespace
