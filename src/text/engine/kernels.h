// The vector kernels under the text scanners: the first or last byte in or out of a class, a
// class's count, copies with an ASCII case change, the case-blind comparison, the searches'
// candidate filter, TO1LINE's join and TOKENCOUNT's count; and the choice of a vector path.
// Each kernel has a plain twin (plain.h), and the unit tests and fuzz/vector_scan_fuzz hold
// every kernel equal to its twin on every vector path.
//
// Each kernel is written once (loops.inc) and built for each instruction set (sse2.cpp,
// avx2.cpp) into a row of the table of kernels (kernel_table.h). SSE2 is the baseline; the
// AVX2 row is taken where the processor and the system support it, asked once when the
// library loads.
#pragma once

#include <array>
#include <cstdint>

#include "text/engine/byte_class.h"

namespace tav {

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

// The first i in [from, last] where t[i] passes `first` and t[i + distance] passes
// `second` (distance >= 0, and last + distance below the text's length), and, when a class
// `before` is given, t[i - 1] is in it or i is 0; -1 when there is none.
int32_t FindPair(const uint8_t* t, int32_t from, int32_t last, FoldedByte first, FoldedByte second, int32_t distance,
                 const ByteClass* before = nullptr);

// TO1LINE's join: every CR becomes "; ", every LF is left out; `size` is JoinedSize's
// result, the room at out (all of which is written).
uint32_t JoinedSize(const uint8_t* t, int32_t n);
void JoinLineBreaks(const uint8_t* t, int32_t n, uint8_t* out, uint32_t size);

// TOKENCOUNT's count (plain::CountTokenFields has the rules).
int32_t CountTokenFields(const uint8_t* t, int32_t n, bool spaceEnds);

// --- the vector paths ----------------------------------------------------------------------

// The instruction sets the kernels are built for, each a row of the table of kernels. A path's
// kernels may pass work to those of a path before it in EveryVectorPath (the AVX2 kernels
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

// Whether a processor with these features moves bytes fast with `rep movsb` (cpuid's ERMS,
// enhanced string moves), as the SSE2 copy does from 2 KiB on.
bool HasFastStringMoves(const ProcessorFeatures& features);
// For tests and fuzzing, so that the copies run both ways: turns the string moves off, or on
// where the processor has them fast (and answers whether they are on).
bool UseStringMoves(bool on);

// Whether a processor and system with these features can take the path.
bool HasVectorPath(VectorPath path, const ProcessorFeatures& features);
// Whether this processor and system can (asked once, when the library loads).
bool HasVectorPath(VectorPath path);
// The widest path this processor and system have.
VectorPath BestVectorPath();
// The path the kernels take: the best one, unless tests chose another.
VectorPath ActiveVectorPath();
// For tests and fuzzing, so that every path runs: takes the row of `path` and returns true
// when this processor and system have it; otherwise returns false and the kernels stay on the
// row they were on.
[[nodiscard]] bool UseVectorPath(VectorPath path);

#ifdef TAV_KERNEL_COUNTS
// The builds of the tests count the kernels that run, by path, so that a test sees that
// a forced path runs its own kernels and none of a wider path (whose results would agree
// all the same, on a processor that has it). The product counts nothing.
uint32_t KernelCalls(VectorPath path);
void ResetKernelCalls();
#endif

}  // namespace tav
