#include "text/vector_scan.h"

#include <cpuid.h>
#include <emmintrin.h>
#include <immintrin.h>

namespace tav {

// Functions of the AVX2 path carry the target on their own, so that the rest of the
// library stays within SSE2 and no inline function built for AVX2 can stand in for one
// that the SSE2 path calls.
#define TAV_AVX2 __attribute__((target("avx2,popcnt")))
#define TAV_INLINE inline __attribute__((always_inline))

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

const ProcessorFeatures ThisProcessor = ReadProcessorFeatures();

VectorPath Detect() {
    VectorPath best = EveryVectorPath[0];
    for (VectorPath path : EveryVectorPath)
        if (HasVectorPath(path, ThisProcessor)) best = path;
    return best;
}

const VectorPath Best = Detect();
// The path the kernels take: the text commands' one piece of module state, chosen once
// when the library loads (tests and fuzz targets narrow it with UseVectorPath).
VectorPath Active = Best;

bool UseAvx2() { return Active == VectorPath::Avx2; }

// Each kernel notes its path where it starts; only the builds of the tests count (the
// product's calls are empty and leave no code).
#ifdef TAV_KERNEL_COUNTS
std::array<uint32_t, EveryVectorPath.size()> kernelCalls{};

constexpr bool ListedByValue() {
    for (size_t k = 0; k < EveryVectorPath.size(); ++k)
        if (static_cast<size_t>(EveryVectorPath[k]) != k) return false;
    return true;
}
static_assert(ListedByValue(), "the counts are indexed by a path's value");
#endif

TAV_INLINE void NoteKernel(VectorPath path) {
#ifdef TAV_KERNEL_COUNTS
    ++kernelCalls[static_cast<size_t>(path)];
#endif
}

// --- bits ----------------------------------------------------------------------------------

TAV_INLINE int LowestBit(uint32_t m) { return __builtin_ctz(m); }
TAV_INLINE int HighestBit(uint32_t m) { return 31 - __builtin_clz(m); }
// Bits at and above position k (0 <= k <= 32).
TAV_INLINE uint32_t BitsFrom(int k) { return k >= 32 ? 0u : ~0u << k; }
// Bits below position k (0 <= k <= 32).
TAV_INLINE uint32_t BitsBelow(int k) { return k >= 32 ? ~0u : (1u << k) - 1u; }

TAV_INLINE uint32_t PopCount(uint32_t v) {
    v = v - ((v >> 1) & 0x55555555u);
    v = (v & 0x33333333u) + ((v >> 2) & 0x33333333u);
    return (((v + (v >> 4)) & 0x0F0F0F0Fu) * 0x01010101u) >> 24;
}

TAV_INLINE uint32_t Load32(const uint8_t* p) {
    uint32_t v;
    __builtin_memcpy(&v, p, 4);
    return v;
}
TAV_INLINE void Store32(uint8_t* p, uint32_t v) { __builtin_memcpy(p, &v, 4); }

// Copies of fewer than 16 bytes: two overlapping moves of the widest size that fits.
TAV_INLINE void CopySmall(uint8_t* out, const uint8_t* in, int32_t n) {
    if (n >= 8) {
        uint64_t a, b;
        __builtin_memcpy(&a, in, 8);
        __builtin_memcpy(&b, in + n - 8, 8);
        __builtin_memcpy(out, &a, 8);
        __builtin_memcpy(out + n - 8, &b, 8);
    } else if (n >= 4) {
        const uint32_t a = Load32(in), b = Load32(in + n - 4);
        Store32(out, a);
        Store32(out + n - 4, b);
    } else {
        for (int32_t i = 0; i < n; ++i) out[i] = in[i];
    }
}

// --- SSE2 ----------------------------------------------------------------------------------

TAV_INLINE __m128i Load16(const uint8_t* p) { return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p)); }
TAV_INLINE void Store16(uint8_t* p, __m128i v) { _mm_storeu_si128(reinterpret_cast<__m128i*>(p), v); }
TAV_INLINE uint32_t Mask16(__m128i v) { return static_cast<uint32_t>(_mm_movemask_epi8(v)); }

// Bytes of x within [lo, lo + width]: (x - lo) saturated down by width is zero.
TAV_INLINE __m128i InRange16(__m128i x, __m128i lo, __m128i width) {
    return _mm_cmpeq_epi8(_mm_subs_epu8(_mm_sub_epi8(x, lo), width), _mm_setzero_si128());
}

TAV_INLINE __m128i RangeLow(const ByteClass& c, int k) { return Load16(c.loRows[k].data()); }
TAV_INLINE __m128i RangeWidth(const ByteClass& c, int k) { return Load16(c.widthRows[k].data()); }

template <int R>
TAV_INLINE __m128i InRanges16(__m128i x, const ByteClass& c) {
    __m128i in = InRange16(x, RangeLow(c, 0), RangeWidth(c, 0));
    for (int k = 1; k < R; ++k) in = _mm_or_si128(in, InRange16(x, RangeLow(c, k), RangeWidth(c, k)));
    return in;
}

template <int R>
TAV_INLINE uint32_t RangeMask16(const uint8_t* p, const ByteClass& r) {
    return Mask16(InRanges16<R>(Load16(p), r));
}

// The scans over 16-byte pieces. `flip` is 0xFFFF when the wanted bytes are those outside
// the ranges.
template <int R>
int32_t FindSse2(const uint8_t* t, int32_t n, const ByteClass& r, uint32_t flip) {
    int32_t i = 0;
    for (; i + 32 <= n; i += 32) {
        const uint32_t m = (RangeMask16<R>(t + i, r) ^ flip) | (RangeMask16<R>(t + i + 16, r) ^ flip) << 16;
        if (m != 0) return i + LowestBit(m);
    }
    for (; i + 16 <= n; i += 16) {
        const uint32_t m = RangeMask16<R>(t + i, r) ^ flip;
        if (m != 0) return i + LowestBit(m);
    }
    if (i < n) {
        // The last 16 bytes again, less those already looked at.
        const int32_t at = n - 16;
        const uint32_t m = (RangeMask16<R>(t + at, r) ^ flip) & BitsFrom(i - at);
        if (m != 0) return at + LowestBit(m);
    }
    return n;
}

