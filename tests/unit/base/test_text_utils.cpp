/*
 * Pins down the text helpers: splitting into tokens, trimming, telling integers, floats and
 * booleans apart, converting numbers both ways, padding, and moving bytes in and out of strings.
 * Two tables drive the splitting and classifying tests, where each row holds an input with its
 * expected results and also supplies the test's name. The remaining tests check single calls.
 * Several rows fix unusual results on purpose, so a change to a helper's rules shows up here
 * first.
 */
#include <gtest/gtest.h>

#include "support/ParamNames.h"

#include <string>
#include <vector>

#include "base/TextUtils.h"

namespace {

// Uses the tokenizer up: afterwards hasMoreTokens() is expected to be false.
std::vector<std::string> allTokens(StringTokenizer& tokenizer) {
    std::vector<std::string> tokens;
    while (tokenizer.hasMoreTokens())
        tokens.push_back(tokenizer.nextToken());
    return tokens;
}

struct TokenCase {
    std::string text;
    std::string separators;
    // When true, separators come back as tokens of their own: "x{y}" gives x, {, y and }.
    bool keep;
    std::vector<std::string> expected;
};

class TokenizerTable : public ::testing::TestWithParam<TokenCase> {};

TEST_P(TokenizerTable, SplitsAsTheGrammarNeeds) {
    const TokenCase& c = GetParam();
    StringTokenizer tokenizer(c.text, c.separators, c.keep);
    // Counting comes before draining, so this also shows that countTokens() consumes nothing: the
    // next line still gets the full list.
    EXPECT_EQ(tokenizer.countTokens(), static_cast<int>(c.expected.size()));
    EXPECT_EQ(allTokens(tokenizer), c.expected);
    EXPECT_FALSE(tokenizer.hasMoreTokens());
    // Asking beyond the last token gives an empty string rather than an error.
    EXPECT_EQ(tokenizer.nextToken(), "");
}

// Each character of the separators splits on its own, and an empty set leaves the text whole.
// Pieces that are empty or only blanks are dropped, so "a, ,b" gives a and b, but blanks around
// other text stay, as in " a ".
INSTANTIATE_TEST_SUITE_P(
    Cases, TokenizerTable,
    ::testing::Values(
        TokenCase{"", ",", false, {}}, TokenCase{"a,,b", ",", false, {"a", "b"}},
        TokenCase{"a, ,b", ",", false, {"a", "b"}}, TokenCase{" a , b ", ",", false, {" a ", " b "}},
        TokenCase{"a = b", "=", false, {"a ", " b"}}, TokenCase{"x{y}", "{}", true, {"x", "{", "y", "}"}},
        TokenCase{"{ }", "{}", true, {"{", "}"}}, TokenCase{"a(1,2)", "(),", false, {"a", "1", "2"}},
        TokenCase{"ab c", "", false, {"ab c"}}, TokenCase{"\t\r\n", ",", false, {}},
        // vertical tab and form feed are not blanks, so such a run is a token
        TokenCase{"a,\v,b", ",", false, {"a", "\v", "b"}}),
    [](const auto& info) { return caseName(info.index, info.param.text); });

TEST(StringTokenizer, DefaultSeparatorIsOneSpace) {
    StringTokenizer words("a b  c\td");
    EXPECT_EQ(allTokens(words), (std::vector<std::string>{"a", "b", "c\td"}));
}

TEST(StringTokenizer, SkipTokenAdvancesAndEnds) {
    StringTokenizer tokenizer("a;b", ";");
    tokenizer.skipToken();
    EXPECT_TRUE(tokenizer.hasMoreTokens());
    EXPECT_EQ(tokenizer.nextToken(), "b");
    // Nothing is left at this point, so the skip must have no effect.
    tokenizer.skipToken();
    EXPECT_FALSE(tokenizer.hasMoreTokens());
    EXPECT_EQ(tokenizer.nextToken(), "");
}

// The four are space, tab, carriage return and line feed; vertical tab and form feed stay, as do
// blanks inside the text.
TEST(TextUtils, TrimRemovesOnlyTheFourBlanks) {
    EXPECT_EQ(trim("\t a b \r\n"), "a b");
    EXPECT_EQ(trim("   "), "");
    EXPECT_EQ(trim(""), "");
    EXPECT_EQ(trim("\va\f"), "\va\f");
}

struct ValidityCase {
    std::string text;
    bool integer;
    bool floating;
    bool boolean;
};

class ValidityTable : public ::testing::TestWithParam<ValidityCase> {};

TEST_P(ValidityTable, ClassifiesText) {
    const ValidityCase& c = GetParam();
    EXPECT_EQ(isInteger(c.text), c.integer) << "'" << c.text << "'";
    EXPECT_EQ(isFloat(c.text), c.floating) << "'" << c.text << "'";
    EXPECT_EQ(isBool(c.text), c.boolean) << "'" << c.text << "'";
}

// An integer is digits with an optional leading minus, and a lone "-" passes too. The float rows
// fit a rule of exactly two integer parts separated by dots: "1..5" and "1.-5" pass, while "1",
// "1." and "1.2.3" do not. No row is true in more than one column.
INSTANTIATE_TEST_SUITE_P(
    Cases, ValidityTable,
    ::testing::Values(ValidityCase{"007", true, false, false}, ValidityCase{"-12", true, false, false},
                      ValidityCase{"-", true, false, false}, ValidityCase{"", false, false, false},
                      ValidityCase{"+1", false, false, false}, ValidityCase{" 1", false, false, false},
                      ValidityCase{"1 ", false, false, false}, ValidityCase{"0x1F", false, false, false},
                      ValidityCase{"1.0", false, true, false}, ValidityCase{"1.5", false, true, false},
                      ValidityCase{"-1.5", false, true, false}, ValidityCase{"0.0", false, true, false},
                      ValidityCase{"1", true, false, false}, ValidityCase{"1.", false, false, false},
                      ValidityCase{".5", false, false, false}, ValidityCase{"1e5", false, false, false},
                      ValidityCase{"1.2.3", false, false, false}, ValidityCase{"1..5", false, true, false},
                      ValidityCase{"1.-5", false, true, false}, ValidityCase{"true", false, false, true},
                      ValidityCase{"false", false, false, true}, ValidityCase{"True", false, false, false},
                      ValidityCase{" true", false, false, false}),
    [](const auto& info) { return caseName(info.index, info.param.text); });

// Conversion takes the leading number and ignores the rest, giving 0 when there is none. It is
// independent of the checks above: "-" counts as an integer yet converts to 0, and exponents
// convert although isFloat() rejects them.
TEST(TextUtils, NumberConversionsReadLikeAStream) {
    EXPECT_EQ(toInt("12abc"), 12);
    EXPECT_EQ(toInt(" -7"), -7);
    EXPECT_EQ(toInt("abc"), 0);
    EXPECT_EQ(toInt("-"), 0);
    EXPECT_FLOAT_EQ(toFloat("1.5"), 1.5f);
    EXPECT_FLOAT_EQ(toFloat("2"), 2.0f);
    EXPECT_FLOAT_EQ(toFloat("1e3"), 1000.0f);
    EXPECT_FLOAT_EQ(toFloat("-0.5f"), -0.5f);
    EXPECT_FLOAT_EQ(toFloat("x"), 0.0f);
}

TEST(TextUtils, NumbersPrintWithDefaultFormatting) {
    EXPECT_EQ(intToString(-42), "-42");
    EXPECT_EQ(unsignedToString(4294967295u), "4294967295");
    EXPECT_EQ(floatToString(0.5f), "0.5");
    EXPECT_EQ(floatToString(1.0f), "1");
    // Default stream formatting keeps six significant digits, so 1234567 is rounded.
    EXPECT_EQ(floatToString(1234567.0f), "1.23457e+06");
}

TEST(TextUtils, PadLeftPutsZerosInFrontOnly) {
    EXPECT_EQ(padLeft("7", 2), "07");
    EXPECT_EQ(padLeft("123", 2), "123");
    EXPECT_EQ(padLeft("", 3), "000");
    // The width counts the whole text and the sign gets no special treatment, so the zeros land
    // before the minus.
    EXPECT_EQ(padLeft("-5", 4), "00-5");
}

TEST(TextUtils, BytesSurviveEveryConversion) {
    std::vector<uint8_t> bytes = {'a', 0, '\r', '\n', 0xFF, 0x80, 'z'};
    std::string text = bytesToString(bytes);
    // Has to stop the test on a mismatch, since the loop indexes text by the size of bytes.
    ASSERT_EQ(text.size(), bytes.size());
    for (size_t i = 0; i < bytes.size(); ++i)
        EXPECT_EQ(static_cast<uint8_t>(text[i]), bytes[i]) << i;
    EXPECT_EQ(copyBytes(bytes), bytes);
    EXPECT_EQ(bytesToString({}), "");
}

} // namespace
