// The choice of a vector path, and the public kernels, which call through the chosen row of
// the table of kernels. Built for the baseline, so that what runs before a path is chosen
// (cpuid, XGETBV, the choice) runs on any processor.
#include "text/engine/kernels.h"

#include <cpuid.h>

#include <cstddef>
#include <iterator>

#include "text/engine/kernel_table.h"

namespace tav {

namespace {

// --- the choice of path ------------------------------------------------------------------

ProcessorFeatures ReadProcessorFeatures() {
    ProcessorFeatures f;
    unsigned a = 0, b = 0, c = 0, d = 0;
    f.highestLeaf = __get_cpuid_max(0, nullptr);
    if (f.highestLeaf >= 1) {
        __cpuid(1, a, b, c, d);
        f.leaf1Ecx = c;
    }
    // XGETBV faults unless the system has turned it on (OSXSAVE).
    if ((f.leaf1Ecx & (1u << 27)) != 0) {
        uint32_t high = 0;
        __asm__ volatile("xgetbv" : "=a"(f.xcr0), "=d"(high) : "c"(0));
    }
    if (f.highestLeaf >= 7) {
        __cpuid_count(7, 0, a, b, c, d);
        f.leaf7Ebx = b;
    }
    return f;
}

// The table of kernels: a row per path, in the order of EveryVectorPath.
const VectorKernels* const KernelRows[] = {&sse2::Kernels, &avx2::Kernels};
static_assert(std::size(KernelRows) == EveryVectorPath.size(), "a row for every path");

constexpr bool ListedByValue() {
    for (size_t k = 0; k < EveryVectorPath.size(); ++k)
        if (static_cast<size_t>(EveryVectorPath[k]) != k) return false;
    return true;
}
static_assert(ListedByValue(), "the rows and the counts are indexed by a path's value");

const VectorKernels& RowOf(VectorPath path) { return *KernelRows[static_cast<size_t>(path)]; }

const ProcessorFeatures ThisProcessor = ReadProcessorFeatures();

VectorPath Detect() {
    VectorPath best = EveryVectorPath[0];
    for (VectorPath path : EveryVectorPath)
        if (HasVectorPath(path, ThisProcessor)) best = path;
    return best;
}

const VectorPath Best = Detect();
const bool FastStringMoves = HasFastStringMoves(ThisProcessor);
// The row the kernels take: the text commands' one piece of module state, chosen once when
// the library loads (tests and fuzz targets narrow it with UseVectorPath).
const VectorKernels* Active = &RowOf(Best);

#ifdef TAV_KERNEL_COUNTS
std::array<uint32_t, EveryVectorPath.size()> kernelCalls{};
#endif

}  // namespace

bool StringMoves = FastStringMoves;

#ifdef TAV_KERNEL_COUNTS
void NoteKernel(VectorPath path) { ++kernelCalls[static_cast<size_t>(path)]; }
#endif

const VectorKernels& KernelsOf(VectorPath path) { return RowOf(path); }

// --- the kernels ---------------------------------------------------------------------------

int32_t FindIn(const uint8_t* t, int32_t n, const ByteClass& c) { return Active->find(t, n, c, true); }
int32_t FindNotIn(const uint8_t* t, int32_t n, const ByteClass& c) { return Active->find(t, n, c, false); }
int32_t FindLastIn(const uint8_t* t, int32_t n, const ByteClass& c) { return Active->findLast(t, n, c, true); }
int32_t FindLastNotIn(const uint8_t* t, int32_t n, const ByteClass& c) { return Active->findLast(t, n, c, false); }
uint32_t CountIn(const uint8_t* t, int32_t n, const ByteClass& c) { return Active->count(t, n, c); }

void CopyBytes(uint8_t* out, const uint8_t* in, int32_t n) {
    Active->copy[static_cast<int>(LetterCase::Keep)](out, in, n);
}
void CopyUpper(uint8_t* out, const uint8_t* in, int32_t n) {
    Active->copy[static_cast<int>(LetterCase::Upper)](out, in, n);
}
void CopyLower(uint8_t* out, const uint8_t* in, int32_t n) {
    Active->copy[static_cast<int>(LetterCase::Lower)](out, in, n);
}

int32_t CommonLengthIgnoringCase(const uint8_t* a, const uint8_t* b, int32_t n) {
    return Active->commonLength(a, b, n);
}
bool EqualIgnoringCase(const uint8_t* a, const uint8_t* b, int32_t n) { return Active->commonLength(a, b, n) == n; }

int32_t FindPair(const uint8_t* t, int32_t from, int32_t last, FoldedByte first, FoldedByte second, int32_t distance,
                 const ByteClass* before) {
    if (from > last) return -1;
    return Active->findPair(t, from, last, first, second, distance, before);
}

uint32_t JoinedSize(const uint8_t* t, int32_t n) { return Active->joinedSize(t, n); }
void JoinLineBreaks(const uint8_t* t, int32_t n, uint8_t* out, uint32_t size) { Active->join(t, n, out, size); }

int32_t CountTokenFields(const uint8_t* t, int32_t n, bool spaceEnds) { return Active->countTokens(t, n, spaceEnds); }

// --- the vector paths ----------------------------------------------------------------------

bool HasVectorPath(VectorPath path, const ProcessorFeatures& f) {
    switch (path) {
    case VectorPath::Sse2: return true;  // the baseline both builds are compiled for
    case VectorPath::Avx2: {
        constexpr uint32_t popcnt = 1u << 23, osxsave = 1u << 27, avx = 1u << 28, avx2 = 1u << 5;
        // The system must save the vector registers' upper halves: XCR0's SSE and AVX bits.
        return (f.leaf1Ecx & (popcnt | osxsave | avx)) == (popcnt | osxsave | avx) && (f.xcr0 & 6u) == 6u &&
               f.highestLeaf >= 7 && (f.leaf7Ebx & avx2) != 0;
    }
    }
    return false;
}
bool HasVectorPath(VectorPath path) { return HasVectorPath(path, ThisProcessor); }
bool HasFastStringMoves(const ProcessorFeatures& f) {
    constexpr uint32_t erms = 1u << 9;
    return f.highestLeaf >= 7 && (f.leaf7Ebx & erms) != 0;
}
bool UseStringMoves(bool on) {
    StringMoves = on && FastStringMoves;
    return StringMoves;
}
VectorPath BestVectorPath() { return Best; }
VectorPath ActiveVectorPath() { return Active->path; }
bool UseVectorPath(VectorPath path) {
    if (!HasVectorPath(path)) return false;
    Active = &RowOf(path);
    return true;
}

#ifdef TAV_KERNEL_COUNTS
uint32_t KernelCalls(VectorPath path) { return kernelCalls[static_cast<size_t>(path)]; }
void ResetKernelCalls() { kernelCalls.fill(0); }
#endif

}  // namespace tav