template <int R>
int32_t FindLastSse2(const uint8_t* t, int32_t n, const ByteClass& r, uint32_t flip) {
    int32_t j = n;
    for (; j >= 32; j -= 32) {
        const uint32_t m = (RangeMask16<R>(t + j - 32, r) ^ flip) | (RangeMask16<R>(t + j - 16, r) ^ flip) << 16;
        if (m != 0) return j - 32 + HighestBit(m);
    }
    for (; j >= 16; j -= 16) {
        const uint32_t m = RangeMask16<R>(t + j - 16, r) ^ flip;
        if (m != 0) return j - 16 + HighestBit(m);
    }
    if (j > 0) {
        const uint32_t m = (RangeMask16<R>(t, r) ^ flip) & BitsBelow(j);
        if (m != 0) return HighestBit(m);
    }
    return -1;
}

// Members of the ranges, counted in byte lanes and summed before a lane can overflow.
template <int R>
uint32_t CountSse2(const uint8_t* t, int32_t n, const ByteClass& r) {
    uint32_t total = 0;
    int32_t i = 0;
    while (i + 16 <= n) {
        __m128i lanes = _mm_setzero_si128();
        for (int k = 0; k < 255 && i + 16 <= n; ++k, i += 16) {
            lanes = _mm_sub_epi8(lanes, InRanges16<R>(Load16(t + i), r));
        }
        const __m128i sums = _mm_sad_epu8(lanes, _mm_setzero_si128());
        total += static_cast<uint32_t>(_mm_cvtsi128_si32(sums)) + static_cast<uint32_t>(_mm_extract_epi16(sums, 4));
    }
    if (i < n) {
        const int32_t at = n - 16;  // n >= 16
        total += PopCount(RangeMask16<R>(t + at, r) & BitsFrom(i - at));
    }
    return total;
}

// One switch for the range count, so that each loop has its ranges in registers.
#define TAV_BY_RANGES(CALL)     \
    switch (c.rangeCount) {     \
    case 1: return CALL(1);     \
    case 2: return CALL(2);     \
    case 3: return CALL(3);     \
    case 4: return CALL(4);     \
    case 5: return CALL(5);     \
    case 6: return CALL(6);     \
    case 7: return CALL(7);     \
    default: return CALL(8);    \
    }

int32_t TableFind(const uint8_t* t, int32_t n, const ByteClass& c, bool want) {
    for (int32_t i = 0; i < n; ++i)
        if (c.member[t[i]] == want) return i;
    return n;
}

int32_t TableFindLast(const uint8_t* t, int32_t n, const ByteClass& c, bool want) {
    for (int32_t i = n - 1; i >= 0; --i)
        if (c.member[t[i]] == want) return i;
    return -1;
}

int32_t FindSse2(const uint8_t* t, int32_t n, const ByteClass& c, bool want) {
    NoteKernel(VectorPath::Sse2);
    if (n < 16 || c.tableOnly) return TableFind(t, n, c, want);
    if (c.rangeCount == 0) return want == c.inverted ? 0 : n;  // no member, or every byte
    const ByteClass& r = c;
    const uint32_t flip = want == c.inverted ? 0xFFFFu : 0u;
#define TAV_FIND(R) FindSse2<R>(t, n, r, flip)
    TAV_BY_RANGES(TAV_FIND)
#undef TAV_FIND
}

int32_t FindLastSse2(const uint8_t* t, int32_t n, const ByteClass& c, bool want) {
    NoteKernel(VectorPath::Sse2);
    if (n < 16 || c.tableOnly) return TableFindLast(t, n, c, want);
    if (c.rangeCount == 0) return want == c.inverted ? n - 1 : -1;
    const ByteClass& r = c;
    const uint32_t flip = want == c.inverted ? 0xFFFFu : 0u;
#define TAV_FIND_LAST(R) FindLastSse2<R>(t, n, r, flip)
    TAV_BY_RANGES(TAV_FIND_LAST)
#undef TAV_FIND_LAST
}

uint32_t CountRangesSse2(const uint8_t* t, int32_t n, const ByteClass& c) {
    const ByteClass& r = c;
#define TAV_COUNT(R) CountSse2<R>(t, n, r)
    TAV_BY_RANGES(TAV_COUNT)
#undef TAV_COUNT
}

uint32_t CountSse2(const uint8_t* t, int32_t n, const ByteClass& c) {
    NoteKernel(VectorPath::Sse2);
    if (n < 16 || c.tableOnly) return plain::CountIn(t, n, c);
    const uint32_t inRanges = c.rangeCount == 0 ? 0 : CountRangesSse2(t, n, c);
    return c.inverted ? static_cast<uint32_t>(n) - inRanges : inRanges;
}

// --- SSE2: copies, case, comparison ----------------------------------------------------------

enum class Case { Keep, Upper, Lower };

template <Case C>
TAV_INLINE __m128i ChangeCase16(__m128i x) {
    if constexpr (C == Case::Keep) {
        return x;
    } else {
        const __m128i first = _mm_set1_epi8(C == Case::Upper ? 'a' : 'A');
        const __m128i letter = InRange16(x, first, _mm_set1_epi8(25));
        const __m128i bit = _mm_and_si128(letter, _mm_set1_epi8(0x20));
        return C == Case::Upper ? _mm_sub_epi8(x, bit) : _mm_add_epi8(x, bit);
    }
}

