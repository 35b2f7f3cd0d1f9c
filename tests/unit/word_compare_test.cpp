/*
 * Checks the word search and the trimmed comparison twice over: first by calling SearchWord and
 * TrimmedEqual on raw bytes, then by issuing ATCW and EQC through the host. Both routes take their
 * rows from the shared tables, so a changed row affects both. The command half repeats each row
 * for the pairs of argument forms, then covers what the tables cannot express: absent arguments,
 * other types, range limits and which variables get loaded.
 */
#include <gtest/gtest.h>

#include "bridge/abi.h"
#include "text/word_compare.h"
#include "text_bytes.h"
#include "text_host.h"
#include "word_compare_cases.h"

using namespace tav;
using namespace tavtest;

namespace {

using tavtest::Bytes;
using tavtest::Length;

// --- the scans alone --------------------------------------------------------------

class WordScan : public ::testing::TestWithParam<AtcwCase> {};

TEST_P(WordScan, FindsTheWord) {
    const AtcwCase& c = GetParam();
    // The occurrence goes in unchecked; the fallback for values out of range belongs to the
    // command and is tested in AtcwArguments.
    EXPECT_EQ(SearchWord(Bytes(c.word), Length(c.word), Bytes(c.text), Length(c.text), c.occurrence, c.options),
              c.expected);
}

// Makes one test per row, numbered by its place in the table, so inserting a row renumbers those
// after it. The prefix names the suite Cases/WordScan, apart from the plain WordScan test below.
INSTANTIATE_TEST_SUITE_P(Cases, WordScan, ::testing::ValuesIn(AtcwCases()));

class TrimmedCompare : public ::testing::TestWithParam<EqcCase> {};

TEST_P(TrimmedCompare, Compares) {
    const EqcCase& c = GetParam();
    EXPECT_EQ(TrimmedEqual(Bytes(c.first), Length(c.first), Bytes(c.second), Length(c.second), c.mode), c.expected);
}

INSTANTIATE_TEST_SUITE_P(Cases, TrimmedCompare, ::testing::ValuesIn(EqcCases()));

// The scan reads the word and the text where they lie: nothing past either end. Each ends
// against a page that cannot be read, so a read past it fails the test in every build.
TEST(WordScan, ReadsNothingPastTheTexts) {
    for (const AtcwCase& c : AtcwCases()) {
        // Both objects must outlive the two scans, which receive bare pointers into them.
        const GuardedText word(c.word), text(c.text);
        EXPECT_EQ(SearchWord(word.data(), word.size(), text.data(), text.size(), c.occurrence, c.options), c.expected);
        // The result is dropped because the table has no answer for these altered options.
        // Occurrence -1 with both flags lets the word overhang the text's end, as "abcd" does in
        // "xxxxax", and a read too far would fault.
        SearchWord(word.data(), word.size(), text.data(), text.size(), -1, c.options | WordAligned | WordAbbreviation);
    }
}

}  // namespace

// --- the commands through the host --------------------------------------------------

