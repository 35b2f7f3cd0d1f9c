// Cutting a text at the first occurrence of a search text, ignoring ASCII case.
#pragma once

#include <cstdint>

#include "text/text_span.h"

namespace tav {

enum CutFlag : int32_t {
    CutWholeIfMissing = 1,
    CutAnyChar = 2,
    CutUpper = 4,
    CutLower = 8,
};

// The fast scans, BeforeSpan and AfterSpan, are in before_after_spans.h.
inline CaseChange CutCase(int32_t flags) {
    if (flags & CutUpper) return CaseChange::Upper;
    if (flags & CutLower) return CaseChange::Lower;
    return CaseChange::None;
}

// The plain twins, which the fast scans are tested and fuzzed against (text/twins/,
// in the tests' build alone).
namespace plain {
TextSpan BeforeSpan(const uint8_t* s, int32_t m, const uint8_t* t, int32_t n, int32_t flags);
TextSpan AfterSpan(const uint8_t* s, int32_t m, const uint8_t* t, int32_t n, int32_t flags);
}  // namespace plain

}  // namespace tav
