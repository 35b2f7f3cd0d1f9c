// The SSE2 kernels: the baseline path, which every processor the library runs on has, built
// from the loops of loops.inc over 16-byte vectors. SSE2 has no byte shuffle: a class is
// tested as up to eight ranges, of its members or of its complement, whichever are fewer, and
// one that needs more goes to the byte loops. Nor has it a population count: CountBits adds
// the bits in a general register.
#include <emmintrin.h>

#include <array>
#include <cstdint>
#include <type_traits>

#include "text/engine/byte_sets.h"
#include "text/engine/kernel_table.h"
#include "text/engine/plain.h"
#include "text/engine/traits.h"

namespace tav::sse2 {
namespace {

struct Sse2 {
    using Vector = __m128i;
    static constexpr VectorPath Path = VectorPath::Sse2;
    static constexpr int32_t Width = 16;
    // From 2 KiB on a string move copies faster than the 16-byte loop (1.2 to 1.8 times
    // as fast from 4 KiB to 16 KiB, on an AMD EPYC with ERMS and FSRM).
    static constexpr int32_t StringMovesFrom = 2048;
    static constexpr bool HasNarrower = false;
    static constexpr bool HasLookup = false;

    static TAV_INLINE Vector Load(const uint8_t* p) { return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p)); }
    static TAV_INLINE void Store(uint8_t* p, Vector v) { _mm_storeu_si128(reinterpret_cast<__m128i*>(p), v); }
    static TAV_INLINE Vector Splat(uint8_t b) { return _mm_set1_epi8(static_cast<char>(b)); }
    static TAV_INLINE Vector Repeat(const ByteClass::Row& row) { return Load(row.data()); }
    static TAV_INLINE Vector Zero() { return _mm_setzero_si128(); }
    static TAV_INLINE Vector Equal(Vector a, Vector b) { return _mm_cmpeq_epi8(a, b); }
    static TAV_INLINE Vector GreaterSigned(Vector a, Vector b) { return _mm_cmpgt_epi8(a, b); }
    static TAV_INLINE Vector And(Vector a, Vector b) { return _mm_and_si128(a, b); }
    static TAV_INLINE Vector Or(Vector a, Vector b) { return _mm_or_si128(a, b); }
    static TAV_INLINE Vector Xor(Vector a, Vector b) { return _mm_xor_si128(a, b); }
    static TAV_INLINE Vector AndNot(Vector a, Vector b) { return _mm_andnot_si128(a, b); }
    static TAV_INLINE Vector Sub(Vector a, Vector b) { return _mm_sub_epi8(a, b); }
    static TAV_INLINE uint32_t Bits(Vector v) { return static_cast<uint32_t>(_mm_movemask_epi8(v)); }
    static TAV_INLINE bool AnyNonzero(Vector v) { return Bits(Equal(v, Zero())) != 0xFFFFu; }
    static TAV_INLINE uint32_t LaneSum(Vector v) {
        const __m128i sums = _mm_sad_epu8(v, _mm_setzero_si128());
        return static_cast<uint32_t>(_mm_cvtsi128_si32(sums)) + static_cast<uint32_t>(_mm_extract_epi16(sums, 4));
    }
    static TAV_INLINE uint32_t CountBits(uint32_t v) {
        v = v - ((v >> 1) & 0x55555555u);
        v = (v & 0x33333333u) + ((v >> 2) & 0x33333333u);
        return (((v + (v >> 4)) & 0x0F0F0F0Fu) * 0x01010101u) >> 24;
    }
    using Tally = __m128i;
    static TAV_INLINE Tally TallyOf(uint32_t n) { return _mm_cvtsi32_si128(static_cast<int>(n)); }
    static TAV_INLINE Tally Added(Tally t, uint32_t n) { return _mm_add_epi32(t, TallyOf(n)); }
    static TAV_INLINE uint32_t ValueOf(Tally t) { return static_cast<uint32_t>(_mm_cvtsi128_si32(t)); }
};

static_assert(VectorTraits<Sse2>);

#include "text/engine/loops.inc"

template <>
struct ClassTests<Sse2> {
    // One switch for the range count, so that each loop has its ranges in registers.
    template <typename F>
    static TAV_INLINE auto With(const ByteClass& c, F&& f) {
        if (c.tableOnly) return f(Chosen<TableTest>{}, false);
        if (c.rangeCount == 1 && c.width[0] == 0) return f(Chosen<ByteTest<Sse2>>{}, c.inverted);
        switch (c.rangeCount) {
        case 0: return f(Chosen<RangeTest<Sse2, 0>>{}, c.inverted);
        case 1: return f(Chosen<RangeTest<Sse2, 1>>{}, c.inverted);
        case 2: return f(Chosen<RangeTest<Sse2, 2>>{}, c.inverted);
        case 3: return f(Chosen<RangeTest<Sse2, 3>>{}, c.inverted);
        case 4: return f(Chosen<RangeTest<Sse2, 4>>{}, c.inverted);
        case 5: return f(Chosen<RangeTest<Sse2, 5>>{}, c.inverted);
        case 6: return f(Chosen<RangeTest<Sse2, 6>>{}, c.inverted);
        case 7: return f(Chosen<RangeTest<Sse2, 7>>{}, c.inverted);
        default: return f(Chosen<RangeTest<Sse2, 8>>{}, c.inverted);
        }
    }
};

// LF, VT, FF and CR: one range.
constexpr ByteClass LineBreakRange = ClassOf(ByteSet{'\n', '\v', '\f', '\r'});

template <>
struct TokenTests<Sse2> {
    static_assert(LineBreakRange.rangeCount == 1 && LineBlanks.without({'\n', '\v', '\f', '\r'}) == ByteSet{CtrlZ, Nul},
                  "the other blanks are LF to CR, Ctrl-Z and NUL");
    BytesTest<Sse2, 2> separators{{',', ';'}};
    BytesTest<Sse2, 2> spaceTab{{' ', '\t'}};
    // The other blanks: the range of LF, VT, FF and CR, and Ctrl-Z and NUL.
    struct {
        RangeTest<Sse2, 1> breaks{LineBreakRange};
        BytesTest<Sse2, 2> others{{CtrlZ, Nul}};
        TAV_INLINE __m128i operator()(__m128i x) const { return Sse2::Or(breaks(x), others(x)); }
    } lineBlanks;
    TokenTests() {}
};

}  // namespace

constinit const VectorKernels Kernels = KernelRow<Sse2>();

}  // namespace tav::sse2
