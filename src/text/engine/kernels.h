// The vector kernels under the text scanners: finding the first or last byte in or out of
// a class, counting a class, copying (with an ASCII case change) into a result, comparing
// ignoring case, the candidate filter of the searches, TO1LINE's join and TOKENCOUNT's count.
// Each kernel has a plain twin below (or beside its scanner), a loop a reader can check at a
// glance; the differential fuzz target (fuzz/vector_scan_fuzz.cpp) and the unit tests hold
// every kernel equal to its twin on every vector path.
//
// Each kernel's loop is written once, over a traits type that stands for an instruction set
// (text/engine/loops.inc), and built for each set by the set's own source (sse2.cpp,
// avx2.cpp) into a row of the table of kernels (kernel_table.h). SSE2 is the
// baseline of both builds; the AVX2 row is taken when the processor and the system support
// it (cpuid and XGETBV, asked once when the library loads), and every kernel below calls
// through the row chosen then.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

#include "text/engine/byte_sets.h"

namespace tav {

// --- byte classes ----------------------------------------------------------------------

// A set of bytes in the forms the kernels test it in (loops.inc and the instruction
// sets' sources say which set tests which form): a table for the byte loops and the tails; at
// most eight ranges [lo, lo + width] of the set or of its complement; and for a byte shuffle,
// nibble tables and, where no two members share a low nibble, the members by low nibble. Made
// at compile time for the fixed sets; at run time only for a set an argument gives.
struct ByteClass {
    static constexpr int MaxRanges = 8;
    using Row = std::array<uint8_t, 16>;

    std::array<bool, 256> member{};
    // The set is the union of the ranges, or with `inverted` their complement; rangeCount 0
    // with `tableOnly` means too many ranges either way (the table is used). No range is 256
    // bytes wide: a set of every byte is the complement of none.
    uint8_t rangeCount = 0;
    bool inverted = false;
    bool tableOnly = false;
    std::array<uint8_t, MaxRanges> lo{};
    std::array<uint8_t, MaxRanges> width{};
    // The ranges as a vector compares them, each byte repeated 16 times: x is in range k when
    // x - biasRows[k] (lo + 128) is below limitRows[k] (width - 127) as signed bytes, which
    // takes one subtraction and one signed comparison.
    std::array<Row, MaxRanges> biasRows{};
    std::array<Row, MaxRanges> limitRows{};
    // Nibble tables: bit h & 7 of lowRows[b & 15] (b < 128) or highRows[b & 15] (b >= 128)
    // says whether b, with h = b >> 4, is a member.
    Row lowRows{};
    Row highRows{};
    bool hasHigh = false;
    // When every member is below 128 and no two share a low nibble: soleRows[k] is the member
    // whose low nibble is k, or a byte with another low nibble, which no byte matches there.
    Row soleRows{};
    bool soleByNibble = false;

    constexpr bool operator()(uint8_t b) const { return member[b]; }

    template <typename Member>
    static constexpr ByteClass Of(const Member& isMember) {
        ByteClass c;
        for (int b = 0; b < 256; ++b) c.member[b] = isMember(static_cast<uint8_t>(b));
        c.prepare();
        return c;
    }
    // The bytes of a text, as ATDELIM takes its own delimiters.
    static ByteClass OfBytes(const uint8_t* bytes, int32_t n);

private:
    constexpr int rangesOf(bool value, std::array<uint8_t, MaxRanges>* lows, std::array<uint8_t, MaxRanges>* widths) const {
        int count = 0;
        for (int b = 0; b < 256;) {
            if (member[b] != value) {
                ++b;
                continue;
            }
            int end = b;
            while (end + 1 < 256 && member[end + 1] == value) ++end;
            if (count < MaxRanges && lows != nullptr) {
                (*lows)[count] = static_cast<uint8_t>(b);
                (*widths)[count] = static_cast<uint8_t>(end - b);
            }
            ++count;
            b = end + 1;
        }
        return count;
    }

    constexpr void repeatRanges() {
        for (int k = 0; k < rangeCount; ++k)
            for (int q = 0; q < 16; ++q) {
                biasRows[k][q] = static_cast<uint8_t>(lo[k] + 128);
                limitRows[k][q] = static_cast<uint8_t>(width[k] + 129);
            }
    }

