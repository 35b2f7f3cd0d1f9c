// CTRIM and TO1LINE through the reference host.
#include <cctype>
#include <optional>
#include <string>

#include "text_host.h"
#include "vector_paths.h"

using namespace std::string_literals;

namespace tavtest {
namespace {

class Trim : public TextHost {};

struct TrimCase {
    std::string text;
    std::optional<int32_t> flags;
    std::string expected;
};

TEST_F(Trim, CtrimCases) {
    // clang-format off
    const TrimCase cases[] = {
        {"  abc \r\n", {}, "abc"},
        {" \t\r\n\v\f\x1a\0 "s, {}, ""},
        {"", {}, ""},
        {"\0ab\0"s, {}, "ab"},
        {"a\0 b"s, {}, "a\0 b"s},
        {"  ab  ", 0, "ab"},
        // zeros mixed freely with blanks, at the front only
        {" 0 07x0 ", 16, "7x0"},
        {"000", 16, ""},
        {" 0a", 24, "a"},
        // flags exactly 8 keep leading spaces and TABs, still dropping line breaks
        {" \tabc \t", 8, " \tabc"},
        {"\r\n \tabc", 8, " \tabc"},
        {" \tabc \t", 9, "ABC"},
        {" \t ", 8, ""},
        // the first line
        {"abc  \r\ndef ", 4, "abc"},
        {"a\rb\rc", 4, "a"},
        {"ab\ncd", 4, "ab\ncd"},
        {"ab \r", 4, "ab"},
        {"x \rdef  ", 516, "x \rdef  "},
        {"  \rab", 260, "  \rab"},
        {"  \r\r ab", 260, "  \r\r ab"},
        // one end only
        {"  ab  ", 256, "  ab"},
        {"  ab  ", 512, "ab  "},
        {"  ab  ", 768, "  ab  "},
        {"   ", 256, ""},
        {"   ", 512, ""},
        // ASCII case only
        {" \xe9" "bc9 ", 1, "\xe9" "BC9"},
        {" \xe9" "bc9 ", 3, "\xe9" "BC9"},
        {" AbC\xc9z ", 2, "abc\xc9z"},
        {" [`{@] ", 1, "[`{@]"},
        {"\xa0" "ab\xa0", {}, "\xa0" "ab\xa0"},
    };
    // clang-format on
    for (const TrimCase& c : cases)
        InEveryForm("CTRIM", c.text, c.flags,
                    [&](const CallResult& r, const std::string& what) { ExpectText(r, c.expected, what); });
}

TEST_F(Trim, CtrimOfSomethingElseThanTextIsTheEmptyText) {
    rt.variables().assign("number", Value::Integer(12));
    for (const Argument& arg : {Argument{Value::Integer(12)}, Argument{Value::Number(1.5, 1)},
                                Argument{Value::Logical(true)}, Argument{VariableArg{"number"}}})
        ExpectText(Call("CTRIM", {arg, Value::Integer(1)}), "", "not text");
    ExpectText(Call("CTRIM", {Value::Text("  abc  ", 'V')}), "abc", "a V value");
}

using TrimOnPath = TextHostOnPath;

TEST_P(TrimOnPath, To1lineCases) {
    const std::string a16(16, 'a');
    const TrimCase cases[] = {
        {"a\r\nb\rc\nd", {}, "a; b; cd"},
        {"abc", {}, "abc"},
        {"\n\n", {}, ""},
        {"", {}, ""},
        {"\r", {}, "; "},
        {"\r\n\r\n", {}, "; ; "},
        {" a \t\v\f\x1a\0 "s, {}, " a \t\v\f\x1a\0 "s},
        {"x\n\ry", {}, "x; y"},
        // Long runs of line feeds fill the result long before the text ends: the rest is then
        // joined by a narrower path where there is one, and at last byte by byte.
        {a16 + std::string(250, '\n') + "b", {}, a16 + "b"},
        {a16 + std::string(190, '\n') + "b", {}, a16 + "b"},  // 191 bytes left to the byte loop
        {a16 + std::string(191, '\n') + "b", {}, a16 + "b"},  // 192 bytes left to the byte loop
        {std::string(250, '\n') + "b", {}, "b"},
        {std::string(250, '\n') + "b\r\nc", {}, "b; c"},
        {a16 + Cycle("\r\n", 250) + std::string(250, '\n') + "b", {}, a16 + Cycle("; ", 250) + "b"},
        // CR LF pairs keep the result as long as the text, so the vector loop runs to its tail.
        {a16 + Cycle("\r\n", 500) + "b", {}, a16 + Cycle("; ", 500) + "b"},
    };
    for (const TrimCase& c : cases)
        InEveryForm("TO1LINE", c.text, std::nullopt,
                    [&](const CallResult& r, const std::string& what) { ExpectText(r, c.expected, what); });
    ExpectText(Call("TO1LINE", {Value::Integer(5)}), "", "a number");
}

INSTANTIATE_TEST_SUITE_P(Paths, TrimOnPath, ::testing::ValuesIn(tav::EveryVectorPath), VectorPathTestName);

TEST_F(Trim, ALongTextIsJoinedWhole) {
    std::string text, joined;
    for (int i = 0; i < 5000; ++i) {
        text += "line " + std::to_string(i) + "\r\n";
        joined += "line " + std::to_string(i) + "; ";
    }
    for (Form form : AllForms) ExpectText(Call("TO1LINE", {Text(text, form)}), joined, FormName(form));
    std::string upper = text.substr(0, text.size() - 2);
    for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    ExpectText(Call("CTRIM", {Text("\t" + text, Form::Field), Value::Integer(1)}), upper, "CTRIM of a long field");
}

}  // namespace
}  // namespace tavtest