template <Case C>
TAV_INLINE uint8_t ChangeCase(uint8_t b) {
    if constexpr (C == Case::Upper) return UpperAscii(b);
    if constexpr (C == Case::Lower) return LowerAscii(b);
    return b;
}

template <Case C>
void CopySse2(uint8_t* out, const uint8_t* in, int32_t n) {
    NoteKernel(VectorPath::Sse2);
    if (n < 16) {
        if constexpr (C == Case::Keep) {
            CopySmall(out, in, n);
        } else {
            for (int32_t i = 0; i < n; ++i) out[i] = ChangeCase<C>(in[i]);
        }
        return;
    }
    int32_t i = 0;
    for (; i + 64 <= n; i += 64) {
        const __m128i a = Load16(in + i), b = Load16(in + i + 16), c = Load16(in + i + 32), d = Load16(in + i + 48);
        Store16(out + i, ChangeCase16<C>(a));
        Store16(out + i + 16, ChangeCase16<C>(b));
        Store16(out + i + 32, ChangeCase16<C>(c));
        Store16(out + i + 48, ChangeCase16<C>(d));
    }
    for (; i + 16 <= n; i += 16) Store16(out + i, ChangeCase16<C>(Load16(in + i)));
    // The last 16 bytes again: the source is unchanged, so the overlap is written the same.
    if (i < n) Store16(out + n - 16, ChangeCase16<C>(Load16(in + n - 16)));
}

TAV_INLINE __m128i Lower16(__m128i x) { return ChangeCase16<Case::Lower>(x); }

int32_t CommonLengthSse2(const uint8_t* a, const uint8_t* b, int32_t n) {
    NoteKernel(VectorPath::Sse2);
    int32_t i = 0;
    for (; i + 16 <= n; i += 16) {
        const uint32_t same = Mask16(_mm_cmpeq_epi8(Lower16(Load16(a + i)), Lower16(Load16(b + i))));
        if (same != 0xFFFFu) return i + LowestBit(~same);
    }
    if (i < n && n >= 16) {
        const int32_t at = n - 16;
        const uint32_t differ = ~Mask16(_mm_cmpeq_epi8(Lower16(Load16(a + at)), Lower16(Load16(b + at)))) & 0xFFFFu;
        const uint32_t m = differ & BitsFrom(i - at);
        return m != 0 ? at + LowestBit(m) : n;
    }
    return i + plain::CommonLengthIgnoringCase(a + i, b + i, n - i);
}

TAV_INLINE __m128i Folded16(__m128i x, __m128i mask, __m128i value) { return _mm_cmpeq_epi8(_mm_or_si128(x, mask), value); }

// The members of a class among 16 bytes, its ranges taken one after another (the pair
// filter's test of the byte before a candidate).
TAV_INLINE __m128i Members16(__m128i x, const ByteClass& c) {
    __m128i in = _mm_setzero_si128();
    for (int k = 0; k < c.rangeCount; ++k) in = _mm_or_si128(in, InRange16(x, RangeLow(c, k), RangeWidth(c, k)));
    return c.inverted ? _mm_xor_si128(in, _mm_set1_epi8(-1)) : in;
}

int32_t FindPairSse2(const uint8_t* t, int32_t from, int32_t last, FoldedByte first, FoldedByte second, int32_t distance,
                     const ByteClass* before) {
    NoteKernel(VectorPath::Sse2);
    // A class the ranges cannot test is left to the plain loop.
    if (before != nullptr && before->tableOnly) return plain::FindPair(t, from, last, first, second, distance, before);
    const __m128i m1 = _mm_set1_epi8(static_cast<char>(first.mask)), v1 = _mm_set1_epi8(static_cast<char>(first.value));
    const __m128i m2 = _mm_set1_epi8(static_cast<char>(second.mask)), v2 = _mm_set1_epi8(static_cast<char>(second.value));
    int32_t i = from;
    if (before != nullptr && i == 0) {
        // The first byte has nothing before it, and passes that test.
        if (i <= last && first(t[0]) && second(t[distance])) return 0;
        i = 1;
    }
    for (; i + 15 <= last; i += 16) {
        uint32_t m = Mask16(_mm_and_si128(Folded16(Load16(t + i), m1, v1), Folded16(Load16(t + i + distance), m2, v2)));
        // The byte before is looked at only where the pair stands.
        if (m != 0 && before != nullptr) m &= Mask16(Members16(Load16(t + i - 1), *before));
        if (m != 0) return i + LowestBit(m);
    }
    return plain::FindPair(t, i, last, first, second, distance, before);
}

// --- SSE2: TO1LINE and TOKENCOUNT ------------------------------------------------------------

uint32_t JoinedSizeSse2(const uint8_t* t, int32_t n) {
    NoteKernel(VectorPath::Sse2);
    // CRs add a byte and LFs take one away: their difference, summed in byte lanes.
    const __m128i cr = _mm_set1_epi8('\r'), lf = _mm_set1_epi8('\n');
    uint32_t crs = 0, lfs = 0;
    int32_t i = 0;
    while (i + 16 <= n) {
        __m128i crLanes = _mm_setzero_si128(), lfLanes = _mm_setzero_si128();
        for (int k = 0; k < 255 && i + 16 <= n; ++k, i += 16) {
            const __m128i x = Load16(t + i);
            crLanes = _mm_sub_epi8(crLanes, _mm_cmpeq_epi8(x, cr));
            lfLanes = _mm_sub_epi8(lfLanes, _mm_cmpeq_epi8(x, lf));
        }
        const __m128i c = _mm_sad_epu8(crLanes, _mm_setzero_si128()), l = _mm_sad_epu8(lfLanes, _mm_setzero_si128());
        crs += static_cast<uint32_t>(_mm_cvtsi128_si32(c)) + static_cast<uint32_t>(_mm_extract_epi16(c, 4));
        lfs += static_cast<uint32_t>(_mm_cvtsi128_si32(l)) + static_cast<uint32_t>(_mm_extract_epi16(l, 4));
    }
    for (; i < n; ++i) {
        crs += t[i] == '\r';
        lfs += t[i] == '\n';
    }
    return static_cast<uint32_t>(n) + crs - lfs;
}

