// CTRIM's scan over a text where it lies. TO1LINE's join has no scan of its own: it is two
// kernels of text/engine/kernels.h.
#pragma once

#include <cstdint>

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

// The part of t[0 .. n-1] that CTRIM keeps for these flags; empty when nothing is left.
TextSpan CtrimSpan(const uint8_t* t, int32_t n, int32_t flags);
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
