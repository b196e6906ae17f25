/*
 * Feeds effect definitions, as text or as fixture files, to the parser and checks the definition
 * or the exact error text that comes back. A definition can hold two sets: parameters, described
 * by bracketed attributes, and methods, with their argument types in order. The entries sit in
 * ParameterGroups, which list them by key, so expected lists are sorted and not in the order of
 * the text. A failed parse gives a null definition, ok set to false and a message in errorText.
 */
#include <gtest/gtest.h>

#include "support/ParamNames.h"

#include <memory>
#include <string>
#include <vector>

#include "script/EffectDefinitionParser.h"

namespace {

const std::string fixtures = std::string(SHOWCORE_FIXTURES) + "/parser/";

// Parses text under a made-up path, which matters only because error messages quote it. Each call
// also checks that ok and the returned pointer agree. The definition stays usable after the local
// parser is gone.
std::unique_ptr<EffectDefinition> parseText(const std::string& text, std::string* error = nullptr) {
    EffectDefinitionParser parser("defs/Test.def");
    auto definition = parser.parseText(text);
    EXPECT_EQ(parser.ok, definition != nullptr);
    if (error)
        *error = parser.errorText;
    return definition;
}

// Lists a group as "key=value" in key order; an entry with an empty value shows as "a=".
std::vector<std::string> keysOf(const ParameterGroup& group) {
    std::vector<std::string> keys;
    for (int i = 0; i < group.size(); ++i)
        keys.push_back(group.keyAt(i) + "=" + group.valueAt(i));
    return keys;
}

struct AttributeCase {
    std::string declaration;
    std::string parameter;
    std::vector<std::string> attributes; // "name=value" in key order
};

class ParameterDeclarations : public ::testing::TestWithParam<AttributeCase> {};

TEST_P(ParameterDeclarations, StoreAttributesAsWritten) {
    const AttributeCase& c = GetParam();
    auto definition = parseText("parameters {\n" + c.declaration + "\n}");
    ASSERT_TRUE(definition);
    ASSERT_TRUE(definition->hasParameter(c.parameter));
    EXPECT_EQ(keysOf(*definition->getParameter(c.parameter)), c.attributes);
    // The group that holds the attributes also carries the parameter's own name.
    EXPECT_EQ(definition->getParameter(c.parameter)->getName(), c.parameter);
}

// Three attributes are read per parameter. With only two written, the third becomes an entry with
// empty name and value, listed as "=" ahead of the others; a fourth such as [extra=9] is dropped.
// A value ends at a second equals sign, so default=1=2 gives "1". Blanks inside the brackets are
// kept, those around the parameter's name are not.
INSTANTIATE_TEST_SUITE_P(
    Cases, ParameterDeclarations,
    ::testing::Values(
        AttributeCase{"opacity [type=float] [values=<string>] [default=1.0];",
                      "opacity",
                      {"default=1.0", "type=float", "values=<string>"}},
        AttributeCase{"opacity [type = float] [values=<string>] [default=1.0];",
                      "opacity",
                      {"default=1.0", "type = float", "values=<string>"}},
        AttributeCase{"opacity [type=float] [default=1.0];", "opacity", {"=", "default=1.0", "type=float"}},
        AttributeCase{"mode [type=string] [values=add, multiply] [default=add];",
                      "mode",
                      {"default=add", "type=string", "values=add, multiply"}},
        AttributeCase{"x [default=1=2] [type=int] [values=<string>] [extra=9];",
                      "x",
                      {"default=1", "type=int", "values=<string>"}},
        AttributeCase{"  spaced   [type=int][values=<string>]   [default=4]  ;",
                      "spaced",
                      {"default=4", "type=int", "values=<string>"}}),
    [](const auto& info) { return caseName(info.index, info.param.parameter); });

TEST(EffectDefinitionParser, TypeWithBlanksIsStoredUnderABlankedName) {
    auto definition = parseText("parameters { opacity [type = float] [values=<string>] [default=1.0]; }");
    ASSERT_TRUE(definition);
    const ParameterGroup* description = definition->getParameter("opacity");
    // The blank before the equals sign belongs to the name and the one after it to the value, so a
    // lookup of "type" finds nothing.
    EXPECT_FALSE(description->contains("type"));
    EXPECT_EQ(description->get("type "), " float");
}

TEST(EffectDefinitionParser, MethodsKeepArgumentOrderInTwoDigitKeys) {
    // Builds a method with 12 arguments, one <event> and 11 <float>, to get past ten. Keys sort as
    // text, where "10" would come before "2"; with two digits "02" comes before "10" and the
    // arguments keep their order.
    std::string twelve = "big(<event>";
    for (int i = 1; i < 12; ++i)
        twelve += ", <float>";
    auto definition =
        parseText("methods {\n move( <event> , <float>,<float> );\n" + twelve + ");\n}\nparameters { }");
    ASSERT_TRUE(definition);
    ASSERT_TRUE(definition->hasMethod("move"));
    EXPECT_EQ(keysOf(*definition->getMethod("move")),
              (std::vector<std::string>{"00=<event>", "01=<float>", "02=<float>"}));
    const ParameterGroup* big = definition->getMethod("big");
    ASSERT_TRUE(big);
    EXPECT_EQ(big->size(), 12);
    EXPECT_EQ(big->keyAt(0), "00");
    EXPECT_EQ(big->keyAt(9), "09");
    EXPECT_EQ(big->keyAt(11), "11");
    EXPECT_FALSE(definition->hasMethod("missing"));
    EXPECT_EQ(definition->getMethod("missing"), nullptr);
}

// A method call gets its time only from an <event> argument, so declarations without one are refused.
TEST(EffectDefinitionParser, MethodWithoutEventArgumentIsRejected) {
    // The three forms are an empty list, a list whose <time> does not count as an event, and a
    // name without parentheses. The valid move in front shows that one bad method fails the whole
    // definition.
    for (std::string declaration : {"flash();", "fade(<time>, <float>);", "blink;"}) {
        std::string error;
        EXPECT_FALSE(parseText("methods { move(<event>); " + declaration + " }", &error)) << declaration;
        // The name ends at the first parenthesis or semicolon: "fade(<time>, <float>);" gives
        // "fade" and "blink;" gives "blink".
        std::string name = declaration.substr(0, declaration.find_first_of("(;"));
        EXPECT_EQ(error, "EffectDefinitionParser : Method without <event> argument!\nFile : defs/Test.def\n"
                         "method '" +
                             name + "' needs an <event> argument to know when it runs\n");
    }
}

TEST(EffectDefinitionParser, DefaultsFollowParameterOrder) {
    auto definition = parseText("parameters { b [type=int] [values=<string>] [default=2];"
                                " a [type=string] [values=<string>]; }");
    ASSERT_TRUE(definition);
    auto defaults = definition->makeDefaults();
    // "b" is declared first but "a" sorts first. "a" has no default, so it gets an empty value and
    // is not left out.
    EXPECT_EQ(keysOf(*defaults), (std::vector<std::string>{"a=", "b=2"}));
    EXPECT_FALSE(definition->hasMethod("a"));
}

TEST(EffectDefinitionParser, EmptyTextGivesADefinitionWithoutSets) {
    auto definition = parseText("");
    ASSERT_TRUE(definition);
    // Empty text is no error, but neither set exists. Lookups must cope with that, and
    // makeDefaults returns an empty group, not null.
    EXPECT_EQ(definition->getParameters(), nullptr);
    EXPECT_EQ(definition->getMethods(), nullptr);
    EXPECT_EQ(definition->makeDefaults()->size(), 0);
    EXPECT_FALSE(definition->hasParameter("x"));
    EXPECT_EQ(definition->getParameter("x"), nullptr);
}

TEST(EffectDefinitionParser, LaterBlockOfTheSameNameReplaces) {
    auto definition = parseText("parameters { a [type=int] [values=<string>] [default=1]; }"
                                "parameters { b [type=int] [values=<string>] [default=1]; }");
    ASSERT_TRUE(definition);
    // The second block takes the place of the first and is not merged with it, so "a" is gone.
    EXPECT_FALSE(definition->hasParameter("a"));
    EXPECT_TRUE(definition->hasParameter("b"));
}

struct BlockErrorCase {
    std::string text;
    std::string blockName;
};

class InvalidBlocks : public ::testing::TestWithParam<BlockErrorCase> {};

TEST_P(InvalidBlocks, AreReportedWithTheBlockName) {
    std::string error;
    EXPECT_FALSE(parseText(GetParam().text, &error));
    // The file name and the rejected block name are quoted in the message, so the name is compared
    // exactly as the parser cut it from the text.
    EXPECT_EQ(error, "EffectDefinitionParser : Invalid block name!\nFile : defs/Test.def'\nblock name '" +
                         GetParam().blockName + "' is not valid\nValid blocks : parameters, methods\n");
}

// The name is whatever stands before the opening brace. Comments are not removed, so the second
// case reports the comment and its line break as part of the name.
INSTANTIATE_TEST_SUITE_P(
    Cases, InvalidBlocks,
    ::testing::Values(BlockErrorCase{"parameter { a [type=int] [values=<string>] [default=1]; }",
                                     "parameter"},
                      BlockErrorCase{"// comment\nparameters { }", "// comment\nparameters"},
                      // an empty body vanishes, so the next block's name becomes the body
                      BlockErrorCase{"parameters { } methods { move(<event>); }", "move(<event>);"}),
    [](const auto& info) { return caseName(info.index, info.param.blockName); });

TEST(EffectDefinitionParser, ReadsAFileWithCarriageReturns) {
    EffectDefinitionParser parser(fixtures + "crlf.def");
    auto definition = parser.parse();
    ASSERT_TRUE(definition) << parser.errorText;
    EXPECT_TRUE(parser.ok);
    // The value must come back as "4", with no carriage return attached to it.
    EXPECT_EQ(definition->makeDefaults()->get("size"), "4");
    // "01" is the second argument, because "00" holds the first one.
    EXPECT_EQ(definition->getMethod("grow")->get("01"), "<float>");
}

TEST(EffectDefinitionParser, MissingFileIsReported) {
    EffectDefinitionParser parser(fixtures + "Nothing.def");
    // An unreadable path ends in the same way as bad text: no definition, ok false and a message,
    // here with the full path.
    EXPECT_FALSE(parser.parse());
    EXPECT_FALSE(parser.ok);
    EXPECT_EQ(parser.errorText, "EffectDefinitionParser : '" + fixtures + "Nothing.def' not found!");
}

} // namespace
