// IFODDCHAR, ATDIGIT, ATNONDIGIT and ATNONALNUM through the reference host.
#include <optional>
#include <string>

#include "text_host.h"

using namespace std::string_literals;

namespace tavtest {
namespace {

class CharClass : public TextHost {};

// A code is odd when it is no ASCII letter, digit or underscore, so 233 counts as odd although it
// is a letter in some code pages. The whole 32-bit value decides: 'A' + 256 would pass for 'A' if
// the command cut it down to a byte.
TEST_F(CharClass, IfoddcharIsFalseOnlyForIdentifierCharacters) {
    const struct {
        int32_t code;
        bool odd;
    } cases[] = {
        {95, false}, {'A', false}, {'Z', false}, {'a', false}, {'z', false},      {'0', false}, {'9', false},
        {32, true},  {0, true},    {-1, true},   {300, true},  {'A' + 256, true}, {'@', true},  {'[', true},
        {'`', true}, {'{', true},  {'/', true},  {':', true},  {'^', true},       {233, true},  {INT32_MIN, true},
    };
    rt.variables().assign("x", Value::Integer(0));
    for (const auto& c : cases) {
        // The second argument must make no difference to the answer, so both forms share one
        // expected value.
        for (bool second : {false, true}) {
            std::vector<Argument> args = {Value::Integer(c.code)};
            if (second) args.push_back(VariableArg{"x"});
            CallResult r = Call("IFODDCHAR", args);
            EXPECT_EQ(r.error, 0);
            EXPECT_EQ(r.value.type, 'L') << c.code;
            EXPECT_EQ(r.value.logical, c.odd) << c.code << (second ? " with a second argument" : "");
        }
    }
    // Nothing in the loops assigns x, so this single check shows whether the calls left the
    // variable passed to them alone.
    EXPECT_EQ(rt.variables().value("x")->integer, 0);
}

struct ScanCase {
    const char* command;
    // A std::string rather than a char pointer, because some rows hold NUL bytes that must count
    // towards the length.
    std::string text;
    std::optional<int32_t> options;
    // Mostly a position counted from 1, with 0 for no match. ATNONALNUM gives -1 for text made up
    // of blanks only. ATNONDIGIT with option 4 gives the character itself as a signed byte: \xe9
    // is 233, and 233 - 256 is -23.
    int32_t expected;
};

// Option values are bits that add up. For ATDIGIT "1200" with 13 (1 + 4 + 8) gives 2: the last
// digit that is not zero in the number the text starts with. For ATNONALNUM "a_b.c", 1 makes the
// underscore count and 2 the dot, so 3 finds the underscore first, at 2. A literal with a NUL
// inside needs the s suffix or it would end there, and "\xb5\xb9" stands apart from "7" because
// the escape would otherwise take in the 7.
TEST_F(CharClass, ScanCases) {
    // clang-format off
    const ScanCase cases[] = {
        {"ATDIGIT", "ab3c5", {}, 3},
        {"ATDIGIT", "ab3c5", 1, 5},
        {"ATDIGIT", "x1y0", 1, 4},
        {"ATDIGIT", "abc", {}, 0},
        {"ATDIGIT", "", {}, 0},
        {"ATDIGIT", "-12", {}, 2},
        {"ATDIGIT", "-12", 2, 1},
        {"ATDIGIT", "a.b", 2, 2},
        {"ATDIGIT", "x+", 2, 2},
        {"ATDIGIT", "12-", 3, 2},
        {"ATDIGIT", "+5", 6, 2},
        {"ATDIGIT", "a0", 4, 0},
        {"ATDIGIT", "-0042", 12, 4},
        {"ATDIGIT", " 42", 12, 0},
        {"ATDIGIT", "1200", 13, 2},
        {"ATDIGIT", "x5", 8, 0},
        {"ATDIGIT", "-0x5", 12, 0},
        {"ATDIGIT", "0-5", 8, 1},
        {"ATDIGIT", "-5", 10, 1},
        {"ATDIGIT", "\xb5\xb9" "7", {}, 3},
        {"ATNONDIGIT", " 12 ", {}, 0},
        {"ATNONDIGIT", "12\r\n\t\v\f\x1a\0 "s, {}, 0},
        {"ATNONDIGIT", "-12", {}, 1},
        {"ATNONDIGIT", "-12", 2, 0},
        {"ATNONDIGIT", "+1.5e3", 2, 5},
        {"ATNONDIGIT", "12-", 3, 3},
        {"ATNONDIGIT", "12-", 1, 3},
        {"ATNONDIGIT", "a12", 1, 1},
        {"ATNONDIGIT", "12 a", 4, 97},
        {"ATNONDIGIT", "12 a", 5, 97},
        {"ATNONDIGIT", "1\xe9", 4, -23},
        {"ATNONDIGIT", "\0" "1a"s, {}, 3},
        {"ATNONDIGIT", "", 4, 0},
        {"ATNONALNUM", "", {}, 0},
        {"ATNONALNUM", "   ", {}, -1},
        {"ATNONALNUM", "\0\r\n"s, {}, -1},
        {"ATNONALNUM", "  abc def", {}, 6},
        {"ATNONALNUM", "a_b.c", {}, 0},
        {"ATNONALNUM", "a_b.c", 1, 2},
        {"ATNONALNUM", "a_b.c", 2, 4},
        {"ATNONALNUM", "a_b.c", 3, 2},
        {"ATNONALNUM", "ab-c", {}, 3},
        {"ATNONALNUM", "\0ab"s, {}, 0},
        {"ATNONALNUM", "ab\0"s, {}, 3},
        {"ATNONALNUM", " -", {}, 2},
        {"ATNONALNUM", "a\xe9", {}, 2},
        {"ATNONALNUM", "Z9z0", {}, 0},
    };
    // clang-format on
    for (const ScanCase& c : cases)
        InEveryForm(c.command, c.text, c.options,
                    [&](const CallResult& r, const std::string& what) { ExpectInteger(r, c.expected, what); });
}

// The values would contain digits if they were turned into text: "42" would give 1 for ATDIGIT, so
// the 0 shows that no such conversion takes place.
TEST_F(CharClass, SomethingElseThanTextGivesZero) {
    rt.variables().assign("number", Value::Integer(42));
    for (const char* command : {"ATDIGIT", "ATNONDIGIT", "ATNONALNUM"}) {
        ExpectInteger(Call(command, {Value::Integer(42)}), 0, command);
        ExpectInteger(Call(command, {Value::Currency(10000)}), 0, command);
        ExpectInteger(Call(command, {VariableArg{"number"}, Value::Integer(1)}), 0, command);
    }
}

}  // namespace
}  // namespace tavtest
