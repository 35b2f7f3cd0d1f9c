// Cutting a text at the first occurrence of a search text: the spans, and the commands.
//   BEFOREATC(search, text [, flags])   the trimmed text before it
//   AFTERATC(search, text [, flags])    the trimmed text after it
#include "text/before_after.h"

#include "bridge/args.h"
#include "bridge/commands.h"
#include "text/byte_sets.h"

namespace tav {

namespace {

struct Search {
    enum Outcome { Empty, Missing, Found } outcome;
    int32_t position;
};

// The text is searched from its first non-blank byte on. In character mode the last
// m - 1 bytes are never looked at, as the whole-text search would not either.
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

}  // namespace

TextSpan BeforeSpan(const uint8_t* s, int32_t m, const uint8_t* t, int32_t n, int32_t flags) {
    const Search found = Find(s, m, t, n, (flags & CutAnyChar) != 0);
    switch (found.outcome) {
    case Search::Found: return Trimmed(t, 0, found.position - 1);
    case Search::Missing: return (flags & CutWholeIfMissing) ? Trimmed(t, 0, n - 1) : TextSpan{};
    case Search::Empty: break;
    }
    return {};
}

TextSpan AfterSpan(const uint8_t* s, int32_t m, const uint8_t* t, int32_t n, int32_t flags) {
    const bool anyChar = (flags & CutAnyChar) != 0;
    const Search found = Find(s, m, t, n, anyChar);
    switch (found.outcome) {
    case Search::Found: return Trimmed(t, found.position + (anyChar ? 1 : m), n - 1);
    case Search::Missing: return (flags & CutWholeIfMissing) ? Trimmed(t, 0, n - 1) : TextSpan{};
    case Search::Empty: break;
    }
    return {};
}

CaseChange CutCase(int32_t flags) {
    if (flags & CutUpper) return CaseChange::Upper;
    if (flags & CutLower) return CaseChange::Lower;
    return CaseChange::None;
}

namespace {

using SpanOf = TextSpan (*)(const uint8_t*, int32_t, const uint8_t*, int32_t, int32_t);

// The search text is argument 1, the text cut is argument 2; when argument 1 gives no
// text, argument 2 is never looked at.
void Cut(ArgBlock* args, SpanOf spanOf) {
    int32_t pendingError = 0;
    TextArg search;
    TextArg text;
    TextResult result;
    if (ResolveTextArg(args, 1, search, pendingError) && ResolveTextArg(args, 2, text, pendingError)) {
        const int32_t flags = RawIntegerArg(args, 3, 0);
        const TextSpan span = spanOf(search.bytes, search.length, text.bytes, text.length, flags);
        AssignSpan(result, text.bytes, span, CutCase(flags), pendingError);
    }
    FinishText(result, pendingError, search, &text);
}

}  // namespace

void TAV_FASTCALL BEFOREATC(ArgBlock* args) { Cut(args, BeforeSpan); }

void TAV_FASTCALL AFTERATC(ArgBlock* args) { Cut(args, AfterSpan); }

}  // namespace tav
