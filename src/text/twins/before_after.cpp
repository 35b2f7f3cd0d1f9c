// The plain twins of BEFOREATC and AFTERATC (text/before_after.cpp): byte loops the fast
// scans are tested and fuzzed against. Built into tavrin_twins, which only the tests and the
// fuzz targets link.
#include "text/before_after.h"

#include "text/engine/byte_sets.h"

namespace tav::plain {

namespace {

struct Search {
    enum Outcome { Empty, Missing, Found } outcome;
    int32_t position;
};

Search Find(const uint8_t* s, int32_t m, const uint8_t* t, int32_t n, bool anyChar) {
    if (m == 0) return {Search::Missing, 0};
    if (n == 0) return {Search::Empty, 0};
    int32_t f = 0;
    while (f < n && Blanks(t[f])) ++f;
    if (f == n) return {Search::Empty, 0};
    if (n < m) return {Search::Missing, 0};
    for (int32_t i = f; i <= n - m; ++i) {
        if (anyChar) {
            for (int32_t k = 0; k < m; ++k)
                if (SameIgnoringCase(t[i], s[k])) return {Search::Found, i};
        } else {
            int32_t k = 0;
            while (k < m && SameIgnoringCase(s[k], t[i + k])) ++k;
            if (k == m) return {Search::Found, i};
        }
    }
    return {Search::Missing, 0};
}

TextSpan Trimmed(const uint8_t* t, int32_t from, int32_t to) {
    while (from <= to && Blanks(t[from])) ++from;
    while (to >= from && Blanks(t[to])) --to;
    return SpanFromTo(from, to);
}

// The result when the search text is missing: the whole text trimmed, on request, or nothing.
TextSpan WholeIfMissing(const uint8_t* t, int32_t n, int32_t flags) {
    return (flags & CutWholeIfMissing) ? Trimmed(t, 0, n - 1) : TextSpan{};
}

}  // namespace

TextSpan BeforeSpan(const uint8_t* s, int32_t m, const uint8_t* t, int32_t n, int32_t flags) {
    const Search found = Find(s, m, t, n, (flags & CutAnyChar) != 0);
    if (found.outcome == Search::Found) return Trimmed(t, 0, found.position - 1);
    return found.outcome == Search::Missing ? WholeIfMissing(t, n, flags) : TextSpan{};
}

TextSpan AfterSpan(const uint8_t* s, int32_t m, const uint8_t* t, int32_t n, int32_t flags) {
    const bool anyChar = (flags & CutAnyChar) != 0;
    const Search found = Find(s, m, t, n, anyChar);
    // A character is one byte long; a search text is m.
    if (found.outcome == Search::Found) return Trimmed(t, found.position + (anyChar ? 1 : m), n - 1);
    return found.outcome == Search::Missing ? WholeIfMissing(t, n, flags) : TextSpan{};
}

}  // namespace tav::plain
