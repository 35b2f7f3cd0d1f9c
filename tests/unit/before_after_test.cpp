// BEFOREATC and AFTERATC through the reference host.
#include <optional>
#include <string>

#include "text_host.h"

using namespace std::string_literals;

namespace tavtest {
namespace {

class BeforeAfter : public TextHost {};

// One search and text with what both commands are expected to give. When flags is empty the call
// passes two arguments, so such a case also covers the result without options.
struct CutCase {
    std::string search;
    std::string text;
    std::optional<int32_t> flags;
    std::string before;
    std::string after;
};

// Flag 1 turns a miss from the empty text into the trimmed text. With flag 2 one character of the
// search text is enough, so "=:" cuts a:b=c at the colon into a and b=c, while without it both
// characters must stand together and nothing is found; a delimiter that ends the text, as in
// "ab;", still counts as a miss there. Flag 4 gives upper case, 8 lower case, and 12 upper case.
TEST_F(BeforeAfter, Cases) {
    // clang-format off
    const CutCase cases[] = {
        {"=", "key = value", {}, "key", "value"},
        {"X", "  abc  ", {}, "", ""},
        {"X", "  abc  ", 1, "abc", "abc"},
        {"B", "aab", {}, "aa", ""},
        {"ab", "abc", {}, "", "c"},
        {"AB", "xaBc", {}, "x", "c"},
        {" ", "  a b", {}, "a", "b"},
        {"=:", "a:b=c", 2, "a", "b=c"},
        {"=:", "a:b=c", {}, "", ""},
        {",;", "ab;", 2, "", ""},
        {",;", "ab;", 3, "ab;", "ab;"},
        {"", " abc ", {}, "", ""},
        {"", " abc ", 1, "abc", "abc"},
        {"", "", 1, "", ""},
        {"x", "", 1, "", ""},
        {"x", " \r\n\t", 1, "", ""},
        {"abcd", "abc", {}, "", ""},
        {"abcd", "abc", 1, "abc", "abc"},
        {"=", "Key = v", 4, "KEY", "V"},
        {"=", "Key = v", 8, "key", "v"},
        {"=", "Key = V", 12, "KEY", "V"},
        {"=", "a=", {}, "a", ""},
        {"=", "a = \0b\0 "s, {}, "a", "b"},
        {"a", "\xc1" "a\xe1", {}, "\xc1", "\xe1"},
        {"\xe1", "x\xc1y", {}, "", ""},
        {"[", "a{b[c", {}, "a{b", "c"},
        {"=", "=v", {}, "", "v"},
        {"==", "a == b == c", {}, "a", "b == c"},
        {"=", "a\r\n=\r\nb", {}, "a", "b"},
    };
    // clang-format on
    for (const CutCase& c : cases) {
        // A case runs once for each pairing of argument forms, because the result must not depend
        // on where a text comes from, apart from the empty field handled below.
        for (Form searchForm : AllForms) {
            for (Form textForm : AllForms) {
                std::vector<Argument> args = {Text(c.search, searchForm), Text(c.text, textForm)};
                if (c.flags) args.push_back(Value::Integer(*c.flags));
                const std::string what = "(" + Quoted(c.search) + " as a " + FormName(searchForm) + ", " +
                                         Quoted(c.text) + " as a " + FormName(textForm) + ", " +
                                         (c.flags ? std::to_string(*c.flags) : "no flags") + ")";
                // A search text in a field of no bytes is no text: the result is the default.
                const bool noSearch = searchForm == Form::Field && c.search.empty();
                ExpectText(Call("BEFOREATC", args), noSearch ? "" : c.before, "BEFOREATC" + what);
                ExpectText(Call("AFTERATC", args), noSearch ? "" : c.after, "AFTERATC" + what);
            }
        }
    }
}

TEST_F(BeforeAfter, ANumberGivesTheEmptyTextAndTheSecondArgumentIsNotLookedAt) {
    for (const char* command : {"BEFOREATC", "AFTERATC"}) {
        Argument field = Text("key = value", Form::Field);
        rt.faults().fieldOffset = -1003;
        // The trace has to start empty: the check below takes a single entry, the returned value,
        // as proof that the field was not asked for.
        rt.clearTrace();
        ExpectText(Call(command, {Value::Integer(5), field, Value::Integer(1)}), "", command);
        EXPECT_TRUE(rt.trace().size() == 1 && rt.trace()[0].code == tav::ServiceReturnValue)
            << command << " looked at its second argument";
        rt.faults().fieldOffset.reset();

        // Flag 1 would hand back the text after a miss, so the empty result shows that a second
        // argument that is no text is not treated as a miss.
        ExpectText(Call(command, {Value::Text("="), Value::Number(1.5, 1), Value::Integer(1)}), "", command);
        rt.variables().assign("flag", Value::Logical(true));
        ExpectText(Call(command, {Value::Text("="), VariableArg{"flag"}, Value::Integer(1)}), "", command);
    }
}

TEST_F(BeforeAfter, LongTexts) {
    const std::string text = std::string(20000, 'a') + " = " + std::string(30000, 'b');
    // The search takes the last a with it, leaving 19999 of 20000; the one below takes the first b
    // and leaves 29999 of 30000.
    ExpectText(Call("BEFOREATC", {Value::Text("A ="), Text(text, Form::Field), Value::Integer(4)}),
               std::string(19999, 'A'), "BEFOREATC");
    ExpectText(Call("AFTERATC", {Value::Text("= b"), Text(text, Form::Variable)}), std::string(29999, 'b'), "AFTERATC");
}

}  // namespace
}  // namespace tavtest