namespace {

using tavhost::Argument;
using tavhost::CallResult;
using tavhost::Value;
using tavhost::VariableArg;

using AtcwCommand = TextHostCases<AtcwCase>;

TEST_P(AtcwCommand, FindsTheWordInEveryForm) {
    const AtcwCase& c = GetParam();
    // The expected value is the same for every pair: how a text is passed must not change the
    // answer.
    for (const FormPair& forms : FormPairs()) {
        SCOPED_TRACE(std::string("word as ") + FormName(forms.first) + ", text as " + FormName(forms.second));
        ExpectInteger(Call("ATCW", {Text(c.word, forms.first), Text(c.text, forms.second), Value::Integer(c.occurrence),
                                    Value::Integer(static_cast<int32_t>(c.options))}),
                      c.expected, "");
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, AtcwCommand, ::testing::ValuesIn(AtcwCases()));

using AtcwArguments = TextHost;

// "ab" stands at 1, 4 and 7, so the result tells which occurrence was used, and 1 shows the
// fallback to the first.
TEST_F(AtcwArguments, OnlyAnIntegerInRangeAsksForAnOccurrence) {
    const std::string text = "ab ab ab";
    struct Case {
        const char* label;
        // What follows the word and the text: the occurrence, then the options. In the last row an
        // 8 taken as WordItemNumber would give 1; the 4 shows it was not.
        std::vector<Argument> extra;
        int32_t expected;
    } cases[] = {
        {"no third argument", {}, 1},
        {"second", {Value::Integer(2)}, 4},
        {"third", {Value::Integer(3)}, 7},
        {"fourth", {Value::Integer(4)}, 0},
        {"zero", {Value::Integer(0)}, 1},
        {"largest", {Value::Integer(32767)}, 0},
        {"above the largest", {Value::Integer(32768)}, 1},
        {"below -1", {Value::Integer(-2)}, 1},
        {"a number", {Value::Number(2, 0)}, 1},
        {"a text", {Value::Text("2")}, 1},
        {"options of another type count by their integer word", {Value::Integer(2), Value::Number(8, 0)}, 4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        std::vector<Argument> args = {Value::Text("AB"), Value::Text(text)};
        args.insert(args.end(), c.extra.begin(), c.extra.end());
        CallResult r = Call("ATCW", args);
        // An unusable occurrence is replaced quietly, not reported as an error.
        EXPECT_EQ(r.error, 0);
        EXPECT_EQ(r.value.integer, c.expected);
    }
}

// In "a,,b" the empty word gives 3, the comma that closes the empty item. Had 5 been turned into
// the text "5", the result would be 0.
TEST_F(AtcwArguments, AWordOfAnotherTypeIsTheEmptyWord) {
    const std::vector<Argument> words = {Value::Integer(5), Value::Logical(true), Value::None(), Field("")};
    for (const Argument& word : words) {
        CallResult r = Call("ATCW", {word, Value::Text("a,,b")});
        EXPECT_EQ(r.error, 0);
        EXPECT_EQ(r.value.integer, 3);
    }
}

// Unlike a plain integer, a variable without text does not become the empty word, which would give
// 1 in ",a".
TEST_F(AtcwArguments, AVariableHoldingNoTextEndsTheSearchBeforeTheText) {
    for (Value held : {Value::Integer(5), Value::None()}) {
        CallResult r = Call("ATCW", {Variable("w", held), Text(",a", Form::Variable)});
        EXPECT_EQ(r.error, 0);
        EXPECT_EQ(r.value.integer, 0);
        // The one load is the word's own variable; the text's would be a second. Both passes
        // expect 1, so the count must cover the latest call alone.
        EXPECT_EQ(Count(tav::ServiceLoadReference), 1) << "the text was loaded";
    }
}

TEST_F(AtcwArguments, NoTextToSearchFindsNothing) {
    // The word is empty here, so 0 comes from the text being absent, not from a word that fails to
    // match.
    for (const Argument& text : std::vector<Argument>{Value::Integer(1), Variable("n", Value::Integer(1)), Field("")}) {
        CallResult r = Call("ATCW", {Value::Text(""), text});
        EXPECT_EQ(r.error, 0);
        EXPECT_EQ(r.value.integer, 0);
    }
}

using EqcCommand = TextHostCases<EqcCase>;

TEST_P(EqcCommand, ComparesInEveryForm) {
    const EqcCase& c = GetParam();
    for (const FormPair& forms : FormPairs()) {
        SCOPED_TRACE(std::string("first as ") + FormName(forms.first) + ", second as " + FormName(forms.second));
        // A field of empty contents is no text, and no text never compares equal.
        const bool noText = (forms.first == Form::Field && c.first.empty()) ||
                            (forms.second == Form::Field && c.second.empty());
        CallResult r = Call("EQC", {Text(c.first, forms.first), Text(c.second, forms.second), Value::Integer(c.mode)});
        EXPECT_EQ(r.error, 0);
        EXPECT_EQ(r.value.type, 'L');
        // For example, "" against "   " is true in the table but false here when the first is
        // passed as a field.
        EXPECT_EQ(r.value.logical, noText ? false : c.expected);
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, EqcCommand, ::testing::ValuesIn(EqcCases()));

using EqcArguments = TextHost;

// Each value is set against an empty text on either side. Two empty texts are equal, so a value
// converted to one would fail here.
TEST_F(EqcArguments, NoTextIsNeverEqual) {
    const std::vector<Argument> others = {Value::Integer(0), Value::Logical(false), Value::None(),
                                          Variable("n", Value::Integer(0)), Field("")};
    for (const Argument& other : others) {
        EXPECT_FALSE(Call("EQC", {other, Value::Text("")}).value.logical);
        EXPECT_FALSE(Call("EQC", {Value::Text(""), other}).value.logical);
    }
}

TEST_F(EqcArguments, TheSecondIsNotReadWhenTheFirstGivesNoText) {
    // The integer needs no load, so any load counted would be that of the second argument.
    CallResult r = Call("EQC", {Value::Integer(1), Text("x", Form::Variable)});
    EXPECT_FALSE(r.value.logical);
    EXPECT_EQ(Count(tav::ServiceLoadReference), 0);
}

TEST_F(EqcArguments, ModeDefaultsToAWholeComparison) {
    // "hello" is a prefix of the first text but not the whole of it, so false means a whole
    // comparison and true a prefix one.
    EXPECT_FALSE(Call("EQC", {Value::Text("Hello World"), Value::Text("hello")}).value.logical);
    EXPECT_TRUE(Call("EQC", {Value::Text("Hello World"), Value::Text("hello"), Value::Integer(1)}).value.logical);
    // A mode of another type counts by its integer word, which the host leaves 0.
    EXPECT_FALSE(Call("EQC", {Value::Text("Hello World"), Value::Text("hello"), Value::Number(1, 0)}).value.logical);
}

}  // namespace
