// The scans of BEFOREATC and AFTERATC: the trimmed part of t[0 .. n-1] before, or after, the
// first occurrence of s[0 .. m-1] (with CutAnyChar, of any one of its bytes), ignoring ASCII
// case, searched from t's first non-blank byte on. Their linkage is internal: each source
// that includes this holds its own copy, so the handlers' calls inline them and no copy that
// only the tests call sits in tavrin.dll; Find keeps the register arguments a local function
// gets on i386.
#pragma once

#include <array>
#include <cstdint>

#include "text/before_after.h"
#include "text/engine/byte_sets.h"
#include "text/engine/kernels.h"
#include "text/engine/word_matcher.h"
#include "text/text_span.h"

namespace tav {

namespace {

// The pieces the two scans share, kept apart from the names of the sources that include this.
namespace cut {

struct Search {
    enum Outcome { Empty, Missing, Found } outcome;
    int32_t position;
};

// The text is searched from its first non-blank byte on. In character mode the last
// m - 1 bytes are never looked at, as the whole-text search would not either.
Search Find(const uint8_t* s, int32_t m, const uint8_t* t, int32_t n, bool anyChar) {
    if (m == 0) return {Search::Missing, 0};
    if (n == 0) return {Search::Empty, 0};
    const int32_t f = FindNotIn(t, n, BlankClass);
    if (f == n) return {Search::Empty, 0};
    if (n < m || f > n - m) return {Search::Missing, 0};
    int32_t at;
    if (anyChar) {
        // Any byte of the search text, in either case: each lowered byte once, and the
        // capital of each letter.
        std::array<bool, 256> seen{};
        std::array<uint8_t, 256> members;
        int32_t count = 0;
        for (int32_t k = 0; k < m; ++k) {
            const uint8_t c = LowerAscii(s[k]);
            if (seen[c]) continue;
            seen[c] = true;
            members[count++] = c;
            if (IsLetter(c)) members[count++] = UpperAscii(c);
        }
        const ByteClass any = ByteClass::OfBytes(members.data(), count);
        at = f + FindIn(t + f, n - m + 1 - f, any);
        if (at > n - m) at = -1;
    } else {
        WordMatcher matcher(s, m, t, n);
        at = matcher.findWhole(f, n - m);
    }
    return at < 0 ? Search{Search::Missing, 0} : Search{Search::Found, at};
}

TextSpan Trimmed(const uint8_t* t, int32_t from, int32_t to) {
    if (from > to) return {};
    from += FindNotIn(t + from, to - from + 1, BlankClass);
    if (from > to) return {};
    return SpanFromTo(from, from + FindLastNotIn(t + from, to - from + 1, BlankClass));
}

}  // namespace cut

inline TextSpan BeforeSpan(const uint8_t* s, int32_t m, const uint8_t* t, int32_t n, int32_t flags) {
    const cut::Search found = cut::Find(s, m, t, n, (flags & CutAnyChar) != 0);
    switch (found.outcome) {
    case cut::Search::Found: return cut::Trimmed(t, 0, found.position - 1);
    case cut::Search::Missing: return (flags & CutWholeIfMissing) ? cut::Trimmed(t, 0, n - 1) : TextSpan{};
    case cut::Search::Empty: break;
    }
    return {};
}

inline TextSpan AfterSpan(const uint8_t* s, int32_t m, const uint8_t* t, int32_t n, int32_t flags) {
    const bool anyChar = (flags & CutAnyChar) != 0;
    const cut::Search found = cut::Find(s, m, t, n, anyChar);
    switch (found.outcome) {
    case cut::Search::Found: return cut::Trimmed(t, found.position + (anyChar ? 1 : m), n - 1);
    case cut::Search::Missing: return (flags & CutWholeIfMissing) ? cut::Trimmed(t, 0, n - 1) : TextSpan{};
    case cut::Search::Empty: break;
    }
    return {};
}

}  // namespace

}  // namespace tav