    constexpr void addToTables(uint8_t b) {
        const int h = b >> 4;
        if (h < 8) {
            lowRows[b & 15] = static_cast<uint8_t>(lowRows[b & 15] | (1 << h));
        } else {
            highRows[b & 15] = static_cast<uint8_t>(highRows[b & 15] | (1 << (h & 7)));
            hasHigh = true;
        }
    }

    constexpr void prepareSoleRows() {
        std::array<int, 16> members{};
        soleByNibble = true;
        for (int k = 0; k < 16; ++k) soleRows[k] = static_cast<uint8_t>((k + 1) & 15);
        for (int b = 0; b < 256; ++b) {
            if (!member[b]) continue;
            if (b >= 128 || ++members[b & 15] > 1) soleByNibble = false;
            soleRows[b & 15] = static_cast<uint8_t>(b);
        }
    }

    constexpr void prepare() {
        const int in = rangesOf(true, nullptr, nullptr);
        const int out = rangesOf(false, nullptr, nullptr);
        if (in <= MaxRanges && in <= out) {
            rangeCount = static_cast<uint8_t>(rangesOf(true, &lo, &width));
        } else if (out <= MaxRanges) {
            rangeCount = static_cast<uint8_t>(rangesOf(false, &lo, &width));
            inverted = true;
        } else {
            tableOnly = true;
        }
        repeatRanges();
        for (int b = 0; b < 256; ++b)
            if (member[b]) addToTables(static_cast<uint8_t>(b));
        prepareSoleRows();
    }

};

constexpr ByteClass ClassOf(const ByteSet& set) {
    return ByteClass::Of([&set](uint8_t b) { return set(b); });
}

// The classes of the sets of byte_sets.h that more than one command scans for. They stand
// here, not beside their sets, because a class is the kernels' form of a set.
inline constexpr ByteClass BlankClass = ClassOf(Blanks);
inline constexpr ByteClass LineBlankClass = ClassOf(LineBlanks);
inline constexpr ByteClass BlankOrZeroClass = ClassOf(BlanksAndZero);
inline constexpr ByteClass SeparatorClass = ClassOf(ListSeparators);

// --- the kernels ---------------------------------------------------------------------------
// Texts are a pointer and a length (n >= 0); no kernel reads outside t[0 .. n-1].

// The index of the first byte of t that is (FindIn) or is not (FindNotIn) in the class; n
// when there is none.
int32_t FindIn(const uint8_t* t, int32_t n, const ByteClass& c);
int32_t FindNotIn(const uint8_t* t, int32_t n, const ByteClass& c);
// The index of the last such byte; -1 when there is none.
int32_t FindLastIn(const uint8_t* t, int32_t n, const ByteClass& c);
int32_t FindLastNotIn(const uint8_t* t, int32_t n, const ByteClass& c);
// How many bytes of t are in the class.
uint32_t CountIn(const uint8_t* t, int32_t n, const ByteClass& c);

// n bytes from `in` to `out` (which do not overlap), as they are or with the case of the
// ASCII letters changed.
void CopyBytes(uint8_t* out, const uint8_t* in, int32_t n);
void CopyUpper(uint8_t* out, const uint8_t* in, int32_t n);
void CopyLower(uint8_t* out, const uint8_t* in, int32_t n);

// Whether a[0 .. n-1] and b[0 .. n-1] are equal ignoring the case of ASCII letters; the
// length of their common beginning, so compared (at most n).
bool EqualIgnoringCase(const uint8_t* a, const uint8_t* b, int32_t n);
int32_t CommonLengthIgnoringCase(const uint8_t* a, const uint8_t* b, int32_t n);

// A byte of a search text as the candidate filter compares it: t[i] | mask == value. For a
// letter the mask is 0x20 and both cases pass; any other byte must be equal.
struct FoldedByte {
    uint8_t mask = 0;
    uint8_t value = 0;

