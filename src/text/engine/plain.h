// The plain twin of every kernel of kernels.h: a byte loop a reader checks at a glance. The
// tests and fuzz/vector_scan_fuzz hold each kernel equal to its twin on every vector path,
// and the kernels' own byte loops (loops.inc) call these for what no vector takes. Inline,
// so that they cost the library nothing where nothing calls them.
#pragma once

#include <cstdint>

#include "text/engine/byte_class.h"
#include "text/engine/byte_sets.h"

namespace tav::plain {

inline int32_t FindIn(const uint8_t* t, int32_t n, const ByteClass& c) {
    for (int32_t i = 0; i < n; ++i)
        if (c(t[i])) return i;
    return n;
}
inline int32_t FindNotIn(const uint8_t* t, int32_t n, const ByteClass& c) {
    for (int32_t i = 0; i < n; ++i)
        if (!c(t[i])) return i;
    return n;
}
inline int32_t FindLastIn(const uint8_t* t, int32_t n, const ByteClass& c) {
    for (int32_t i = n - 1; i >= 0; --i)
        if (c(t[i])) return i;
    return -1;
}
inline int32_t FindLastNotIn(const uint8_t* t, int32_t n, const ByteClass& c) {
    for (int32_t i = n - 1; i >= 0; --i)
        if (!c(t[i])) return i;
    return -1;
}
inline uint32_t CountIn(const uint8_t* t, int32_t n, const ByteClass& c) {
    uint32_t count = 0;
    for (int32_t i = 0; i < n; ++i) count += c(t[i]) ? 1 : 0;
    return count;
}
inline void CopyBytes(uint8_t* out, const uint8_t* in, int32_t n) {
    for (int32_t i = 0; i < n; ++i) out[i] = in[i];
}
inline void CopyUpper(uint8_t* out, const uint8_t* in, int32_t n) {
    for (int32_t i = 0; i < n; ++i) out[i] = UpperAscii(in[i]);
}
inline void CopyLower(uint8_t* out, const uint8_t* in, int32_t n) {
    for (int32_t i = 0; i < n; ++i) out[i] = LowerAscii(in[i]);
}
inline int32_t CommonLengthIgnoringCase(const uint8_t* a, const uint8_t* b, int32_t n) {
    int32_t i = 0;
    while (i < n && SameIgnoringCase(a[i], b[i])) ++i;
    return i;
}
inline bool EqualIgnoringCase(const uint8_t* a, const uint8_t* b, int32_t n) {
    return CommonLengthIgnoringCase(a, b, n) == n;
}
inline int32_t FindPair(const uint8_t* t, int32_t from, int32_t last, FoldedByte first, FoldedByte second,
                        int32_t distance, const ByteClass* before = nullptr) {
    for (int32_t i = from; i <= last; ++i)
        if (first(t[i]) && second(t[i + distance]) && (before == nullptr || i == 0 || (*before)(t[i - 1]))) return i;
    return -1;
}

// TO1LINE's joined length: every CR becomes two bytes, every LF none.
inline uint32_t JoinedLength(const uint8_t* t, int32_t n) {
    // Unsigned: a text of CRs above 1 GiB doubles past the signed range.
    uint32_t length = static_cast<uint32_t>(n);
    for (int32_t i = 0; i < n; ++i) {
        if (t[i] == '\r') ++length;
        else if (t[i] == '\n') --length;
    }
    return length;
}

// Writes TO1LINE's joined line, JoinedLength(t, n) bytes, to out.
inline void JoinLines(const uint8_t* t, int32_t n, uint8_t* out) {
    for (const uint8_t* const end = t + n; t != end; ++t) {
        if (*t == '\r') {
            *out++ = ';';
            *out++ = ' ';
        } else if (*t != '\n') {
            *out++ = *t;
        }
    }
}

// TOKENCOUNT's count, as a loop over three states.
inline int32_t CountTokenFields(const uint8_t* t, int32_t n, bool spaceEnds) {
    enum State { Outside, Inside, AfterSeparator };
    int32_t count = 0;
    State state = Outside;
    for (int32_t i = 0; i < n; ++i) {
        const uint8_t c = t[i];
        if (ListSeparators(c)) {
            // The first separator counts the empty field before it and leaves the state
            // outside, so that the token after it is counted too.
            if (count != 0) state = AfterSeparator;
            ++count;
        } else if (!spaceEnds && state == Inside && (c == ' ' || c == '\t')) {
            // inside a token, a space or TAB belongs to it
        } else if (Blanks(c)) {
            if (state == Inside) state = Outside;
        } else {
            if (state == Outside) ++count;
            state = Inside;
        }
    }
    return count;
}

}  // namespace tav::plain
