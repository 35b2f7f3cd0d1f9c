// The AVX2 kernels: the loops of loops.inc over 32-byte vectors, taken where the processor and
// the system have AVX2 (kernels.cpp asks once). Texts of 16 to 31 bytes go to the SSE2 row,
// shorter ones to the byte loops. A class of one byte or one range takes the comparisons of
// loops.inc. Any other is looked up with the byte shuffle: one shuffle and one comparison
// where its members are below 128 and each has a low nibble of its own (SoleTest), else its
// nibble tables (NibbleTest).
//
// How this source is built. No code here may run on a processor without AVX2, and none may
// replace code that the SSE2 path calls. Built with -mavx2, every inline function of a
// header would be emitted here with AVX2 instructions, as a shared copy that the linker may
// keep for the whole library. So the target comes from a pragma after the last include (GCC's
// push_options and target; clang's attribute push in the fuzz build) and applies to the
// functions below it alone: GCC inlines an AVX2 intrinsic only into those. They, and the loops
// of loops.inc, lie in an unnamed namespace, so none is shared with another source; what they
// call from the headers is built for the baseline. The row is constinit: no code of this source
// runs when the library loads. tests/vector_code.sh checks that only functions of tav::avx2
// hold VEX-encoded instructions or a population count.
#include <immintrin.h>

#include <array>
#include <cstdint>
#include <type_traits>

#include "text/engine/byte_sets.h"
#include "text/engine/kernel_table.h"
#include "text/engine/plain.h"
#include "text/engine/traits.h"

#if defined(__clang__)
#pragma clang attribute push(__attribute__((target("avx2,popcnt"))), apply_to = function)
#else
#pragma GCC push_options
#pragma GCC target("avx2,popcnt")
#endif

namespace tav::avx2 {
namespace {

struct Avx2 {
    using Vector = __m256i;
    static constexpr VectorPath Path = VectorPath::Avx2;
    static constexpr int32_t Width = 32;
    // The 32-byte loop with its stores on vector boundaries copies as fast as a string move
    // at every length (AMD EPYC, with ERMS and FSRM).
    static constexpr int32_t StringMovesFrom = 0;
    static constexpr bool HasNarrower = true;
    static constexpr const VectorKernels* Narrower = &sse2::Kernels;
    static constexpr int32_t NarrowerWidth = 16;

    static TAV_INLINE Vector Load(const uint8_t* p) { return _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p)); }
    static TAV_INLINE void Store(uint8_t* p, Vector v) { _mm256_storeu_si256(reinterpret_cast<__m256i*>(p), v); }
    static TAV_INLINE Vector Splat(uint8_t b) { return _mm256_set1_epi8(static_cast<char>(b)); }
    static TAV_INLINE Vector Repeat(const ByteClass::Row& row) {
        return _mm256_broadcastsi128_si256(_mm_loadu_si128(reinterpret_cast<const __m128i*>(row.data())));
    }
    static TAV_INLINE Vector Zero() { return _mm256_setzero_si256(); }
    static TAV_INLINE Vector Equal(Vector a, Vector b) { return _mm256_cmpeq_epi8(a, b); }
    static TAV_INLINE Vector GreaterSigned(Vector a, Vector b) { return _mm256_cmpgt_epi8(a, b); }
    static TAV_INLINE Vector And(Vector a, Vector b) { return _mm256_and_si256(a, b); }
    static TAV_INLINE Vector Or(Vector a, Vector b) { return _mm256_or_si256(a, b); }
    static TAV_INLINE Vector Xor(Vector a, Vector b) { return _mm256_xor_si256(a, b); }
    static TAV_INLINE Vector AndNot(Vector a, Vector b) { return _mm256_andnot_si256(a, b); }
    static TAV_INLINE Vector Min(Vector a, Vector b) { return _mm256_min_epu8(a, b); }
    static TAV_INLINE Vector Sub(Vector a, Vector b) { return _mm256_sub_epi8(a, b); }
    static TAV_INLINE uint32_t Bits(Vector v) { return static_cast<uint32_t>(_mm256_movemask_epi8(v)); }
    static TAV_INLINE bool AnyNonzero(Vector v) { return _mm256_testz_si256(v, v) == 0; }
    static TAV_INLINE uint32_t LaneSum(Vector v) {
        const __m256i sums = _mm256_sad_epu8(v, _mm256_setzero_si256());
        const __m128i halves = _mm_add_epi64(_mm256_castsi256_si128(sums), _mm256_extracti128_si256(sums, 1));
        return static_cast<uint32_t>(_mm_cvtsi128_si32(halves)) + static_cast<uint32_t>(_mm_extract_epi16(halves, 4));
    }
    static TAV_INLINE uint32_t CountBits(uint32_t v) { return static_cast<uint32_t>(__builtin_popcount(v)); }
    // The bytes of `table` at the low nibbles of x's bytes, 0 where a byte of x is 128 or more.
    static TAV_INLINE Vector Shuffle(Vector table, Vector x) { return _mm256_shuffle_epi8(table, x); }
    static constexpr bool HasLookup = true;
    // The bytes of `table` at the bytes of x below 16, 0 for the others (which the saturating
    // addition takes to 128 or more).
    static TAV_INLINE Vector Lookup(const ByteClass::Row& table, Vector x) {
        return Shuffle(Repeat(table), _mm256_adds_epu8(x, Splat(0x70)));
    }
};

