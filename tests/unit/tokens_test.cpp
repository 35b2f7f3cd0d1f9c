// TOKENCOUNT, ATDELIM, ITHCHAR and ATWORD through the reference host.
#include <climits>
#include <optional>
#include <string>

#include "text_host.h"
#include "vector_paths.h"

using namespace std::string_literals;

namespace tavtest {
namespace {

// Calls four text functions by name through a simulated host and checks the integer, text or error
// that comes back. The broad cases sit in tables, and a loop sends each text in the various
// argument forms, so a result must not depend on how the text arrived. Smaller tests cover wrong
// argument types, injected host faults and the order in which arguments are examined. Variables,
// faults and the call trace belong to the shared host object, so they have to be set or cleared
// before the call they concern.
class Tokens : public TextHost {};

TEST_F(Tokens, TokencountCases) {
    // Each row is text, flags, expected count. Separators count fields, not words: "a,b" has 2 and
    // "a,,b" has 3 because the gap in the middle counts. At the front it differs: ",a" and ",,a"
    // both give 2. A space parts tokens only on request, so "a b" is 1 without flags and 2 with
    // flag 1, while a line break or a NUL parts them without a flag.
    const IntegerCase cases[] = {
        {"", {}, 0},        {"   ", {}, 0},    {"a,b", {}, 2},     {"a;b;c", {}, 3},    {"a,", {}, 2},
        {",", {}, 1},       {",,", {}, 2},     {",a", {}, 2},      {",,a", {}, 2},      {"a,,b", {}, 3},
        {" a , b ", {}, 2}, {"a\n\nb", {}, 2}, {"a b", {}, 1},     {"a b", 1, 2},       {"a\tb", {}, 1},
        {"a\tb", 3, 2},     {"a\rb", {}, 2},   {"\0a\0b"s, {}, 2}, {"ab\xe9 cd", 1, 2}, {"one two, three", {}, 2},
        {" , ", {}, 1},     {"a,b;c d", 1, 4},
    };
    for (const IntegerCase& c : cases)
        InEveryForm("TOKENCOUNT", c.text, c.flags,
                    [&](const CallResult& r, const std::string& what) { ExpectInteger(r, c.expected, what); });
    ExpectInteger(Call("TOKENCOUNT", {Value::Integer(7)}), 0, "a number");
}

// One call of ATDELIM. The optionals are trailing arguments, and an unset one is left out unless a
// later one is set.
struct DelimCase {
    std::string text;
    std::optional<std::string> delimiters;  // a character value as argument 2
    std::optional<int32_t> flags;
    // Counted from 1, and from the end of the text when flag 1 searches backwards: in "a,b,c" a
    // backward start of 2 stands on the second comma (4), and a start of 3 on the "b", so the
    // first comma (2) is found.
    std::optional<int32_t> start;
    // Position counted from the front in both directions; 0 when no delimiter is found, -1 when
    // there is nothing to search, as with blanks or a start past the end.
    int32_t expected;
};

using TokensOnPath = TextHostOnPath;

TEST_P(TokensOnPath, AtdelimCases) {
    // More than eight bytes, in more runs than the vector ranges hold either way, two of
    // them above 127.
    const std::string manyRuns = "acegikmoq\x84\x94";
    // clang-format off
    const DelimCase cases[] = {
        {"abc,def", {}, {}, {}, 4},
        {",abc", {}, {}, {}, 1},
        {"  abc", {}, {}, {}, 0},
        {"", {}, {}, {}, -1},
        {"   ", {}, {}, {}, -1},
        {" \r\n\t\0"s, {}, {}, {}, -1},
        {"a b,c", {}, {}, {}, 4},
        {"a b,c", {}, 2, {}, 2},
        {"a b,c", {}, 4, {}, 2},
        {"a b,c", {}, 6, {}, 2},
        {"a,b c", {}, 4, {}, 4},
        {"a,b,c", {}, {}, 3, 4},
        {"a,b,c", {}, {}, 10, -1},
        {"a,b,c", {}, {}, 6, -1},
        {"a,b,c", {}, {}, 5, 0},
        {"a,b,c", {}, {}, 0, 2},
        {"a,b,c", {}, {}, -5, 2},
        {"a,b,c", {}, {}, INT_MIN, 2},
        {"a,b,c", {}, 1, {}, 4},
        {"a,b,c", {}, 1, 2, 4},
        {"a,b,c", {}, 1, 3, 2},
        {"ab,  ", {}, 1, {}, 3},
        {"a;b", {}, {}, {}, 2},
        {"ab\x1a" "c", {}, {}, {}, 3},
        {"2024-06-01", "-", {}, {}, 5},
        {"2024-06-01", "-", 1, {}, 8},
        {"a,b-c", "-", {}, {}, 4},
        {"x:y;z", ":;", {}, {}, 2},
        {"x:y;z", ";:", 1, {}, 4},
        {"a,b", "", {}, {}, 2},
        {"ab", "\xe9", {}, {}, 0},
        {"a\xe9" "b", "\xe9", {}, {}, 2},
        // the ends of the text in both directions
        {"abc", "", 1, {}, 0},
        {",bc", "", 1, {}, 1},
        {"abc,", {}, {}, {}, 4},
        // a set given at run time, on texts long enough for the vector pieces
        {std::string(40, 'x') + "\x84" "y", manyRuns, {}, {}, 41},
        {std::string(40, 'x') + "\x84" "y", manyRuns, 1, {}, 41},
        {std::string(70, 'x') + "\x94", manyRuns, {}, {}, 71},
        {std::string(40, 'x') + "q" + std::string(30, 'x'), manyRuns, {}, {}, 41},
        {std::string(40, 'x') + "\xe9" "y", "\xe9", {}, {}, 41},
    };
    // clang-format on
    for (const DelimCase& c : cases) {
        for (Form form : AllForms) {
            std::vector<Argument> args = {Text(c.text, form)};
            // Arguments go by place, so a start without a set or flags needs fillers before it:
            // the row "a,b,c" with start 3 is called with None, 0 and 3, begins at the "b" and
            // finds the comma at 4.
            if (c.delimiters || c.flags || c.start)
                args.push_back(c.delimiters ? Value::Text(*c.delimiters) : Value::None());
            if (c.flags || c.start) args.push_back(Value::Integer(c.flags.value_or(0)));
            if (c.start) args.push_back(Value::Integer(*c.start));
            // A field of no bytes gives no text at all, and with it the default result.
            const int32_t expected = form == Form::Field && c.text.empty() ? 0 : c.expected;
            ExpectInteger(Call("ATDELIM", args), expected, Quoted(c.text) + " as a " + FormName(form));
        }
    }
}

// GoogleTest runs a parameterised test only through an instantiation; this one gives AtdelimCases
// a run for each vector path, named after it.
INSTANTIATE_TEST_SUITE_P(Paths, TokensOnPath, ::testing::ValuesIn(tav::EveryVectorPath), VectorPathTestName);

TEST_F(Tokens, AtdelimTakesFlagsAndStartOnlyAsIntegersAndItsSetInManyForms) {
    // Flags and start of another type are not looked at.
    ExpectInteger(Call("ATDELIM", {Value::Text("a b,c"), Value::None(), Value::Number(2, 0)}), 4, "flags as a number");
    // An integer 3 here would give 4, the second comma; the text "3" is ignored and the search
    // begins at the front.
    ExpectInteger(Call("ATDELIM", {Value::Text("a,b,c"), Value::None(), Value::Integer(0), Value::Text("3")}), 2,
                  "start as a text");
    ExpectInteger(Call("ATDELIM", {Value::Text("2024-06-01"), Value::Integer(7)}), 0, "a number as the set");

    rt.variables().assign("dash", Value::Text("-"));
    rt.variables().assign("none", Value::Text(""));
    rt.variables().assign("seven", Value::Integer(7));
    ExpectInteger(Call("ATDELIM", {Value::Text("2024-06-01"), VariableArg{"dash"}}), 5, "the set in a variable");
    // The hyphens stand at 5 and 8, so flag 1 must give the later one.
    ExpectInteger(Call("ATDELIM", {Text("2024-06-01", Form::Field), VariableArg{"dash"}, Value::Integer(1)}), 8,
                  "a field searched backwards for a variable's set");
    ExpectInteger(Call("ATDELIM", {Value::Text("a,b"), VariableArg{"none"}}), 0, "a variable holding the empty text");
    // The text does hold a comma, so the 0 shows that a variable with a number does not fall back
    // to the default delimiters.
    ExpectInteger(Call("ATDELIM", {Value::Text("a,b"), VariableArg{"seven"}}), 0, "a variable holding a number");

    EXPECT_EQ(Call("ATDELIM", {Value::Text("a,b"), Text(",", Form::Field)}).error, 302) << "a field as the set";
    EXPECT_EQ(Call("ATDELIM", {Text("a,b", Form::Variable), Text(",", Form::Field)}).error, 302)
        << "a field as the set, the text a variable";
    // The host's negative load code comes back as the positive error 5, unlike ITHCHAR, which
    // answers a failed load with 302.
    rt.faults().load = -5;
    EXPECT_EQ(Call("ATDELIM", {Value::Text("a,b"), VariableArg{"dash"}}).error, 5) << "a set that cannot be loaded";

    // Nothing to search: the set is never looked at.
    ExpectInteger(Call("ATDELIM", {Value::Text("   "), Text(",", Form::Field)}), -1, "blanks only");
    // The same kind of set gave error 302 above; start 9 lies past the three bytes, which settles
    // the result first.
    ExpectInteger(Call("ATDELIM", {Value::Text("a,b"), Text(",", Form::Field), Value::Integer(0), Value::Integer(9)}),
                  -1, "a start past the end");
    ExpectInteger(Call("ATDELIM", {Value::Integer(3), Text(",", Form::Field)}), 0, "a number as the text");
}

struct CharCase {
    std::string text;
    int32_t position;
    std::string expected;
};

TEST_F(Tokens, IthcharCases) {
    // Positions count from 1. Those outside the text, up to both ends of the integer range, are no
    // error and still give a value of type 'H'.
    const CharCase cases[] = {
        {"abc", 2, "b"}, {"abc", 1, "a"}, {"abc", 3, "c"},      {"abc", 4, ""},
        {"abc", 0, ""},  {"abc", -1, ""}, {"abc", INT_MIN, ""}, {"abc", INT_MAX, ""},
        {"", 1, ""},     {"xy", 3, ""},   {"\xe9", 1, "\xe9"},  {" \r", 2, "\r"},
    };
    for (const CharCase& c : cases) {
        for (Form form : AllForms) {
            CallResult r = Call("ITHCHAR", {Text(c.text, form), Value::Integer(c.position)});
            const std::string what = Quoted(c.text) + " at " + std::to_string(c.position) + " as a " + FormName(form);
            EXPECT_EQ(r.error, 0) << what;
            EXPECT_EQ(r.value.type, 'H') << what << ": a terminated string";
            EXPECT_EQ(Quoted(r.value.text), Quoted(c.expected)) << what;
        }
    }
}

// A terminated string cannot show a NUL as its content, so this one byte needs the type 'C', which
// the plain characters above do not get.
TEST_F(Tokens, IthcharGivesANulAsAOneByteCharacterValue) {
    for (Form form : AllForms) {
        CallResult r = Call("ITHCHAR", {Text("a\0c"s, form), Value::Integer(2)});
        EXPECT_EQ(r.error, 0) << FormName(form);
        EXPECT_EQ(r.value.type, 'C') << FormName(form);
        // The s suffix keeps the length of one; a bare "\0" would compare as an empty string.
        EXPECT_EQ(r.value.text, "\0"s) << FormName(form);
    }
    // For a NUL the full table is reported as error 182, while the plain character further down
    // fails silently. The fault is set anew before that second call, so the check does not rely on
    // it outlasting the first.
    rt.faults().tableFull = true;
    CallResult r = Call("ITHCHAR", {Value::Text("a\0c"s), Value::Integer(2)});
    EXPECT_EQ(r.error, 182);
    EXPECT_FALSE(r.value.hasValue());
    // A plain character without a block to carry it comes back as nothing, and no error.
    rt.faults().tableFull = true;
    r = Call("ITHCHAR", {Value::Text("abc"), Value::Integer(2)});
    EXPECT_EQ(r.error, 0);
    EXPECT_FALSE(r.value.hasValue());
}

TEST_F(Tokens, IthcharReadsOnlyTheByteItNeedsFromAField) {
    Argument field = Text("0123456789", Form::Field);
    // Cleared after the field is made, so the trace holds only the calls of this one ITHCHAR.
    rt.clearTrace();
    CallResult r = Call("ITHCHAR", {field, Value::Integer(5)});
    EXPECT_EQ(r.value.text, "4");
    std::vector<std::string> calls;
    for (const auto& e : rt.trace()) calls.push_back(e.describe());
    // An ASSERT, since the checks below index the trace and must not run on a shorter one.
    ASSERT_EQ(calls.size(), 6u);
    EXPECT_EQ(rt.trace()[3].code, tav::ServiceSeekChannel);
    // Position 5 is the byte at offset 4 within the field, so the seek goes to 3 + 4 = 7.
    EXPECT_EQ(rt.trace()[3].params[1], 3u + 4u) << "the field starts after 3 bytes";
    EXPECT_EQ(rt.trace()[4].code, tav::ServiceReadChannel);
    EXPECT_EQ(rt.trace()[4].params[2], 1u);

    rt.faults().shortRead = true;
    r = Call("ITHCHAR", {field, Value::Integer(5)});
    EXPECT_EQ(r.error, 0) << "a failed one-byte read is no character";
    EXPECT_EQ(r.value.text, "");
}

TEST_F(Tokens, IthcharErrors) {
    rt.variables().assign("number", Value::Integer(5));
    rt.variables().assign("text", Value::Text("abc"));
    Argument field = Text("abc", Form::Field);
    struct Case {
        const char* name;
        // Null where the row needs no fault; the loop tests it first, because calling an empty
        // std::function throws.
        std::function<void(tavhost::Faults&)> fault;
        Argument text;
        int32_t position;
        int32_t error;
    } cases[] = {
        {"a number", nullptr, Value::Integer(123), 1, 302},
        {"a logical", nullptr, Value::Logical(true), 1, 302},
        {"a variable holding a number", nullptr, VariableArg{"number"}, 1, 302},
        // the load's own error is not passed on
        {"a variable that cannot be loaded", [](tavhost::Faults& f) { f.load = -5; }, VariableArg{"text"}, 1, 302},
        {"a field without a position", [](tavhost::Faults& f) { f.fieldOffset = -1003; }, field, 1, 1003},
    };
    for (const auto& c : cases) {
        if (c.fault) c.fault(rt.faults());
        CallResult r = Call("ITHCHAR", {c.text, Value::Integer(c.position)});
        EXPECT_EQ(r.error, c.error) << c.name;
        EXPECT_FALSE(r.value.hasValue()) << c.name;
    }
    // The position is looked at before the text.
    CallResult r = Call("ITHCHAR", {Value::Integer(123), Value::Integer(0)});
    // The same number gave error 302 at position 1; position 0 ends the call before the type of
    // the text matters.
    EXPECT_EQ(r.error, 0);
    EXPECT_EQ(r.value.text, "");
}

TEST_F(Tokens, AtwordCases) {
    // clang-format off
    const IntegerCase cases[] = {
        {"  abc", {}, 3},    {"  abc", 1, 5},     {"  abc", 4, 97},    {", abc", 2, 3},    {",,abc", 2, 2},
        {", abc", {}, 1},    {"00ab", {}, 1},     {"00ab", 8, 3},      {"   ", {}, 0},     {"", {}, 0},
        {"abc ,", 3, 3},     {"abc ;;", 3, 5},    {"\0\r\n\t\v\f\x1a" "x"s, {}, 8},
        {"  \xe9", 4, -23},  {"  \xe9", 5, -23},  {" 0 0 ", 8, 0},     {" 0 0,", 10, 0},   {" 0 0,", 14, 0},
        {";a", 6, 97},       {"ab", 1, 2},        {"  abc", 2, 3},     {"ab,", 2, 1},
    };
    // clang-format on
    for (const IntegerCase& c : cases)
        InEveryForm("ATWORD", c.text, c.flags,
                    [&](const CallResult& r, const std::string& what) { ExpectInteger(r, c.expected, what); });
    // As an integer, flag 1 would give 5, the last letter; given as a text it is ignored and the
    // first letter's position comes back.
    ExpectInteger(Call("ATWORD", {Value::Text("  abc"), Value::Text("1")}), 3, "flags given as a text");
    ExpectInteger(Call("ATWORD", {Value::Number(3.5, 1)}), 0, "a number");
}

}  // namespace
}  // namespace tavtest