// Copies a piece with line breaks byte by byte; answers the new end of the output.
TAV_INLINE uint8_t* JoinPiece(const uint8_t* t, int32_t n, uint8_t* out) {
    for (int32_t k = 0; k < n; ++k) {
        const uint8_t c = t[k];
        if (c == '\r') {
            *out++ = ';';
            *out++ = ' ';
        } else if (c != '\n') {
            *out++ = c;
        }
    }
    return out;
}

// A piece with line breaks goes out as runs: each run is stored as a whole vector from
// where it starts, and the output moves on by the run's length only, so that the next store
// writes over the rest. The piece is t[0 .. 15], of which the first `valid` bytes count;
// 16 bytes past it must be readable and 48 bytes writable at out (its 16 bytes twice over,
// when all are CRs, and one store beyond). Answers the new end of the output.
TAV_INLINE uint8_t* JoinRuns16(const uint8_t* t, uint32_t breaks, int32_t valid, uint8_t* out) {
    int32_t p = 0;
    while (breaks != 0) {
        const int32_t k = LowestBit(breaks);
        Store16(out, Load16(t + p));
        out += k - p;
        if (t[k] == '\r') {
            out[0] = ';';
            out[1] = ' ';
            out += 2;
        }
        p = k + 1;
        breaks &= breaks - 1;
    }
    Store16(out, Load16(t + p));
    return out + (valid - p);
}

TAV_INLINE uint32_t LineBreaks16(__m128i x) {
    return Mask16(_mm_or_si128(_mm_cmpeq_epi8(x, _mm_set1_epi8('\r')), _mm_cmpeq_epi8(x, _mm_set1_epi8('\n'))));
}

// The last bytes of a text, fewer than JoinTailBytes: joined in blocks of the stack, which
// have the room past their ends that the runs need, and copied out at their exact length.
constexpr int32_t JoinTailBytes = 192;

void JoinTail(const uint8_t* t, int32_t n, uint8_t* out, uint8_t* end) {
    uint8_t in[JoinTailBytes + 32] = {};
    uint8_t joined[2 * JoinTailBytes + 48];
    CopySse2<Case::Keep>(in, t, n);
    uint8_t* at = joined;
    for (int32_t i = 0; i < n; i += 16) {
        const int32_t valid = n - i < 16 ? n - i : 16;
        const uint32_t breaks = LineBreaks16(Load16(in + i)) & BitsBelow(valid);
        if (breaks == 0) {
            Store16(at, Load16(in + i));
            at += valid;
        } else {
            at = JoinRuns16(in + i, breaks, valid, at);
        }
    }
    CopySse2<Case::Keep>(out, joined, static_cast<int32_t>(end - out));
}

void JoinSse2(const uint8_t* t, int32_t n, uint8_t* out, uint8_t* end) {
    NoteKernel(VectorPath::Sse2);
    int32_t i = 0;
    for (; i + 16 <= n; i += 16) {
        const __m128i x = Load16(t + i);
        const uint32_t breaks = LineBreaks16(x);
        if (breaks == 0) {
            if (end - out < 16) break;
            Store16(out, x);
            out += 16;
            continue;
        }
        if (i + 32 > n || end - out < 48) break;
        out = JoinRuns16(t + i, breaks, 16, out);
    }
    if (n - i < JoinTailBytes)
        JoinTail(t + i, n - i, out, end);
    else
        JoinPiece(t + i, n - i, out);  // a long end that the line feeds shrink: rare
}

// The classes of 32 bytes that the token count works on, one bit a byte.
struct TokenMasks {
    uint32_t separator;  // comma, semicolon
    uint32_t blank;      // any blank
    uint32_t spaceTab;   // space, TAB
};

constexpr ByteClass BlankClass = ClassOf(Blanks);

TAV_INLINE uint32_t TokenMask16(__m128i x, __m128i comma, __m128i semicolon) {
    return Mask16(_mm_or_si128(_mm_cmpeq_epi8(x, comma), _mm_cmpeq_epi8(x, semicolon)));
}

// One block of the token count: the separators, and the token bytes that start a
// token that counts, of 32 bytes (`valid` marks those in the text). The carries say
// whether the last bit of Q and W, below, was set in the block before.
struct TokenBits {
    uint32_t separators;
    uint32_t counted;
};

TAV_INLINE TokenBits TokenBlock(const TokenMasks& k, uint32_t valid, bool spaceEnds, uint32_t& carryQ, uint32_t& carryW) {
    const uint32_t s = k.separator & valid, b = k.blank & valid;
    const uint32_t neutral = spaceEnds ? 0u : k.spaceTab & valid;
    const uint32_t token = ~(s | b) & valid;
    // Q: the last byte at or before here that is no space or TAB (in a token, they belong
    // to it) is a token byte. The addition runs a seed along a run of neutral bytes.
    const uint32_t seedQ = ((token << 1) | carryQ) & neutral;
    const uint32_t q = token | (((neutral + seedQ) ^ neutral) & neutral);
    const uint32_t beforeQ = (q << 1) | carryQ;
    // W: the last separator or token byte at or before here is a separator.
    const uint32_t seedW = ((s << 1) | carryW) & b;
    const uint32_t w = s | (((b + seedW) ^ b) & b);
    const uint32_t beforeW = (w << 1) | carryW;
    carryQ = q >> 31;
    carryW = w >> 31;
    // A token counts where it starts, unless a separator (which counted) came before it.
    return {s, token & ~beforeQ & ~beforeW};
}

