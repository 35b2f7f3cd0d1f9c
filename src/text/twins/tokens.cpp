// The plain twins of TOKENCOUNT, ATDELIM and ATWORD (text/tokens.cpp): byte loops the fast
// scans are tested and fuzzed against. Built into tavrin_twins, which only the tests and the
// fuzz targets link.
#include "text/tokens.h"

#include "text/engine/byte_sets.h"
#include "text/engine/plain.h"

namespace tav::plain {

namespace {

constexpr ByteSet DelimitersWithoutSpace = ListSeparators | LineBlanks;
constexpr ByteSet AllDelimiters = ListSeparators | Blanks;

}  // namespace

const ByteSet& DefaultDelimiters(int32_t flags) {
    if (flags & DelimAllDefaults) return AllDelimiters;
    if (flags & DelimBlankDefaults) return Blanks;
    return DelimitersWithoutSpace;
}

ByteSet DelimitersOf(const uint8_t* bytes, int32_t n) {
    ByteSet set;
    for (int32_t i = 0; i < n; ++i) set = set | ByteSet{bytes[i]};
    return set;
}

int32_t CountTokens(const uint8_t* t, int32_t n, int32_t flags) {
    return plain::CountTokenFields(t, n, (flags & TokenSpaceEnds) != 0);
}

int32_t DelimiterSearchStart(const uint8_t* t, int32_t n, int32_t s, bool backwards) {
    for (int32_t i = s < 0 ? 0 : s; i < n; ++i) {
        const int32_t at = backwards ? n - 1 - i : i;
        // ATDELIM passes over the blanks before it searches.
        if (!Blanks(t[at])) return at;
    }
    return -1;
}

int32_t DelimiterPosition(const uint8_t* t, int32_t n, int32_t p, bool backwards, const ByteSet& delimiters) {
    if (backwards) {
        for (int32_t i = p; i >= 0; --i)
            if (delimiters(t[i])) return i + 1;
    } else {
        for (int32_t i = p; i < n; ++i)
            if (delimiters(t[i])) return i + 1;
    }
    return 0;
}

int32_t WordPosition(const uint8_t* t, int32_t n, int32_t flags) {
    const ByteSet& blank = (flags & WordZeroIsBlank) ? BlanksAndZero : Blanks;
    const bool backwards = (flags & WordBackwards) != 0;
    bool mayskip = (flags & WordSkipSeparator) != 0;
    for (int32_t i = 0; i < n; ++i) {
        const int32_t at = backwards ? n - 1 - i : i;
        const uint8_t c = t[at];
        if (blank(c)) continue;
        if (mayskip && ListSeparators(c)) {
            mayskip = false;
            continue;
        }
        return (flags & WordCode) ? static_cast<int8_t>(c) : at + 1;
    }
    return 0;
}

}  // namespace tav::plain
