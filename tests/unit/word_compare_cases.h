// The cases of ATCW and EQC, shared by the tests of the scans alone and of the commands
// run through the reference host with every form of text argument.
#pragma once

#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

#include "text/word_compare.h"

namespace tavtest {

// Texts keep embedded NUL bytes: "x\0ab"_t is four bytes.
inline std::string operator""_t(const char* s, size_t n) { return std::string(s, n); }

// The scan tests hand these fields straight to SearchWord, while the command tests pass the same
// row as four ATCW arguments in several forms. A new row therefore has to hold by both routes.
// Rows are filled by position, so the order of the fields is part of the table.
struct AtcwCase {
    // Stands for the row in failure output. Just the pointer is kept, so it must be a literal or
    // other text that lives as long as the table.
    const char* label;
    // Blanks and NULs at its ends are trimmed before the search: "  word\t\r\n" is found in "a
    // word" at 3. A word that trims to nothing asks for the first empty list item, so " \t" in
    // ",a" gives 1. A plain literal ends at its first NUL; such rows need _t.
    std::string word;
    // Blanks here are not trimmed off and count towards the position. A high byte before a hex
    // digit needs a split literal: "\xE9" "ab" is three bytes, while the unsplit form would read
    // as one long escape.
    std::string text;
    // Counts accepted matches, not candidates: the third "ab" of "ab,ab;ab|ab" gives 0 while a bar
    // is no boundary, and 7 once WordWiderBoundaries makes it one. 0 acts as 1; -1 takes the first
    // match without boundary tests, so "xaby" gives 2. Stay within -1 to 32767, since the command
    // turns values such as -2 and 32768 into 1.
    int32_t occurrence;  // as the scan takes it, already checked
    // Flags interact: WordItemNumber clears WordWiderBoundaries and WordAbbreviation,
    // WordNonIdentifier wins over WordWiderBoundaries, and WordAligned has no effect unless the
    // occurrence is -1.
    uint32_t options;
    // Byte position counted from 1, or 0 for no match. With WordItemNumber it is the number of the
    // list item: "cc" in "aa, bb, cc" has two commas before it and gives 3. An empty last item
    // lies one past the text, so the four bytes "a,  " give 5.
    int32_t expected;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// AtcwCase; without it a failure would not print the label.
inline std::ostream& operator<<(std::ostream& os, const AtcwCase& c) { return os << c.label; }

// The table is built on the first call, so it does not depend on the order in which source files
// initialise their statics. The least obvious rows are those of WordAligned, which gives the place
// of the equal byte, not of the start. For "abc" in "xxxacxx" the start at byte 3 pairs x, a, c
// with a, b, c and meets an equal c at byte 5; the start at byte 4 would meet its a at once, but
// comes later, so the answer is 5.
inline const std::vector<AtcwCase>& AtcwCases() {
    using namespace tav;
    // clang-format off
    static const std::vector<AtcwCase> cases = {
        // whole words and their boundaries
        {"case-insensitive between spaces", "word", "A WORD here", 1, 0, 3},
        {"inside a longer word is skipped", "word", "swordfish word", 1, 0, 11},
        {"word followed by a letter is skipped", "word", "words word", 1, 0, 7},
        {"the whole text", "word", "word", 1, 0, 1},
        {"text shorter than the word", "word", "wor", 1, 0, 0},
        {"not there", "word", "a ward", 1, 0, 0},
        {"word trimmed of blanks", "  word\t\r\n", "a word", 1, 0, 3},
        {"NUL bounds a word", "ab", "x\0ab"_t, 1, 0, 3},
        {"overlapping candidates", "aa", "aaa aa", 1, 0, 5},
        {"high bytes do not fold", "\xC9", "\xE9", 1, 0, 0},
        {"an apostrophe binds", "ab", "l'ab", 1, 0, 0},
        {"high bytes between blanks", "\xC9t\xC9", "l \xC9t\xC9 x", 1, 0, 3},
        // occurrences
        {"first of a list", "ab", "ab,ab;ab|ab", 1, 0, 1},
        {"occurrence 0 is the first", "ab", "ab,ab;ab|ab", 0, 0, 1},
        {"second", "ab", "ab,ab;ab|ab", 2, 0, 4},
        {"a bar is no boundary by default", "ab", "ab,ab;ab|ab", 3, 0, 0},
        {"option 1: bar bounds", "ab", "ab,ab;ab|ab", 3, WordWiderBoundaries, 7},
        {"option 1: fourth", "ab", "ab,ab;ab|ab", 4, WordWiderBoundaries, 10},
        {"option 1: no fifth", "ab", "ab,ab;ab|ab", 5, WordWiderBoundaries, 0},
        {"option 1: colon and slash", "ab", "x:ab/y", 1, WordWiderBoundaries, 3},
        {"colon is no boundary by default", "ab", "x:ab/y", 1, 0, 0},
        {"occurrence -1 skips the boundary tests", "ab", "xaby", -1, 0, 2},
        {"occurrence -1 takes the first", "ab", "abab", -1, 0, 1},
        // option 2
        {"option 2: punctuation bounds", "ab", "x.ab-y", 1, WordNonIdentifier, 3},
        {"period is no boundary by default", "ab", "x.ab-y", 1, 0, 0},
        {"option 2 over option 1", "ab", "x.ab-y", 1, WordNonIdentifier | WordWiderBoundaries, 3},
        {"option 2: a digit binds", "ab", "ab1 ab", 1, WordNonIdentifier, 5},
        {"option 2: underscore binds", "ab", "_ab", 1, WordNonIdentifier, 0},
        {"option 2: a high byte bounds", "ab", "\xE9" "ab", 1, WordNonIdentifier, 2},
        {"option 2 leaves blanks as bounds", "ab", "x ab\t", 1, WordNonIdentifier, 3},
        {"option 2: capitals bind", "ab", "Aab abZ ab", 1, WordNonIdentifier, 9},
        // option 4
        {"option 4: first aligned equal byte", "abc", "xxbx", -1, WordAligned, 3},
        {"option 4 compares exactly", "ABC", "xxbx", -1, WordAligned, 0},
        {"option 4 needs occurrence -1", "ab", "x ab", 1, WordAligned, 3},
        {"option 4 without an aligned byte", "abc", "xyzxyz", -1, WordAligned, 0},
        {"option 4: an aligned byte past the word's length", "ab", "xxab", -1, WordAligned, 3},
        {"option 4: a later byte with an earlier start", "abc", "xxxacxx", -1, WordAligned, 5},
        {"option 4 with abbreviation near the text's end", "abcd", "xxxxax", -1, WordAligned | WordAbbreviation, 5},
        // option 8
        {"option 8: third item", "cc", "aa, bb, cc", 1, WordItemNumber, 3},
        {"option 8: spaces make no items", "cc", "aa bb cc", 1, WordItemNumber, 1},
        {"option 8: CR and LF count each", "bb", "aa\r\nbb", 1, WordItemNumber, 3},
        {"option 8: semicolon counts", "bb", "aa;bb", 1, WordItemNumber, 2},
        {"option 8 clears option 1", "bb", "aa |bb", 1, WordItemNumber | WordWiderBoundaries, 0},
        {"option 8: bar and space do not count", "bb", "aa| bb", 1, WordItemNumber, 1},
        {"option 8 asks for the first", "ab", "ab ab", 2, WordItemNumber, 1},
        {"option 8 clears abbreviation", "defin", "a,def", 1, WordItemNumber | WordAbbreviation, 0},
        {"option 8 counts the match's own start", ",ab", "x ,ab", 1, WordItemNumber, 2},
        {"option 8: not found", "zz", "aa, bb", 1, WordItemNumber, 0},
        // option 256
        {"abbreviation at the text's end", "DEFINITION", "x defi", 1, WordAbbreviation, 3},
        {"abbreviation followed by a letter", "DEFINITION", "x defix", 1, WordAbbreviation, 0},
        {"abbreviation longer than the text", "DEFINITION", "defi", 1, WordAbbreviation, 1},
        {"abbreviation of one letter", "abc", "x a y", 1, WordAbbreviation, 3},
        {"abbreviation: second occurrence", "de", "d de", 2, WordAbbreviation, 3},
        {"abbreviation: no leading letter", "abc", "x bc", 1, WordAbbreviation, 0},
        {"abbreviation of the whole word", "abc", "abc,", 1, WordAbbreviation, 1},
        // the empty word: the first empty list item
        {"empty: leading comma", "", ",a", 1, 0, 1},
        {"empty: second comma closes an empty item", "", "a,,b", 1, 0, 3},
        {"empty: item number", "", "a,,b", 1, WordItemNumber, 2},
        {"empty: semicolons", "", "a;;", 1, 0, 3},
        {"empty: blanks before the first separator", "", " ,a", 1, 0, 2},
        {"empty: ends with a comma and blanks", "", "a,  ", 1, 0, 5},
        {"empty: ends with a comma, item number", "", "a,b,", 1, WordItemNumber, 2},
        {"empty: no separator", "", "abc", 1, 0, 0},
        {"empty: every item filled", "", "a, b", 1, 0, 0},
        {"empty: blanks only", "", "   ", 1, 0, 0},
        {"empty: abbreviation finds nothing", "", "a,,b", 1, WordAbbreviation, 0},
        {"blank word is empty", " \t", ",a", 1, 0, 1},
        {"NUL word is empty", "\0"_t, "a,,", 1, 0, 3},
        // no text to search
        {"empty text", "a", "", 1, 0, 0},
        {"empty word, empty text", "", "", 1, 0, 0},
    };
    // clang-format on
    return cases;
}

// One comparison, run both on plain bytes through TrimmedEqual and as an EQC call. The two texts
// are not interchangeable: in the prefix and suffix modes the second is looked for in the first.
struct EqcCase {
    const char* label;
    // Blanks and NULs at the ends are trimmed on both sides before comparing; inner ones count, so
    // "a b" and "a  b" differ.
    std::string first;
    std::string second;
    // 0 and 4 compare whole, 2 compares a suffix, and 1, 3 and -1 a prefix. The rows for 3, 4 and
    // -1 pin down values beyond the three plain ones.
    int32_t mode;
    // The answer for two texts that are present. The command test overrides it with false where an
    // empty string is passed as a field.
    bool expected;
};

inline std::ostream& operator<<(std::ostream& os, const EqcCase& c) { return os << c.label; }

// The blank rows mark an edge that a plain prefix test would miss: "  " against "" is true in mode
// 1, yet "abc" against " " is false, because a side that trims to nothing matches nothing but
// another such side.
inline const std::vector<EqcCase>& EqcCases() {
    static const std::vector<EqcCase> cases = {
        {"case and blanks differ", " Hello\t", "hELLO\r\n", 0, true},
        {"different texts", "abc", "abd", 0, false},
        {"different lengths", "abc", "ab", 0, false},
        {"empty and blank", "", "   ", 0, true},
        {"blank and empty", " \t", "", 0, true},
        {"empty and text", "", "x", 0, false},
        {"text and blank", "x", "  ", 0, false},
        {"NUL is blank", "ab\0"_t, "AB", 0, true},
        {"inner blanks count", "a b", "a  b", 0, false},
        {"high bytes do not fold", "\xE9", "\xC9", 0, false},
        {"letters fold only with letters", "[", "{", 0, false},
        {"prefix", "Hello World", "hello", 1, true},
        {"prefix after trimming", "  Hello World", " hello ", 1, true},
        {"not a prefix", "Hello World", "world", 1, false},
        {"prefix longer than the text", "ab", "abc", 1, false},
        {"suffix", "Hello World", "WORLD", 2, true},
        {"suffix after trimming", "Hello World  ", " world", 2, true},
        {"not a suffix", "Hello World", "hello", 2, false},
        {"suffix longer than the text", "bc", "abc", 2, false},
        {"mode 3 is a prefix", "Hello World", "hello", 3, true},
        {"mode 3 is no suffix", "Hello World", "world", 3, false},
        {"mode 4 compares whole", "Hello World", "hello", 4, false},
        {"mode 4 whole match", "abc", "ABC", 4, true},
        {"mode -1 is a prefix", "abc", "a", -1, true},
        {"prefix of a blank text", "  ", "", 1, true},
        {"prefix: one blank side", "abc", " ", 1, false},
    };
    return cases;
}

}  // namespace tavtest
