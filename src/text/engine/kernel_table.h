// The table of kernels behind kernels.h: a row per instruction set, each the same kernels
// (loops.inc) built for that set by its own source (sse2.cpp, avx2.cpp). kernels.cpp chooses
// a row once, when the library loads, and every public kernel calls through it. Only those
// sources and the tests include this header.
//
// A new instruction set takes:
//   - a source of its own after the model of avx2.cpp: a traits type that satisfies
//     VectorTraits (traits.h), its ClassTests and TokenTests, and its row, KernelRow<V>();
//   - its row declared below, in a namespace of its own, and listed in KernelRows;
//   - its value in VectorPath and EveryVectorPath, its name in VectorPathName and its test of
//     the processor in HasVectorPath (kernels.h, kernels.cpp);
//   - its namespace among those tests/vector_code.sh lets hold its instructions.
#pragma once

#include <cstdint>

#include "text/engine/kernels.h"

// The kernels' small helpers are inlined into every loop: at -O0 too, where a call would
// pass vectors through memory.
#define TAV_INLINE inline __attribute__((always_inline))
// The vector loops keep no buffer in their frames, only vectors and a lambda's references to
// their arguments, and write nothing there from the text; the stack protector would check them
// all the same, and its check reshapes their register use (AFTERATC's pair search ran 4 % more
// instructions with it). They go without it; docs/house.md gives the figures.
#define TAV_UNGUARDED __attribute__((no_stack_protector))

namespace tav {

// The case a copy leaves the ASCII letters in; indexes VectorKernels::copy.
enum class LetterCase : uint8_t { Keep, Upper, Lower };

// One instruction set's kernels, as kernels.h describes them. `find` and `findLast` look
// for a byte in the class (in) or outside it (!in); `join` writes the `size` bytes that
// `joinedSize` returned.
struct VectorKernels {
    VectorPath path;
    int32_t (*find)(const uint8_t* t, int32_t n, const ByteClass& c, bool in);
    int32_t (*findLast)(const uint8_t* t, int32_t n, const ByteClass& c, bool in);
    uint32_t (*count)(const uint8_t* t, int32_t n, const ByteClass& c);
    void (*copy[3])(uint8_t* out, const uint8_t* in, int32_t n);
    int32_t (*commonLength)(const uint8_t* a, const uint8_t* b, int32_t n);
    int32_t (*findPair)(const uint8_t* t, int32_t from, int32_t last, FoldedByte first, FoldedByte second,
                        int32_t distance, const ByteClass* before);
    uint32_t (*joinedSize)(const uint8_t* t, int32_t n);
    void (*join)(const uint8_t* t, int32_t n, uint8_t* out, uint32_t size);
    int32_t (*countTokens)(const uint8_t* t, int32_t n, bool spaceEnds);
};

// The rows, each defined by its set's source (constant-initialised: no code of a set runs
// before the row is chosen).
namespace sse2 {
extern const VectorKernels Kernels;
}
namespace avx2 {
extern const VectorKernels Kernels;
}

// Whether the long copies take `rep movsb` (chosen with the path, when the library loads;
// tests turn it off and on with UseStringMoves).
extern bool StringMoves;

// The row of a path (for the tests: each row must be the path it is listed for).
const VectorKernels& KernelsOf(VectorPath path);

// Each kernel notes its path where it starts; only the builds of the tests count, and the
// counter lives with the choice of path, in code built for the baseline. The product's
// calls are empty and leave no code.
#ifdef TAV_KERNEL_COUNTS
void NoteKernel(VectorPath path);
#else
TAV_INLINE void NoteKernel(VectorPath) {}
#endif

}  // namespace tav
