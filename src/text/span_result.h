// A span of a text argument handed back as a text command's result, its case changed as the
// command was asked: the glue between the pure scans (text_span.h) and TextResult.
#pragma once

#include <cstdint>

#include "text/engine/kernels.h"
#include "text/text_arg.h"
#include "text/text_span.h"

namespace tav {

// Copies n bytes, the case of ASCII letters changed as asked: one pass of a copy kernel.
inline void CopyWithCase(uint8_t* out, const uint8_t* in, int32_t n, CaseChange change) {
    switch (change) {
    case CaseChange::None: CopyBytes(out, in, n); break;
    case CaseChange::Upper: CopyUpper(out, in, n); break;
    case CaseChange::Lower: CopyLower(out, in, n); break;
    }
}

// The span of `bytes` as a text result, its case changed as asked. An empty span leaves the
// result empty.
inline void AssignSpan(TextResult& result, const uint8_t* bytes, TextSpan span, CaseChange change,
                       int32_t& pendingError) {
    if (span.empty()) return;
    if (uint8_t* out = result.allocate(static_cast<uint32_t>(span.length), pendingError))
        CopyWithCase(out, bytes + span.start, span.length, change);
}

}  // namespace tav