TAV_INLINE uint32_t ValidBits(int32_t left) { return BitsBelow(left < 32 ? left : 32); }

// Where the count starts: a first separator with nothing before it counts an empty field
// and leaves the state as it was at the start, so the blocks begin after it with a count of 1.
TAV_INLINE int32_t TokenStart(const uint8_t* t, int32_t n, int32_t first, int32_t& count) {
    count = 0;
    if (first < n && ListSeparators(t[first])) {
        count = 1;
        return first + 1;
    }
    return first;
}

TAV_INLINE TokenMasks TokenMasksSse2(const uint8_t* p, int32_t left) {
    const __m128i comma = _mm_set1_epi8(','), semicolon = _mm_set1_epi8(';');
    const __m128i space = _mm_set1_epi8(' '), tab = _mm_set1_epi8('\t');
    TokenMasks k{0, 0, 0};
    for (int half = 0; half < 2 && half * 16 < left; ++half) {
        uint8_t piece[16];
        const uint8_t* at = p + half * 16;
        if (left - half * 16 < 16) {
            // A short last piece is read into a local block, never past the text.
            __builtin_memset(piece, 'x', sizeof piece);
            for (int32_t q = 0; q < left - half * 16; ++q) piece[q] = at[q];
            at = piece;
        }
        const __m128i x = Load16(at);
        const __m128i blank = InRanges16<4>(x, BlankClass);
        const int shift = half * 16;
        k.separator |= TokenMask16(x, comma, semicolon) << shift;
        k.blank |= Mask16(blank) << shift;
        k.spaceTab |= Mask16(_mm_or_si128(_mm_cmpeq_epi8(x, space), _mm_cmpeq_epi8(x, tab))) << shift;
    }
    return k;
}

int32_t CountTokensSse2(const uint8_t* t, int32_t n, bool spaceEnds) {
    NoteKernel(VectorPath::Sse2);
    int32_t count = 0;
    const int32_t start = TokenStart(t, n, FindSse2(t, n, BlankClass, false), count);
    static_assert(BlankClass.rangeCount == 4 && !BlankClass.inverted, "the blanks are four ranges");
    uint32_t carryQ = 0, carryW = 0, total = static_cast<uint32_t>(count);
    for (int32_t i = start; i < n; i += 32) {
        const TokenBits bits = TokenBlock(TokenMasksSse2(t + i, n - i), ValidBits(n - i), spaceEnds, carryQ, carryW);
        total += PopCount(bits.separators) + PopCount(bits.counted);
    }
    return static_cast<int32_t>(total);
}

// --- AVX2 ----------------------------------------------------------------------------------

struct Nibbles {
    __m256i low, high, bits, x0f, x80;
};

TAV_AVX2 TAV_INLINE __m256i Load32v(const uint8_t* p) { return _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p)); }
TAV_AVX2 TAV_INLINE void Store32v(uint8_t* p, __m256i v) { _mm256_storeu_si256(reinterpret_cast<__m256i*>(p), v); }
TAV_AVX2 TAV_INLINE uint32_t Mask32(__m256i v) { return static_cast<uint32_t>(_mm256_movemask_epi8(v)); }

TAV_AVX2 TAV_INLINE __m256i Table32(const std::array<uint8_t, 16>& rows) {
    const __m128i r = _mm_loadu_si128(reinterpret_cast<const __m128i*>(rows.data()));
    return _mm256_broadcastsi128_si256(r);
}

constexpr std::array<uint8_t, 16> NibbleBits = {1, 2, 4, 8, 16, 32, 64, 128, 1, 2, 4, 8, 16, 32, 64, 128};

TAV_AVX2 TAV_INLINE void Prepare(const ByteClass& c, Nibbles& k) {
    k.low = Table32(c.lowRows);
    k.high = Table32(c.highRows);
    k.bits = Table32(NibbleBits);
    k.x0f = _mm256_set1_epi8(0x0F);
    k.x80 = _mm256_set1_epi8(static_cast<char>(0x80));
}

// The members among 32 bytes: the row of the low nibble (a shuffle gives 0 for an index
// with its top bit set, so each table answers for its own half of the bytes) tested
// against the bit of the high nibble.
template <bool High>
TAV_AVX2 TAV_INLINE __m256i Members32(__m256i x, const Nibbles& k) {
    __m256i rows = _mm256_shuffle_epi8(k.low, x);
    if constexpr (High) rows = _mm256_or_si256(rows, _mm256_shuffle_epi8(k.high, _mm256_xor_si256(x, k.x80)));
    const __m256i bit = _mm256_shuffle_epi8(k.bits, _mm256_and_si256(_mm256_srli_epi16(x, 4), k.x0f));
    return _mm256_cmpeq_epi8(_mm256_and_si256(rows, bit), bit);
}

template <bool High>
TAV_AVX2 TAV_INLINE uint32_t MemberMask32(const uint8_t* p, const Nibbles& k) {
    return Mask32(Members32<High>(Load32v(p), k));
}

