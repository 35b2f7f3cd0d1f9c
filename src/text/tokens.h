// Tokens, delimiters and the first word of a text, scanned where the text lies.
#pragma once

#include <cstdint>

#include "text/engine/byte_sets.h"
#include "text/engine/kernels.h"

namespace tav {

enum TokenFlag : int32_t { TokenSpaceEnds = 1 };

enum DelimFlag : int32_t {
    DelimBackwards = 1,
    DelimAllDefaults = 2,    // comma, semicolon and every blank
    DelimBlankDefaults = 4,  // the same without comma and semicolon
};

enum WordFlag : int32_t {
    WordBackwards = 1,
    WordSkipSeparator = 2,
    WordCode = 4,
    WordZeroIsBlank = 8,
};

// The scans below are inline, so that the DLL holds them only where their commands inline
// them: the tests call them too.

inline int32_t CountTokens(const uint8_t* t, int32_t n, int32_t flags) {
    return CountTokenFields(t, n, (flags & TokenSpaceEnds) != 0);
}

inline constexpr ByteClass DelimitersWithoutSpaceClass = ClassOf(ListSeparators | LineBlanks);
inline constexpr ByteClass AllDelimitersClass = ClassOf(ListSeparators | Blanks);

// ATDELIM's delimiters when it is given none of its own: comma, semicolon, the line
// breaks, VT, FF, Ctrl-Z and NUL; with DelimAllDefaults space and TAB too, with
// DelimBlankDefaults the blanks alone.
inline const ByteClass& DefaultDelimiterClass(int32_t flags) {
    if (flags & DelimAllDefaults) return AllDelimitersClass;
    if (flags & DelimBlankDefaults) return BlankClass;
    return DelimitersWithoutSpaceClass;
}

// Where ATDELIM's search starts: the index of the first non-blank byte at or after the
// start index s (counted from the end when backwards), or -1 when there is none.
inline int32_t DelimiterSearchStart(const uint8_t* t, int32_t n, int32_t s, bool backwards) {
    if (s < 0) s = 0;
    if (s >= n) return -1;
    // ATDELIM passes over the blanks before it searches.
    if (backwards) return FindLastNotIn(t, n - s, BlankClass);
    const int32_t at = s + FindNotIn(t + s, n - s, BlankClass);
    return at == n ? -1 : at;
}

// The position (from 1) of the first delimiter met from index p on, 0 when none.
inline int32_t DelimiterPosition(const uint8_t* t, int32_t n, int32_t p, bool backwards, const ByteClass& delimiters) {
    const int32_t at = backwards ? FindLastIn(t, p + 1, delimiters) : p + FindIn(t + p, n - p, delimiters);
    return at < 0 || at >= n ? 0 : at + 1;
}

// ATWORD's result, a position or a code, for a text of n >= 0 bytes.
int32_t WordPosition(const uint8_t* t, int32_t n, int32_t flags);

// The plain twins, which the fast scans are tested and fuzzed against (text/twins/,
// in the tests' build alone).
namespace plain {
int32_t CountTokens(const uint8_t* t, int32_t n, int32_t flags);
int32_t DelimiterSearchStart(const uint8_t* t, int32_t n, int32_t s, bool backwards);
int32_t DelimiterPosition(const uint8_t* t, int32_t n, int32_t p, bool backwards, const ByteSet& delimiters);
int32_t WordPosition(const uint8_t* t, int32_t n, int32_t flags);
// ATDELIM's delimiters as the plain search takes them: its default sets, and the bytes of
// a text given as its own.
const ByteSet& DefaultDelimiters(int32_t flags);
ByteSet DelimitersOf(const uint8_t* bytes, int32_t n);
}  // namespace plain

}  // namespace tav
