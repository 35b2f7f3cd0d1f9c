// The cases of I2PROPERTY, shared by the tests of the matching alone and of the command
// run through the reference host with every form of text argument.
#pragma once

#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

namespace tavtest {

// One row gives a name, a line and the result the matcher must return for them. A row added to the
// table reaches every suite that runs over it.
struct PropertyCase {
    // Tells the rows apart in test output; no check depends on it.
    const char* label;
    // Handed over with whatever blanks, gaps, leading period or angle brackets the row gives it,
    // since their handling is under test. It may be empty.
    std::string name;
    std::string line;
    // Above 0 this is the 1-based position of the equals sign: in "Caption = Hello" the name takes
    // bytes 1 to 7 and a blank byte 8, so 9. A matched tag gives 1 even with blanks before it.
    // Below 0 the name was found without an equals sign, and the number is the negated count of
    // bytes it takes up: "Cap tion" gives -8, gap included, but trailing blanks do not count. 0
    // means no match.
    int32_t expected;
};

// GoogleTest prints a parameter through this operator; without it a failing row would show as a
// dump of the struct's bytes.
inline std::ostream& operator<<(std::ostream& os, const PropertyCase& c) { return os << c.label; }

inline const std::vector<PropertyCase>& PropertyCases() {
    // Spaces and hyphens are gaps that may differ between name and line: "Back - Color" meets
    // "back--color =" with the sign at 13. A TAB is skipped around the name, but inside it matches
    // only a TAB. After a leading period the name is compared behind the line's first period, so
    // ".Caption" gives 0 for "a.b.Caption =".
    static const std::vector<PropertyCase> cases = {
        // assignments
        {"assignment", "Caption", "Caption = Hello", 9},
        {"leading blanks, other case, no gap", "CAPTION", "  caption= Hello", 10},
        {"equals sign at the end", "Caption", "Caption=", 8},
        {"TAB before the equals sign", "Caption", "Caption\t=1", 9},
        {"more leading blanks than the name is long", "Caption", "          Caption=1", 18},
        {"name with blanks around it", "  Caption \t", "Caption = 1", 9},
        // gap characters
        {"name with a space, line as one word", "Back Color", "BackColor = 1", 11},
        {"name as one word, line with a space", "BackColor", "Back Color = 1", 12},
        {"name with a hyphen", "back-color", "BackColor=1", 10},
        {"line with a hyphen", "BackColor", "Back-Color=1", 11},
        {"gaps on both sides", "Back - Color", "back--color =", 13},
        {"TAB is no gap", "BackColor", "Back\tColor = 1", 0},
        {"TAB matches TAB", "Back\tColor", "Back\tColor = 1", 12},
        {"name ending in a hyphen never matches", "Caption-", "Caption- = 1", 0},
        {"name of hyphens never matches", "- -", "- - = 1", 0},
        // what follows the name
        {"longer name in the line", "Caption", "Captions = 1", 0},
        {"the name alone", "Caption", "Caption", -7},
        {"the name and trailing blanks", "Caption", "Caption  ", -7},
        {"the name, a blank and a word", "Caption", "Caption x", -7},
        {"the name, a blank and a hyphen", "Caption", "Caption -", -7},
        {"the name spread over the whole line", "Caption", "Cap tion", -8},
        {"the name directly followed by a sign", "Caption", "Caption>", 0},
        {"a different name", "Caption", "Title = 1", 0},
        {"the line ends inside the name", "Caption", "Capt", 0},
        // qualified assignments
        {"qualified", ".Caption", "Form1.Caption =", 15},
        {"qualified without a period in the line", ".Caption", "Caption =", 0},
        {"qualified, first period taken", ".Caption", "a.b.Caption =", 0},
        {"qualified with leading blanks", ".caption", "  Form1.CAPTION=2", 16},
        // tags
        {"tag with a bare name", "Caption", "<Caption>", 1},
        {"tag with the name in brackets", "<Caption>", "<Caption>", 1},
        {"tag with blanks inside", "< Caption >", "  < Caption >", 1},
        {"tag without its closing sign", "Caption", "<Caption", 0},
        {"tag with a word before its closing sign", "Caption", "<Caption x>", 0},
        {"tag followed by an equals sign", "Caption", "<Caption=1>", 0},
        {"tag name in brackets against an assignment", "<Caption>", "Caption = 1", 9},
        {"text after the name's closing sign is ignored", "<Caption>junk", "<Caption>", 1},
        {"name with an opening sign only", "<Caption", "<Caption>", 0},
        {"empty brackets", "< >", "<>", 0},
        {"line of a lone opening sign", "Caption", "  <", 0},
        // no name, no line
        {"empty name", "", "Caption = 1", 0},
        {"blank name", " \t ", "Caption = 1", 0},
        {"empty line", "Caption", "", 0},
        {"blank line", "Caption", "   \r\n", 0},
    };
    return cases;
}

}  // namespace tavtest