template <bool High>
TAV_AVX2 int32_t FindAvx2(const uint8_t* t, int32_t n, const Nibbles& k, uint32_t flip) {
    int32_t i = 0;
    for (; i + 64 <= n; i += 64) {
        const uint32_t a = MemberMask32<High>(t + i, k) ^ flip, b = MemberMask32<High>(t + i + 32, k) ^ flip;
        if ((a | b) != 0) return a != 0 ? i + LowestBit(a) : i + 32 + LowestBit(b);
    }
    for (; i + 32 <= n; i += 32) {
        const uint32_t m = MemberMask32<High>(t + i, k) ^ flip;
        if (m != 0) return i + LowestBit(m);
    }
    if (i < n) {
        const int32_t at = n - 32;
        const uint32_t m = (MemberMask32<High>(t + at, k) ^ flip) & BitsFrom(i - at);
        if (m != 0) return at + LowestBit(m);
    }
    return n;
}

template <bool High>
TAV_AVX2 int32_t FindLastAvx2(const uint8_t* t, int32_t n, const Nibbles& k, uint32_t flip) {
    int32_t j = n;
    for (; j >= 64; j -= 64) {
        const uint32_t a = MemberMask32<High>(t + j - 64, k) ^ flip, b = MemberMask32<High>(t + j - 32, k) ^ flip;
        if ((a | b) != 0) return b != 0 ? j - 32 + HighestBit(b) : j - 64 + HighestBit(a);
    }
    for (; j >= 32; j -= 32) {
        const uint32_t m = MemberMask32<High>(t + j - 32, k) ^ flip;
        if (m != 0) return j - 32 + HighestBit(m);
    }
    if (j > 0) {
        const uint32_t m = (MemberMask32<High>(t, k) ^ flip) & BitsBelow(j);
        if (m != 0) return HighestBit(m);
    }
    return -1;
}

template <bool High>
TAV_AVX2 uint32_t CountAvx2(const uint8_t* t, int32_t n, const Nibbles& k) {
    uint32_t total = 0;
    int32_t i = 0;
    while (i + 32 <= n) {
        __m256i lanes = _mm256_setzero_si256();
        for (int q = 0; q < 255 && i + 32 <= n; ++q, i += 32) lanes = _mm256_sub_epi8(lanes, Members32<High>(Load32v(t + i), k));
        const __m256i sums = _mm256_sad_epu8(lanes, _mm256_setzero_si256());
        total += static_cast<uint32_t>(_mm256_extract_epi32(sums, 0)) + static_cast<uint32_t>(_mm256_extract_epi32(sums, 2)) +
                 static_cast<uint32_t>(_mm256_extract_epi32(sums, 4)) + static_cast<uint32_t>(_mm256_extract_epi32(sums, 6));
    }
    if (i < n) {
        const int32_t at = n - 32;
        total += static_cast<uint32_t>(__builtin_popcount(MemberMask32<High>(t + at, k) & BitsFrom(i - at)));
    }
    return total;
}

TAV_AVX2 int32_t FindAvx2(const uint8_t* t, int32_t n, const ByteClass& c, bool want) {
    NoteKernel(VectorPath::Avx2);
    if (n < 32) return FindSse2(t, n, c, want);
    Nibbles k;
    Prepare(c, k);
    const uint32_t flip = want ? 0u : ~0u;
    return c.hasHigh ? FindAvx2<true>(t, n, k, flip) : FindAvx2<false>(t, n, k, flip);
}

TAV_AVX2 int32_t FindLastAvx2(const uint8_t* t, int32_t n, const ByteClass& c, bool want) {
    NoteKernel(VectorPath::Avx2);
    if (n < 32) return FindLastSse2(t, n, c, want);
    Nibbles k;
    Prepare(c, k);
    const uint32_t flip = want ? 0u : ~0u;
    return c.hasHigh ? FindLastAvx2<true>(t, n, k, flip) : FindLastAvx2<false>(t, n, k, flip);
}

TAV_AVX2 uint32_t CountAvx2(const uint8_t* t, int32_t n, const ByteClass& c) {
    NoteKernel(VectorPath::Avx2);
    if (n < 32) return CountSse2(t, n, c);
    Nibbles k;
    Prepare(c, k);
    return c.hasHigh ? CountAvx2<true>(t, n, k) : CountAvx2<false>(t, n, k);
}

template <Case C>
TAV_AVX2 TAV_INLINE __m256i ChangeCase32(__m256i x) {
    if constexpr (C == Case::Keep) {
        return x;
    } else {
        const __m256i first = _mm256_set1_epi8(C == Case::Upper ? 'a' : 'A');
        const __m256i letter =
            _mm256_cmpeq_epi8(_mm256_subs_epu8(_mm256_sub_epi8(x, first), _mm256_set1_epi8(25)), _mm256_setzero_si256());
        const __m256i bit = _mm256_and_si256(letter, _mm256_set1_epi8(0x20));
        return C == Case::Upper ? _mm256_sub_epi8(x, bit) : _mm256_add_epi8(x, bit);
    }
}

template <Case C>
TAV_AVX2 void CopyAvx2(uint8_t* out, const uint8_t* in, int32_t n) {
    NoteKernel(VectorPath::Avx2);
    if (n < 32) return CopySse2<C>(out, in, n);
    int32_t i = 0;
    for (; i + 128 <= n; i += 128) {
        const __m256i a = Load32v(in + i), b = Load32v(in + i + 32), c = Load32v(in + i + 64), d = Load32v(in + i + 96);
        Store32v(out + i, ChangeCase32<C>(a));
        Store32v(out + i + 32, ChangeCase32<C>(b));
        Store32v(out + i + 64, ChangeCase32<C>(c));
        Store32v(out + i + 96, ChangeCase32<C>(d));
    }
    for (; i + 32 <= n; i += 32) Store32v(out + i, ChangeCase32<C>(Load32v(in + i)));
    if (i < n) Store32v(out + n - 32, ChangeCase32<C>(Load32v(in + n - 32)));
}

