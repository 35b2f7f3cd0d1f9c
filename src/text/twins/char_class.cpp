// The plain twins of ATDIGIT, ATNONDIGIT and ATNONALNUM (text/char_class.cpp): byte loops the
// fast scans are tested and fuzzed against. Built into tavrin_twins, which only the tests and
// the fuzz targets link.
#include "text/char_class.h"

#include "text/engine/byte_sets.h"

namespace tav::plain {

namespace {

constexpr ByteSet BlanksAndSigns = Blanks | Signs;

}  // namespace

// Answers a 1-based position counted from the start of the text in both directions, or 0 when the
// scan finds nothing.
int32_t DigitPosition(const uint8_t* t, int32_t n, int32_t options) {
    const bool backwards = (options & DigitBackwards) != 0;
    const uint8_t lowest = (options & DigitNonZero) ? '1' : '0';
    // Signs count as hits only in a forward search that also accepts '0'; otherwise this option
    // has no effect.
    const bool signsFound = (options & DigitSigns) && !backwards && !(options & DigitNonZero);
    const bool strict = (options & DigitOnlyZerosAndSigns) != 0;
    for (int32_t i = 0; i < n; ++i) {
        const int32_t at = backwards ? n - 1 - i : i;
        const uint8_t c = t[at];
        if (c >= lowest && c <= '9') return at + 1;
        if (signsFound && Signs(c)) return at + 1;
        // Matters when '0' is no hit: with DigitNonZero, "+007" passes the sign and zeros and
        // gives 4, while "x7" ends at the x with 0.
        if (strict && c != '0' && !Signs(c)) return 0;
    }
    return 0;
}

int32_t NonDigitResult(const uint8_t* t, int32_t n, int32_t options) {
    const bool backwards = (options & NonDigitBackwards) != 0;
    const ByteSet& skip = (options & NonDigitSkipSigns) && !backwards ? BlanksAndSigns : Blanks;
    for (int32_t i = 0; i < n; ++i) {
        const int32_t at = backwards ? n - 1 - i : i;
        const uint8_t c = t[at];
        if (IsDigit(c) || skip(c)) continue;
        // The code is signed, so byte 0xE9 comes back as -23.
        return (options & NonDigitCode) ? static_cast<int8_t>(c) : at + 1;
    }
    return 0;
}

int32_t NonAlnumPosition(const uint8_t* t, int32_t n, int32_t options) {
    int32_t i = 0;
    while (i < n && Blanks(t[i])) ++i;
    // Tells an empty text (0) from one of blanks alone (-1).
    if (i == n) return n == 0 ? 0 : -1;
    const bool underscoreStops = (options & NonAlnumUnderscoreStops) != 0;
    const bool periodStops = (options & NonAlnumPeriodStops) != 0;
    // Only leading blanks are skipped; a later one stops the scan, so "  ab c" gives 5.
    for (; i < n; ++i) {
        const uint8_t c = t[i];
        if (IsLetter(c) || IsDigit(c)) continue;
        if (c == '_' && !underscoreStops) continue;
        if (c == '.' && !periodStops) continue;
        return i + 1;
    }
    return 0;
}

}  // namespace tav::plain
