// Small pieces shared by the text scanners: a span of a text, and the ASCII case change
// applied while a result is copied out.
#pragma once

#include <cstdint>

#include "text/engine/byte_sets.h"
#include "text/text_arg.h"
#include "text/engine/kernels.h"

namespace tav {

// Bytes start .. start + length - 1 of a text; length 0 is the empty text.
struct TextSpan {
    int32_t start = 0;
    int32_t length = 0;

    bool empty() const { return length <= 0; }
    friend bool operator==(const TextSpan& a, const TextSpan& b) { return a.start == b.start && a.length == b.length; }
};

constexpr TextSpan SpanFromTo(int32_t first, int32_t last) { return last < first ? TextSpan{} : TextSpan{first, last - first + 1}; }

enum class CaseChange : uint8_t { None, Upper, Lower };

// Copies n bytes, changing the case of ASCII letters only: one pass of the vector kernels
// (their plain twins are plain::CopyBytes, CopyUpper and CopyLower).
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