static_assert(VectorTraits<Avx2>);

#include "text/engine/loops.inc"

// The members whose low nibble no other member has: x is a member when the byte of its low
// nibble is x itself.
struct SoleTest {
    __m256i sole;
    explicit SoleTest(const ByteClass& c) : sole(Avx2::Repeat(c.soleRows)) {}
    TAV_INLINE __m256i operator()(__m256i x) const { return Avx2::Equal(Avx2::Shuffle(sole, x), x); }
    static constexpr bool Exact = true;
    TAV_INLINE __m256i marks(__m256i x) const { return (*this)(x); }
};

// The nibble tables: the row of a byte's low nibble, lowRows' for bytes below 128 and
// highRows' for the others, tested against the bit of its high nibble. The shuffle gives 0 at
// an index with its top bit set, so each table covers its own half of the bytes.
template <bool High>
struct NibbleTest {
    __m256i low, high, bits, lowNibble;
    explicit NibbleTest(const ByteClass& c)
        : low(Avx2::Repeat(c.lowRows)),
          high(Avx2::Repeat(c.highRows)),
          bits(Avx2::Repeat(ByteClass::Row{1, 2, 4, 8, 16, 32, 64, 128, 1, 2, 4, 8, 16, 32, 64, 128})),
          lowNibble(Avx2::Splat(0x0F)) {}
    TAV_INLINE __m256i rows(__m256i x) const {
        const __m256i r = Avx2::Shuffle(low, x);
        if constexpr (High) return Avx2::Or(r, Avx2::Shuffle(high, Avx2::Xor(x, Avx2::Splat(0x80))));
        return r;
    }
    TAV_INLINE __m256i bit(__m256i x) const {
        return Avx2::Shuffle(bits, Avx2::And(_mm256_srli_epi16(x, 4), lowNibble));
    }
    TAV_INLINE __m256i operator()(__m256i x) const {
        const __m256i b = bit(x);
        return Avx2::Equal(Avx2::And(rows(x), b), b);
    }
    // The bit of the high nibble where a byte is a member, without the comparison.
    static constexpr bool Exact = false;
    TAV_INLINE __m256i marks(__m256i x) const { return Avx2::And(rows(x), bit(x)); }
};

template <>
struct ClassTests<Avx2> {
    template <typename F>
    static TAV_INLINE auto With(const ByteClass& c, F&& f) {
        if (c.rangeCount == 1 && !c.tableOnly) {
            if (c.width[0] == 0) return f(Chosen<ByteTest<Avx2>>{}, c.inverted);
            return f(Chosen<RangeTest<Avx2, 1>>{}, c.inverted);
        }
        if (c.soleByNibble) return f(Chosen<SoleTest>{}, false);
        if (c.hasHigh) return f(Chosen<NibbleTest<true>>{}, false);
        return f(Chosen<NibbleTest<false>>{}, false);
    }
};

constexpr ByteClass SpaceTabBytes = ClassOf(ByteSet{' ', '\t'});
// The line blanks but Ctrl-Z, whose low nibble is LF's: CR, LF, VT, FF and NUL.
constexpr ByteClass LineBlanksButCtrlZ = ClassOf(LineBlanks.without({CtrlZ}));
constexpr ByteClass CtrlZByte = ClassOf(ByteSet{CtrlZ});

template <>
struct TokenTests<Avx2> {
    static_assert(SeparatorClass.soleByNibble && SpaceTabBytes.soleByNibble && LineBlanksButCtrlZ.soleByNibble);
    SoleTest separators{SeparatorClass};
    SoleTest spaceTab{SpaceTabBytes};
    // The other blanks: all but Ctrl-Z by their low nibbles (Ctrl-Z shares LF's), and Ctrl-Z.
    struct {
        SoleTest breaks{LineBlanksButCtrlZ};
        ByteTest<Avx2> ctrlZ{CtrlZByte};
        TAV_INLINE __m256i operator()(__m256i x) const { return Avx2::Or(breaks(x), ctrlZ(x)); }
    } lineBlanks;
    TokenTests() {}
};

}  // namespace

constinit const VectorKernels Kernels = KernelRow<Avx2>();

}  // namespace tav::avx2

#if defined(__clang__)
#pragma clang attribute pop
#else
#pragma GCC pop_options
#endif