TAV_AVX2 int32_t CommonLengthAvx2(const uint8_t* a, const uint8_t* b, int32_t n) {
    NoteKernel(VectorPath::Avx2);
    int32_t i = 0;
    for (; i + 32 <= n; i += 32) {
        const uint32_t same =
            Mask32(_mm256_cmpeq_epi8(ChangeCase32<Case::Lower>(Load32v(a + i)), ChangeCase32<Case::Lower>(Load32v(b + i))));
        if (same != ~0u) return i + LowestBit(~same);
    }
    return i + CommonLengthSse2(a + i, b + i, n - i);
}

TAV_AVX2 int32_t FindPairAvx2(const uint8_t* t, int32_t from, int32_t last, FoldedByte first, FoldedByte second, int32_t distance,
                              const ByteClass* before) {
    NoteKernel(VectorPath::Avx2);
    const __m256i m1 = _mm256_set1_epi8(static_cast<char>(first.mask)), v1 = _mm256_set1_epi8(static_cast<char>(first.value));
    const __m256i m2 = _mm256_set1_epi8(static_cast<char>(second.mask)), v2 = _mm256_set1_epi8(static_cast<char>(second.value));
    Nibbles k;
    if (before != nullptr) Prepare(*before, k);
    int32_t i = from;
    if (before != nullptr && i == 0) {
        if (i <= last && first(t[0]) && second(t[distance])) return 0;
        i = 1;
    }
    for (; i + 31 <= last; i += 32) {
        const __m256i a = _mm256_cmpeq_epi8(_mm256_or_si256(Load32v(t + i), m1), v1);
        const __m256i b = _mm256_cmpeq_epi8(_mm256_or_si256(Load32v(t + i + distance), m2), v2);
        uint32_t m = Mask32(_mm256_and_si256(a, b));
        if (m != 0 && before != nullptr) m &= Mask32(Members32<true>(Load32v(t + i - 1), k));
        if (m != 0) return i + LowestBit(m);
    }
    return FindPairSse2(t, i, last, first, second, distance, before);
}

TAV_AVX2 uint32_t JoinedSizeAvx2(const uint8_t* t, int32_t n) {
    NoteKernel(VectorPath::Avx2);
    const __m256i cr = _mm256_set1_epi8('\r'), lf = _mm256_set1_epi8('\n');
    uint32_t crs = 0, lfs = 0;
    int32_t i = 0;
    while (i + 32 <= n) {
        __m256i crLanes = _mm256_setzero_si256(), lfLanes = _mm256_setzero_si256();
        for (int k = 0; k < 255 && i + 32 <= n; ++k, i += 32) {
            const __m256i x = Load32v(t + i);
            crLanes = _mm256_sub_epi8(crLanes, _mm256_cmpeq_epi8(x, cr));
            lfLanes = _mm256_sub_epi8(lfLanes, _mm256_cmpeq_epi8(x, lf));
        }
        const __m256i c = _mm256_sad_epu8(crLanes, _mm256_setzero_si256()), l = _mm256_sad_epu8(lfLanes, _mm256_setzero_si256());
        crs += static_cast<uint32_t>(_mm256_extract_epi32(c, 0) + _mm256_extract_epi32(c, 2) + _mm256_extract_epi32(c, 4) +
                                     _mm256_extract_epi32(c, 6));
        lfs += static_cast<uint32_t>(_mm256_extract_epi32(l, 0) + _mm256_extract_epi32(l, 2) + _mm256_extract_epi32(l, 4) +
                                     _mm256_extract_epi32(l, 6));
    }
    return static_cast<uint32_t>(i) + crs - lfs + JoinedSizeSse2(t + i, n - i);
}

TAV_AVX2 void JoinAvx2(const uint8_t* t, int32_t n, uint8_t* out, uint8_t* end) {
    NoteKernel(VectorPath::Avx2);
    const __m256i cr = _mm256_set1_epi8('\r'), lf = _mm256_set1_epi8('\n');
    int32_t i = 0;
    for (; i + 32 <= n; i += 32) {
        const __m256i x = Load32v(t + i);
        uint32_t breaks = Mask32(_mm256_or_si256(_mm256_cmpeq_epi8(x, cr), _mm256_cmpeq_epi8(x, lf)));
        if (breaks == 0) {
            if (end - out < 32) break;
            Store32v(out, x);
            out += 32;
            continue;
        }
        if (i + 64 > n || end - out < 96) break;
        int32_t p = 0;
        while (breaks != 0) {
            const int32_t k = LowestBit(breaks);
            Store32v(out, Load32v(t + i + p));
            out += k - p;
            if (t[i + k] == '\r') {
                out[0] = ';';
                out[1] = ' ';
                out += 2;
            }
            p = k + 1;
            breaks &= breaks - 1;
        }
        Store32v(out, Load32v(t + i + p));
        out += 32 - p;
    }
    JoinSse2(t + i, n - i, out, end);
}

TAV_AVX2 TAV_INLINE TokenMasks TokenMasksAvx2(const uint8_t* p, int32_t left, const Nibbles& blanks) {
    uint8_t piece[32];
    if (left < 32) {
        __builtin_memset(piece, 'x', sizeof piece);
        for (int32_t q = 0; q < left; ++q) piece[q] = p[q];
        p = piece;
    }
    const __m256i x = Load32v(p);
    const __m256i separator = _mm256_or_si256(_mm256_cmpeq_epi8(x, _mm256_set1_epi8(',')), _mm256_cmpeq_epi8(x, _mm256_set1_epi8(';')));
    const __m256i spaceTab = _mm256_or_si256(_mm256_cmpeq_epi8(x, _mm256_set1_epi8(' ')), _mm256_cmpeq_epi8(x, _mm256_set1_epi8('\t')));
    return TokenMasks{Mask32(separator), Mask32(Members32<false>(x, blanks)), Mask32(spaceTab)};
}

