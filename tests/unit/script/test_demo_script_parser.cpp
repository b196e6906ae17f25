/*
 * Feeds short demoscripts to DemoScriptParser and checks the ok flag, the exact error text and
 * line, the parameter sets and the timeline text. Failing scripts sit in one table run by a single
 * parameterized test; the tests after it look at results a message alone can't show. Many go
 * through the fixture's parse helper, which takes the script and whether definitions are used.
 * Tests that build the parser with fromText must set its switches, template names and definition
 * texts before they call parse(). Expected messages copy the parser's wording letter for letter,
 * so a change there has to be made here too.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/ScriptTestSupport.h"

namespace {

// Has to match without inner blanks: BlankedHeader below shows "{ VRLDS1 }" being refused. Blanks
// or comments in front of it are fine.
const std::string header = "{VRLDS1}\n";

// The block name is fixed, so a script checked with this must call its effect 'logo'. The error
// part is appended as it is, and the caller supplies its closing newline where the message has
// one.
std::string effectError(const std::string& parameter, const std::string& value, const std::string& error) {
    return "Error while parsing demoscript!\nBlock : 'logo' (Effect Definition)\nParameter :  '" + parameter +
           "'\nValue :  '" + value + "'\n" + error;
}

// One row of the table. The label becomes part of the test's name, so it must be unique and made
// of letters and digits, without blanks.
struct ErrorCase {
    std::string label;
    std::string script;
    // Must be true for errors that depend on .def files, such as wrong types and missing defaults;
    // the grammar errors show up without them.
    bool useDefinitions;
    std::string expected;
};

// Takes WithParamInterface rather than TestWithParam because the fixture already derives from
// testing::Test, and TestWithParam would bring in a second copy of that base.
class ScriptErrors : public ScriptParserTest, public ::testing::WithParamInterface<ErrorCase> {};

TEST_P(ScriptErrors, StopWithTheExactMessage) {
    const ErrorCase& c = GetParam();
    DemoScriptParser& result = parse(c.script, c.useDefinitions);
    EXPECT_FALSE(result.ok);
    EXPECT_EQ(result.errorText, c.expected);
}

// The name is quoted with its inner blanks, and may be empty: "= ;" reports the parameter ''.
std::string notOneWord(const std::string& block, const std::string& name) {
    return "Error while parsing demoscript!\nBlock : '" + block + "'\nError: Parameter '" + name +
           "' is not a single word.\nProbable cause: Semocolon forgotten or misplaced";
}

// The value is the text between the first and the second '='. "a = b = c" reports 'b'. With a
// semicolon forgotten, "a = 1" runs into the next line and the value becomes "1\rb", because
// cleaning joins lines with \r.
std::string tooMany(const std::string& name, const std::string& value) {
    return "Error while parsing demoscript!\nBlock : 'screen'\nError: Parameter '" + name +
           "' have too many tokens.\nValue : '" + value +
           "'\nProbable cause: Semocolon forgotten or misplaced";
}

// Covers both "a;" and "a = ;", which give the same message. The name goes in twice, the second
// time in the suggested cause.
std::string noValue(const std::string& name) {
    return "Error while parsing demoscript!\nBlock : 'screen'\nError: Parameter '" + name +
           "' dont seem to have a value\nProbable cause: Semocolon misplaced or no assigned value ('" + name +
           " = ;')";
}

// An effect placed before paths and a class without a .def file end in this same message, which is
// why it lists several causes.
std::string noDefaults(const std::string& className) {
    return "Error parsing demoscript!\nDefaults for block '" + className +
           "' not found!\nPossible Cause :\n- There is no .def file for the block\n"
           "- Block name have a spelling error?\n- paths { } is not the first block in the demoscript?\n";
}

// Ends inside an open quote: each case adds the text found before the first brace, then the
// closing quote and newline. For "screen width = 1; }" that is "screen width = 1;", for "screen {
// a {" it is "screen".
const std::string brackets = "Error parsing demoscript!\nBlock have mismatching brackets\nBlock : '";

// From EffectBeforePaths on, the cases use definitions, and apart from that one they put a paths
// block first so the definitions are loaded when the effect is read. The same class 'Missing'
// gives two messages: without definitions the template is unknown, with them the defaults are not
// found. Redefinition goes by the name before the '*', whatever the class and the blanks around
// it. MissingDefinitionFolder names OtherEffect.def since that file is the first one looked for.
INSTANTIATE_TEST_SUITE_P(
    Table, ScriptErrors,
    ::testing::Values(
        ErrorCase{"BlankedHeader", "{ VRLDS1 }\n", false,
                  "Error while parsing demoscript!\nInvalid Script Header\nHeader : '{ VRLDS1 }'\n"},
        ErrorCase{"EmptyScript", "// nothing but a comment\n", false,
                  "Error while parsing demoscript!\nInvalid Script Header\nHeader : ''\n"},
        ErrorCase{"MissingOpenBrace", header + "screen width = 1; }", false,
                  brackets + "screen width = 1;'\n"},
        ErrorCase{"MissingCloseBrace", header + "screen { width = 1;", false, brackets + "screen'\n"},
        ErrorCase{"NestedBlock", header + "screen { a { b = 1; } }", false, brackets + "screen'\n"},
        ErrorCase{"TwoEquals", header + "screen { a = b = c; }", false, tooMany("a", "b")},
        ErrorCase{"ForgottenSemicolon", header + "screen {\n a = 1\n b = 2;\n}", false, tooMany("a", "1\rb")},
        ErrorCase{"NameOnly", header + "screen { a; }", false, noValue("a")},
        ErrorCase{"NothingAfterEquals", header + "screen { a = ; }", false, noValue("a")},
        ErrorCase{"TwoWordName", header + "screen { my value = 3; }", false,
                  notOneWord("screen", "my value")},
        ErrorCase{"EqualsAlone", header + "screen { = ; }", false, notOneWord("screen", "")},
        ErrorCase{
            "UnknownTemplate", header + "logo*Missing { a = 1; }", false,
            "Error while parsing demoscript!\nBlock : 'logo' (Effect Definition)\nError : Effect template "
            "'Missing' do not exist!\nProbable cause : Spelling error or your effect template is not added "
            "to the Showcore.\n"},
        ErrorCase{
            "Redefinition", header + "logo*TestEffect { a = 1; }\nlogo * OtherEffect { b = 2; }", false,
            "Error while parsing demoscript!\nBlock : 'logo' (Effect Definition)\nError : Redefinition of "
            "scriptobject 'logo'\nProbable cause : You have two or more effects with identical names\n"
            "Effect names must be unique!\n"},
        ErrorCase{"EffectBeforePaths", header + "logo*TestEffect { alpha = 1.0; }\n" + parserPaths(), true,
                  noDefaults("TestEffect")},
        ErrorCase{"ClassWithoutDefinition", header + parserPaths() + "logo*Missing { a = 1; }", true,
                  noDefaults("Missing")},
        ErrorCase{"UndeclaredParameter", header + parserPaths() + "logo*TestEffect { size = 1; }", true,
                  "Error while parsing demoscript!\nBlock : 'logo' (Effect Definition)\nParameter :  'size'\n"
                  "Error :  Not defined as a valid parameter for TestEffect\n"},
        ErrorCase{"OptionIsCaseSensitive", header + parserPaths() + "logo*TestEffect { mode = Multiply; }",
                  true,
                  effectError("mode", "Multiply",
                              "Error :  value is not a valid option\nDefined options are : add, multiply\n")},
        ErrorCase{"ReferenceToMissingBlock",
                  header + parserPaths() + "logo*TestEffect { picture = graphics[logo]; }", true,
                  effectError("picture", "graphics[logo]", "Error : Reverse lookup failed\n")},
        ErrorCase{"ReferenceToMissingKey",
                  header + parserPaths() +
                      "graphics { other = other.png; }\nlogo*TestEffect { picture = graphics[logo]; }",
                  true, effectError("picture", "graphics[logo]", "Error : Reverse lookup failed\n")},
        ErrorCase{"ReversedBrackets",
                  header + parserPaths() +
                      "graphics { logo = a.png; }\nlogo*TestEffect { picture = ]logo[; }",
                  true, effectError("picture", "]logo[", "Error : Reverse lookup failed\n")},
        ErrorCase{"IntegerWhereFloat", header + parserPaths() + "logo*TestEffect { alpha = 1; }", true,
                  effectError("alpha", "1", "Error :  value is not a float as defined in TestEffect.def\n")},
        ErrorCase{"FloatWhereInt", header + parserPaths() + "logo*TestEffect { count = 1.5; }", true,
                  effectError("count", "1.5", "Error :  value is not an int as defined in TestEffect.def\n")},
        ErrorCase{
            "WordWhereBool", header + parserPaths() + "logo*TestEffect { visible = yes; }", true,
            effectError("visible", "yes", "Error :  value is not a bool as defined in TestEffect.def\n")},
        // entries are checked in key order, so "alpha" is reported before "visible"
        ErrorCase{"FirstKeyFailsFirst",
                  header + parserPaths() + "logo*TestEffect { visible = yes; alpha = 2; }", true,
                  effectError("alpha", "2", "Error :  value is not a float as defined in TestEffect.def\n")},
        ErrorCase{"MissingDefinitionFolder",
                  header + "paths { definition = " + parserFixtures() + "nowhere/; }", true,
                  "EffectDefinitionParser : '" + parserFixtures() + "nowhere/OtherEffect.def' not found!"}),
    [](const ::testing::TestParamInfo<ErrorCase>& info) { return info.param.label; });

// The file is looked for in the constructor, so the failure is visible before parse() is called.
TEST_F(ScriptParserTest, MissingFileIsReported) {
    DemoScriptParser missing(parserFixtures() + "no-such-script.txt");
    EXPECT_FALSE(missing.ok);
    EXPECT_EQ(missing.errorText,
              "DemoScriptParser : '" + parserFixtures() + "no-such-script.txt' not found!");
    // Parsing after a failed load must be harmless: no sets appear, and the timeline parser given
    // this parser returns null too.
    missing.parse();
    EXPECT_EQ(missing.getGroupSet("system_parameters"), nullptr);
    EXPECT_EQ(TimelineParser(missing, eventPool).parse(), nullptr);
}

TEST_F(ScriptParserTest, HeaderAloneGivesEmptySets) {
    DemoScriptParser& result = parse("// a demo\n   {VRLDS1}   // the header\n", true);
    ASSERT_TRUE(result.ok) << result.errorText;
    // The placeholder stays after a success, so errorText means something only when ok is false.
    EXPECT_EQ(result.errorText, "Unknown error");
    ASSERT_NE(result.getGroupSet("system_parameters"), nullptr);
    ASSERT_NE(result.getGroupSet("effect_parameters"), nullptr);
    EXPECT_EQ(result.getGroupSet("system_parameters")->size(), 0);
    EXPECT_EQ(result.getGroupSet("effect_parameters")->size(), 0);
    // An unknown set name gives null, while the two known sets exist even when they are empty.
    EXPECT_EQ(result.getGroupSet("other"), nullptr);
    EXPECT_EQ(result.getTimelineText(), "");
    // Definitions are switched on, but without a paths block nothing is loaded and nothing is
    // logged.
    EXPECT_EQ(log, "");
}

// Cleaning cuts comments, even one glued to a value as in "x//y", trims both ends of a line, drops
// lines left empty and joins the rest with a single \r. The mixed \r\n, \n and \r input therefore
// shrinks to two lines with no separator at the end.
TEST_F(ScriptParserTest, CleanScriptDropsCommentsAndBlankLines) {
    EXPECT_EQ(DemoScriptParser::cleanScript("  a = 1; // one\r\n\r\n\t// only a comment\n b = x//y\r"),
              "a = 1;\rb = x");
    EXPECT_EQ(DemoScriptParser::cleanScript("\n \n"), "");
}

// The line a failure names is the file's, whatever the line ends, comments and blank lines before it.
TEST_F(ScriptParserTest, FailuresNameTheirLineInTheFile) {
    struct Case {
        const char* label;
        std::string script;
        int line;
    };
    const std::vector<Case> cases = {
        {"lf", header + "// note\n\nscreen {\n    width = 1;\n    two words = 2;\n}\n", 6},
        {"crlf", "{VRLDS1}\r\n\r\nscreen {\r\n  // a comment\r\n    width\r\n}\r\n", 5},
        {"lone cr", "{VRLDS1}\rscreen {\r\r    a = 1; b c = 2;\r}\r", 4},
        {"unclosed block", header + "\n\nscreen {\n    width = 1;\n", 4},
        {"header", "{VRLDS2}\n", 1},
    };
    for (const Case& c : cases) {
        DemoScriptParser& result = parse(c.script, false);
        EXPECT_FALSE(result.ok) << c.label;
        EXPECT_EQ(result.errorLine, c.line) << c.label << "\n" << result.errorText;
    }
}

// An effect can tell what the script asked for from what its definition filled in.
TEST_F(ScriptParserTest, DefaultsStayMarkedUntilTheScriptSetsThem) {
    // The graphics block has to come before the effect, or the lookup of graphics[logo] would
    // fail.
    DemoScriptParser& result = parse(header + parserPaths() + "graphics {\n  logo = logo.png;\n}\n" +
                                     "logo*TestEffect {\n  picture = graphics[logo];\n  alpha = 1.0;\n}\n");
    ASSERT_TRUE(result.ok) << result.errorText;
    const ParameterGroup* logo = result.getGroupSet("effect_parameters")->get("logo");
    ASSERT_NE(logo, nullptr);
    EXPECT_FALSE(logo->isDefault("picture")); // given as a reference, resolved to its key
    EXPECT_EQ(logo->get("picture"), "logo");
    EXPECT_FALSE(logo->isDefault("alpha")); // given with the default's own value
    EXPECT_TRUE(logo->isDefault("mode"));
    EXPECT_TRUE(logo->isDefault("count"));
    // The marks must travel with a copy, or a copied group would pass defaults off as script
    // values.
    const ParameterGroup copy = *logo;
    EXPECT_TRUE(copy.isDefault("mode"));
    EXPECT_FALSE(copy.isDefault("picture"));
}

TEST_F(ScriptParserTest, FullScriptWithDefinitions) {
    // Packs several rules into one script: a value may run over two lines, a third part after the
    // class name is ignored, and a second timeline block replaces the first, so "old;" is gone
    // from the result.
    DemoScriptParser& result =
        parse(header + parserPaths() +
              "screen { width = 1024; } // height comes from screen.def\n"
              "sound { }\n"
              "graphics {\n  logo = logo.png;\n  title = hello world;\n"
              "  long = first part\n  second part;\n}\n"
              "logo * TestEffect * ignored { picture = graphics[logo]; mode = multiply; }\n"
              "timeline { old; }\ntimeline {\n logo.start(00:01:000);\n}\n");
    ASSERT_TRUE(result.ok) << result.errorText;
    // Loading starts when the paths block is read and goes through the template classes in this
    // order.
    EXPECT_EQ(log, "[Parsing .def files]\npath = " + parserFixtures() + "\n-> OtherEffect\n-> TestEffect\n");

    ParameterGroupSet* system = result.getGroupSet("system_parameters");
    ASSERT_TRUE(system->has("screen"));
    // The script's width wins and the missing height is filled in from the definition.
    EXPECT_EQ(system->get("screen")->dump(), "screen {\n    height = 600;\n    width = 1024;\n}\n");
    EXPECT_FALSE(system->has("sound")); // an empty block stores nothing, not even defaults
    EXPECT_EQ(system->get("graphics")->get("title"), "hello world");
    EXPECT_EQ(system->get("graphics")->get("long"), "first part\rsecond part");
    EXPECT_EQ(system->get("paths")->get("definition"), parserFixtures());

    ParameterGroup* logo = result.getGroupSet("effect_parameters")->get("logo");
    ASSERT_NE(logo, nullptr);
    // Only mode and picture come from the script. The class line is added by the parser, the
    // reference graphics[logo] is reduced to its key, and alpha, count and visible are defaults.
    EXPECT_EQ(logo->dump(), "logo {\n    alpha = 1.0;\n    class = TestEffect;\n    count = 3;\n"
                            "    mode = multiply;\n    picture = logo;\n    visible = true;\n}\n");
    EXPECT_EQ(result.getTimelineText(), "logo.start(00:01:000);");
    ASSERT_NE(result.getDefinition("screen"), nullptr);
    EXPECT_TRUE(result.getDefinition("TestEffect")->hasMethod("move"));
}

// The integer given for alpha would be refused as not a float if definitions were on; here it is
// stored as written, and the group gets no entry beyond its class.
TEST_F(ScriptParserTest, WithoutDefinitionsNothingIsMergedOrChecked) {
    DemoScriptParser& result =
        parse(header + "screen { width = 1024; }\nlogo*TestEffect { alpha = 1; }\n", false);
    ASSERT_TRUE(result.ok) << result.errorText;
    EXPECT_EQ(result.getGroupSet("system_parameters")->get("screen")->size(), 1);
    EXPECT_EQ(result.getGroupSet("effect_parameters")->get("logo")->dump(),
              "logo {\n    alpha = 1;\n    class = TestEffect;\n}\n");
    EXPECT_EQ(log, "");
}

// A system block ahead of paths is accepted and just lacks its defaults, whereas an effect in the
// same place is an error (see EffectBeforePaths).
TEST_F(ScriptParserTest, SystemBlockBeforePathsGetsNoDefaults) {
    DemoScriptParser& result =
        parse(header + "screen { width = 1; }\n" + parserPaths() + "sound { volume = 0.5; }");
    ASSERT_TRUE(result.ok) << result.errorText;
    EXPECT_EQ(result.getGroupSet("system_parameters")->get("screen")->size(), 1);
    EXPECT_EQ(result.getGroupSet("system_parameters")->get("sound")->get("volume"), "0.5");
}

// Blocks are stored as they are read and a failure does not roll them back, so a caller has to
// check ok before using the sets. The block that failed is not stored.
TEST_F(ScriptParserTest, BlocksBeforeAFailureStay) {
    DemoScriptParser& result =
        parse(header + "screen { width = 1; }\ngraphics { a = a.png; }\nsound { x; }", false);
    EXPECT_FALSE(result.ok);
    EXPECT_TRUE(result.getGroupSet("system_parameters")->has("screen"));
    EXPECT_TRUE(result.getGroupSet("system_parameters")->has("graphics"));
    EXPECT_FALSE(result.getGroupSet("system_parameters")->has("sound"));
}

TEST_F(ScriptParserTest, UnsupportedTypeIsAlsoWrittenToStandardError) {
    // Builds the parser by hand because this needs a definition with type=double, given as text
    // under the mem/ path instead of a fixture file.
    parser =
        DemoScriptParser::fromText(header + "paths { definition = mem/; }\nlogo*TestEffect { size = 2; }");
    parser->useDefinitions = true;
    parser->templateNames = {"OtherEffect", "TestEffect"};
    parser->addDefinitionText("mem/TestEffect.def",
                              "parameters { size [type=double] [values=<string>] [default=1]; }");
    // An empty text is accepted as a definition, so these names need no parameters for parsing to
    // get as far as the size check.
    for (const char* name : {"OtherEffect", "system", "screen", "sound"})
        parser->addDefinitionText(std::string("mem/") + name + ".def", "");
    ::testing::internal::CaptureStderr();
    {
        // Scoped so that standard output is captured during the parse alone; standard error is
        // captured separately around it.
        CoutCapture quiet;
        parser->parse();
    }
    std::string errors = ::testing::internal::GetCapturedStderr();
    const std::string expected =
        effectError("size", "2", "Param type : double\nError : Parameter type is not supported!");
    EXPECT_FALSE(parser->ok);
    EXPECT_EQ(parser->errorText, expected);
    // The printed copy has one more newline than errorText.
    EXPECT_EQ(errors, expected + "\n");
}

TEST_F(ScriptParserTest, DefinitionErrorStopsLoading) {
    parser = DemoScriptParser::fromText(header + "paths { definition = mem/; }");
    parser->useDefinitions = true;
    parser->templateNames = {"OtherEffect", "TestEffect"};
    parser->addDefinitionText("mem/OtherEffect.def", "methods { flash(); }");
    {
        CoutCapture quiet;
        parser->parse();
    }
    EXPECT_FALSE(parser->ok);
    EXPECT_EQ(parser->errorText,
              "EffectDefinitionParser : Method without <event> argument!\nFile : "
              "mem/OtherEffect.def\nmethod 'flash' needs an <event> argument to know when it runs\n");
    // OtherEffect comes first and its error ends the loading, so TestEffect is not reached and its
    // absent text is not what gets reported.
    EXPECT_EQ(parser->getDefinition("TestEffect"), nullptr);
}

// templateNames is deliberately left empty here, so even TestEffect, known in the tests that use
// the fixture's parse, is refused.
TEST_F(ScriptParserTest, WithoutTemplateNamesEveryClassIsUnknown) {
    parser = DemoScriptParser::fromText(header + "logo*TestEffect { a = 1; }");
    {
        CoutCapture quiet;
        parser->parse();
    }
    EXPECT_FALSE(parser->ok);
    EXPECT_NE(parser->errorText.find("Effect template 'TestEffect' do not exist!"), std::string::npos);
}

TEST_F(ScriptParserTest, TakenSetsOutliveTheParserAndStayReadable) {
    parse(header + "screen { width = 1; }\nlogo*TestEffect { a = 1; }", false);
    ASSERT_TRUE(parser->ok);
    ParameterGroupSet* seen = parser->getGroupSet("system_parameters");
    std::unique_ptr<ParameterGroupSet> system = parser->takeGroupSet("system_parameters");
    std::unique_ptr<ParameterGroupSet> effects = parser->takeGroupSet("effect_parameters");
    // Taking hands over the same object, not a copy, so pointers obtained earlier stay valid.
    EXPECT_EQ(system.get(), seen);
    EXPECT_EQ(parser->takeGroupSet("system_parameters"), nullptr);
    // After the take the parser still finds the set but no longer owns it; this pointer is good
    // only while the taker keeps the set alive.
    EXPECT_EQ(parser->getGroupSet("effect_parameters"), effects.get());
    // The sets are read after the parser is gone, so nothing in them may refer back to it.
    parser.reset();
    EXPECT_EQ(system->get("screen")->get("width"), "1");
    EXPECT_EQ(effects->get("logo")->get("class"), "TestEffect");
}

TEST_F(ScriptParserTest, ReadsAScriptFile) {
    DemoScriptParser fromFile(parserFixtures() + "demoscript.txt");
    ASSERT_TRUE(fromFile.ok) << fromFile.errorText;
    // The constructor just loads the file; the template names must be in place before parse()
    // meets the effect block.
    fromFile.templateNames = {"OtherEffect", "TestEffect"};
    fromFile.parse();
    ASSERT_TRUE(fromFile.ok) << fromFile.errorText;
    // without definitions the reference is kept as written
    EXPECT_EQ(fromFile.getGroupSet("effect_parameters")->get("logo")->get("picture"), "graphics[logo]");
    EXPECT_EQ(fromFile.getGroupSet("system_parameters")->get("screen")->dump(),
              "screen {\n    height = 480;\n    width = 640;\n}\n");
    // The timeline is kept as cleaned text, its lines joined with \r.
    EXPECT_EQ(fromFile.getTimelineText(),
              "Checkpoint 00:01:000;\rlogo.start(00:01:000);\rlogo.stop(00:05:000);");
}

} // namespace
