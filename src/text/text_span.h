// A span of a text, and the ASCII case change a command asks for its result: what the pure
// scans of CTRIM, BEFOREATC and AFTERATC return.
#pragma once

#include <cstdint>

namespace tav {

// Bytes start .. start + length - 1 of a text; length 0 is the empty text.
struct TextSpan {
    int32_t start = 0;
    int32_t length = 0;

    bool empty() const { return length <= 0; }
    friend bool operator==(const TextSpan& a, const TextSpan& b) { return a.start == b.start && a.length == b.length; }
};

constexpr TextSpan SpanFromTo(int32_t first, int32_t last) {
    return last < first ? TextSpan{} : TextSpan{first, last - first + 1};
}

enum class CaseChange : uint8_t { None, Upper, Lower };

}  // namespace tav