TAV_AVX2 int32_t CountTokensAvx2(const uint8_t* t, int32_t n, bool spaceEnds) {
    NoteKernel(VectorPath::Avx2);
    int32_t count = 0;
    const int32_t start = TokenStart(t, n, FindAvx2(t, n, BlankClass, false), count);
    Nibbles blanks;
    Prepare(BlankClass, blanks);
    uint32_t carryQ = 0, carryW = 0, total = static_cast<uint32_t>(count);
    for (int32_t i = start; i < n; i += 32) {
        const TokenBits bits = TokenBlock(TokenMasksAvx2(t + i, n - i, blanks), ValidBits(n - i), spaceEnds, carryQ, carryW);
        total += static_cast<uint32_t>(__builtin_popcount(bits.separators) + __builtin_popcount(bits.counted));
    }
    return static_cast<int32_t>(total);
}

}  // namespace

// --- the kernels ---------------------------------------------------------------------------

ByteClass ByteClass::OfBytes(const uint8_t* bytes, int32_t n) {
    ByteClass c;
    if (n > MaxRanges) {
        for (int32_t i = 0; i < n; ++i) c.member[bytes[i]] = true;
        c.prepare();
        return c;
    }
    // A few bytes, as ATDELIM is mostly given: each is a range of its own (a byte twice
    // does no harm), with no pass over all 256 values.
    c.rangeCount = static_cast<uint8_t>(n);
    for (int32_t i = 0; i < n; ++i) {
        const uint8_t b = bytes[i];
        c.member[b] = true;
        c.lo[i] = b;
        c.width[i] = 0;
        for (int q = 0; q < 16; ++q) c.loRows[i][q] = b;
        const int h = b >> 4;
        if (h < 8) {
            c.lowRows[b & 15] = static_cast<uint8_t>(c.lowRows[b & 15] | (1 << h));
        } else {
            c.highRows[b & 15] = static_cast<uint8_t>(c.highRows[b & 15] | (1 << (h & 7)));
            c.hasHigh = true;
        }
    }
    return c;
}

int32_t FindIn(const uint8_t* t, int32_t n, const ByteClass& c) { return UseAvx2() ? FindAvx2(t, n, c, true) : FindSse2(t, n, c, true); }
int32_t FindNotIn(const uint8_t* t, int32_t n, const ByteClass& c) {
    return UseAvx2() ? FindAvx2(t, n, c, false) : FindSse2(t, n, c, false);
}
int32_t FindLastIn(const uint8_t* t, int32_t n, const ByteClass& c) {
    return UseAvx2() ? FindLastAvx2(t, n, c, true) : FindLastSse2(t, n, c, true);
}
int32_t FindLastNotIn(const uint8_t* t, int32_t n, const ByteClass& c) {
    return UseAvx2() ? FindLastAvx2(t, n, c, false) : FindLastSse2(t, n, c, false);
}
uint32_t CountIn(const uint8_t* t, int32_t n, const ByteClass& c) { return UseAvx2() ? CountAvx2(t, n, c) : CountSse2(t, n, c); }

void CopyBytes(uint8_t* out, const uint8_t* in, int32_t n) {
    UseAvx2() ? CopyAvx2<Case::Keep>(out, in, n) : CopySse2<Case::Keep>(out, in, n);
}
void CopyUpper(uint8_t* out, const uint8_t* in, int32_t n) {
    UseAvx2() ? CopyAvx2<Case::Upper>(out, in, n) : CopySse2<Case::Upper>(out, in, n);
}
void CopyLower(uint8_t* out, const uint8_t* in, int32_t n) {
    UseAvx2() ? CopyAvx2<Case::Lower>(out, in, n) : CopySse2<Case::Lower>(out, in, n);
}

int32_t CommonLengthIgnoringCase(const uint8_t* a, const uint8_t* b, int32_t n) {
    return UseAvx2() ? CommonLengthAvx2(a, b, n) : CommonLengthSse2(a, b, n);
}
bool EqualIgnoringCase(const uint8_t* a, const uint8_t* b, int32_t n) { return CommonLengthIgnoringCase(a, b, n) == n; }

int32_t FindPair(const uint8_t* t, int32_t from, int32_t last, FoldedByte first, FoldedByte second, int32_t distance,
                 const ByteClass* before) {
    if (from > last) return -1;
    return UseAvx2() ? FindPairAvx2(t, from, last, first, second, distance, before)
                     : FindPairSse2(t, from, last, first, second, distance, before);
}

uint32_t JoinedSize(const uint8_t* t, int32_t n) { return UseAvx2() ? JoinedSizeAvx2(t, n) : JoinedSizeSse2(t, n); }
void JoinLineBreaks(const uint8_t* t, int32_t n, uint8_t* out, uint32_t size) {
    UseAvx2() ? JoinAvx2(t, n, out, out + size) : JoinSse2(t, n, out, out + size);
}

int32_t CountTokenFields(const uint8_t* t, int32_t n, bool spaceEnds) {
    return UseAvx2() ? CountTokensAvx2(t, n, spaceEnds) : CountTokensSse2(t, n, spaceEnds);
}

bool HasVectorPath(VectorPath path, const ProcessorFeatures& f) {
    switch (path) {
    case VectorPath::Sse2:
        return true;  // the baseline both builds are compiled for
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
VectorPath BestVectorPath() { return Best; }
VectorPath ActiveVectorPath() { return Active; }
bool UseVectorPath(VectorPath path) {
    if (!HasVectorPath(path)) return false;
    Active = path;
    return true;
}

#ifdef TAV_KERNEL_COUNTS
uint32_t KernelCalls(VectorPath path) { return kernelCalls[static_cast<size_t>(path)]; }
void ResetKernelCalls() { kernelCalls.fill(0); }
#endif

}  // namespace tav
