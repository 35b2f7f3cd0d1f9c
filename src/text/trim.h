// CTRIM's scan over a text where it lies. TO1LINE's join has no scan of its own: it is two
// kernels of text/engine/kernels.h.
#pragma once

#include <cstdint>

#include "text/engine/kernels.h"
#include "text/text_span.h"

namespace tav {

enum CtrimFlag : int32_t {
    CtrimUpper = 1,
    CtrimLower = 2,
    CtrimFirstLine = 4,
    CtrimKeepLeadingSpaceTab = 8,  // only when it is the whole flags value
    CtrimSkipZeros = 16,
    CtrimNoLeading = 256,
    CtrimNoTrailing = 512,
};

inline constexpr ByteClass CarriageReturnClass = ClassOf(ByteSet{'\r'});

// The part of t[0 .. n-1] that CTRIM keeps for these flags; empty when nothing is left.
// Inline, so that the DLL holds it only where CTRIM inlines it: the tests call it too.
inline TextSpan CtrimSpan(const uint8_t* t, int32_t n, int32_t flags) {
    if (n <= 0) return {};
    int32_t start = 0;
    if ((flags & CtrimNoLeading) == 0) {
        // The leading trim of flags 8 exactly (so without zeros) leaves spaces and TABs.
        const ByteClass& skip = flags == CtrimKeepLeadingSpaceTab ? LineBlankClass
                                : (flags & CtrimSkipZeros)        ? BlankOrZeroClass
                                                                  : BlankClass;
        start = FindNotIn(t, n, skip);
        if (start == n) return {};
    }

    int32_t end = n - 1;
    if ((flags & CtrimNoTrailing) == 0) {
        // Nothing below `start` can end the text: those bytes were skipped as blanks, and
        // where zeros were skipped too, the byte at `start` is no blank and stops the scan.
        const int32_t last = FindLastNotIn(t + start, n - start, BlankClass);
        if (last < 0) return {};
        end = start + last;

        if (flags & CtrimFirstLine) {
            const int32_t cr = start + FindIn(t + start, end - start, CarriageReturnClass);
            if (cr < end) {
                // Only the first CR counts: blanks alone before it leave the end where it is.
                const int32_t before = FindLastNotIn(t + start, cr - start, BlankClass);
                if (before >= 0) end = start + before;
            }
        }
    }
    return SpanFromTo(start, end);
}

inline CaseChange CtrimCase(int32_t flags) {
    if (flags & CtrimUpper) return CaseChange::Upper;
    if (flags & CtrimLower) return CaseChange::Lower;
    return CaseChange::None;
}

// The plain twin, which the fast scan is tested and fuzzed against (text/twins/, in the
// tests' build alone). The join's twins are in text/engine/plain.h.
namespace plain {
TextSpan CtrimSpan(const uint8_t* t, int32_t n, int32_t flags);
}  // namespace plain

}  // namespace tav