    static constexpr FoldedByte Of(uint8_t b) {
        return IsLetter(b) ? FoldedByte{0x20, static_cast<uint8_t>(b | 0x20)} : FoldedByte{0, b};
    }
    constexpr bool operator()(uint8_t b) const { return static_cast<uint8_t>(b | mask) == value; }
};

// The first i in [from, last] where t[i] passes `first` and t[i + distance] passes
// `second` (distance >= 0, and last + distance below the text's length), and, when a class
// `before` is given, t[i - 1] is in it or i is 0; -1 when there is none.
int32_t FindPair(const uint8_t* t, int32_t from, int32_t last, FoldedByte first, FoldedByte second, int32_t distance,
                 const ByteClass* before = nullptr);

// TO1LINE's join: every CR becomes "; ", every LF is left out; `size` is JoinedSize's
// answer, the room at out (all of which is written). Their plain twins are
// plain::JoinedLength and plain::JoinLines (trim.h).
uint32_t JoinedSize(const uint8_t* t, int32_t n);
void JoinLineBreaks(const uint8_t* t, int32_t n, uint8_t* out, uint32_t size);

// TOKENCOUNT's count; its plain twin, with the rules, is plain::CountTokens (tokens.h).
int32_t CountTokenFields(const uint8_t* t, int32_t n, bool spaceEnds);

// --- the vector paths ----------------------------------------------------------------------

// The instruction sets the kernels are built for, each a row of the table of kernels. A path's
// kernels may hand work to those of a path before it in EveryVectorPath (the AVX2 kernels
// take texts shorter than a vector, and the end of a join, with SSE2), never to those of a
// path after it, which the processor may lack.
enum class VectorPath : uint8_t { Sse2, Avx2 };

// Every path, the baseline first: what the tests and the fuzz targets run, each in turn.
inline constexpr std::array<VectorPath, 2> EveryVectorPath = {VectorPath::Sse2, VectorPath::Avx2};

constexpr const char* VectorPathName(VectorPath path) {
    switch (path) {
    case VectorPath::Sse2: return "SSE2";
    case VectorPath::Avx2: return "AVX2";
    }
    return "?";
}

// What the choice of a path reads of the processor and the system: cpuid's highest leaf,
// the ECX of leaf 1 and the EBX of leaf 7 (0 where the processor has no such leaf), and
// XCR0 (0 unless leaf 1 says that the system saves the vector state, OSXSAVE).
struct ProcessorFeatures {
    uint32_t highestLeaf = 0;
    uint32_t leaf1Ecx = 0;
    uint32_t leaf7Ebx = 0;
    uint32_t xcr0 = 0;
};

// Whether a processor and system with these features can take the path.
bool HasVectorPath(VectorPath path, const ProcessorFeatures& features);
// Whether this processor and system can (asked once, when the library loads).
bool HasVectorPath(VectorPath path);
// The widest path this processor and system have.
VectorPath BestVectorPath();
// The path the kernels take: the best one, unless tests chose another.
VectorPath ActiveVectorPath();
// For tests and fuzzing, so that every path runs: takes the row of `path` and answers true
// when this processor and system have it; otherwise answers false and the kernels stay on the
// row they were on.
[[nodiscard]] bool UseVectorPath(VectorPath path);

#ifdef TAV_KERNEL_COUNTS
// The builds of the tests count the kernels that run, by path, so that a test sees that
// a forced path runs its own kernels and none of a wider path (whose answers would agree
// all the same, on a processor that has it). The product counts nothing.
uint32_t KernelCalls(VectorPath path);
void ResetKernelCalls();
#endif

// --- the plain twins -----------------------------------------------------------------------
// The twins of the command scanners built on these kernels live beside those scanners,
// in namespace plain too.

namespace plain {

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
inline bool EqualIgnoringCase(const uint8_t* a, const uint8_t* b, int32_t n) { return CommonLengthIgnoringCase(a, b, n) == n; }
inline int32_t FindPair(const uint8_t* t, int32_t from, int32_t last, FoldedByte first, FoldedByte second, int32_t distance,
                        const ByteClass* before = nullptr) {
    for (int32_t i = from; i <= last; ++i)
        if (first(t[i]) && second(t[i + distance]) && (before == nullptr || i == 0 || (*before)(t[i - 1]))) return i;
    return -1;
}
}  // namespace plain

}  // namespace tav
