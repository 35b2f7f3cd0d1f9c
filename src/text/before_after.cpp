// Cutting a text at the first occurrence of a search text: the spans, and the commands.
//   BEFOREATC(search, text [, flags])   the trimmed text before it
//   AFTERATC(search, text [, flags])    the trimmed text after it
#include "text/before_after.h"

#include <array>

#include "bridge/args.h"
#include "bridge/commands.h"
#include "bridge/services.h"
#include "text/engine/byte_sets.h"
#include "text/engine/kernels.h"
#include "text/engine/word_matcher.h"
#include "text/span_result.h"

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

TextSpan Before(const uint8_t* s, int32_t m, const uint8_t* t, int32_t n, int32_t flags) {
    const Search found = Find(s, m, t, n, (flags & CutAnyChar) != 0);
    switch (found.outcome) {
    case Search::Found: return Trimmed(t, 0, found.position - 1);
    case Search::Missing: return (flags & CutWholeIfMissing) ? Trimmed(t, 0, n - 1) : TextSpan{};
    case Search::Empty: break;
    }
    return {};
}

TextSpan After(const uint8_t* s, int32_t m, const uint8_t* t, int32_t n, int32_t flags) {
    const bool anyChar = (flags & CutAnyChar) != 0;
    const Search found = Find(s, m, t, n, anyChar);
    switch (found.outcome) {
    case Search::Found: return Trimmed(t, found.position + (anyChar ? 1 : m), n - 1);
    case Search::Missing: return (flags & CutWholeIfMissing) ? Trimmed(t, 0, n - 1) : TextSpan{};
    case Search::Empty: break;
    }
    return {};
}

}  // namespace

// The same scans for the tests. The handlers call Before and After themselves, so that the
// compiler inlines them there: through these a short text paid for a call.
TextSpan BeforeSpan(const uint8_t* s, int32_t m, const uint8_t* t, int32_t n, int32_t flags) {
    return Before(s, m, t, n, flags);
}
TextSpan AfterSpan(const uint8_t* s, int32_t m, const uint8_t* t, int32_t n, int32_t flags) {
    return After(s, m, t, n, flags);
}

CaseChange CutCase(int32_t flags) {
    if (flags & CutUpper) return CaseChange::Upper;
    if (flags & CutLower) return CaseChange::Lower;
    return CaseChange::None;
}

namespace {

using SpanOf = TextSpan (*)(const uint8_t*, int32_t, const uint8_t*, int32_t, int32_t);

// The search text is argument 1, the text cut is argument 2; when argument 1 gives no
// text, argument 2 is never looked at. The result is handed over while both are held; the
// pending error is answered, and raised once they are released.
int32_t HandOverCut(ArgBlock* args, SpanOf spanOf) {
    int32_t pendingError = 0;
    TextArg search;
    TextArg text;
    TextResult result;
    if (ResolveText(args->arg(1), search, pendingError) && ResolveText(args->arg(2), text, pendingError)) {
        const int32_t flags = RawIntegerArgOr(args, 3, 0);
        const TextSpan span = spanOf(search.bytes, search.length, text.bytes, text.length, flags);
        AssignSpan(result, text.bytes, span, CutCase(flags), pendingError);
    }
    ReturnText(result, pendingError);
    return pendingError;
}

void Cut(ArgBlock* args, SpanOf spanOf) {
    if (const int32_t error = HandOverCut(args, spanOf)) RaiseError(error);
}

}  // namespace

void TAV_FASTCALL BEFOREATC(ArgBlock* args) { Cut(args, Before); }

void TAV_FASTCALL AFTERATC(ArgBlock* args) { Cut(args, After); }

}  // namespace tav
