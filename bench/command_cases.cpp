/*
 * Builds the inputs the command benchmark runs on and turns a case or a baseline into an object
 * whose run() can be timed again and again. A case's text function makes a text of the wanted
 * size; CommandCall wraps it as a value or a host variable, lets the case's args function build
 * the argument list, and keeps one repeated call. BaselineCall times plain memory work over Prose
 * instead, with vector scans picked by what the processor supports. Rows() crosses cases, forms
 * and sizes into the list of measurements. Bench owns the library and the runtime; prepared
 * objects keep only a reference to the runtime, so they must be gone before their Bench is.
 */
#include "command_cases.h"

#include <immintrin.h>

#include <array>
#include <cstdlib>
#include <cstring>
#include <stdexcept>

#include "host/loader.h"

namespace tavbench {

using tavhost::Argument;
using tavhost::Value;

namespace {

// Prose in CRLF lines: letters, spaces, commas and semicolons, without digits, and
// without any of the words and marks the cases look for.
std::string Prose(size_t bytes) {
    // One line is 80 bytes with its CRLF, so Prose(64) holds no line break at all, and Prose(1024)
    // holds 12 whole lines and 64 bytes of a thirteenth.
    static const char line[] = "lorem ipsum dolor sit amet, consectetur adipiscing elit; sed do eiusmod tempor\r\n";
    std::string text;
    // The loop overshoots by less than one line before resize cuts it back, so this reserve covers
    // the whole growth.
    text.reserve(bytes + sizeof line);
    while (text.size() < bytes) text += line;
    text.resize(bytes);
    return text;
}

// The unit must not be empty: the loop ends only because each round makes the text longer. The
// last unit may be cut short, as in Repeated("a,", 3), which gives "a,a".
std::string Repeated(const char* unit, size_t bytes) {
    std::string text;
    const size_t n = std::strlen(unit);
    text.reserve(bytes + n);
    while (text.size() < bytes) text += unit;
    text.resize(bytes);
    return text;
}

// `body` of the length that leaves room for `tail`, then `tail`.
std::string WithTail(std::string (*body)(size_t), size_t bytes, const std::string& tail) {
    // A size too small for the tail keeps the tail's last bytes, so the length is still exact: 3
    // bytes of "END." give "ND.". It also keeps the subtraction below from wrapping round.
    if (bytes <= tail.size()) return tail.substr(tail.size() - bytes);
    return body(bytes - tail.size()) + tail;
}

std::string Padded(size_t bytes) {
    // Under 4 bytes there is no room for two blanks at both ends, and bytes - 4 would wrap to a
    // huge size.
    if (bytes < 4) return std::string(bytes, ' ');
    return "  " + Prose(bytes - 4) + "  ";
}

std::string Blanks(size_t bytes) { return Repeated(" \t\r\n  ", bytes); }
std::string Letters(size_t bytes) { return Repeated("abcdefghijklmnopqrstuvwxyz", bytes); }
// A function of the size alone, because Case::text and WithTail take a plain function pointer of
// that shape.
std::string AllA(size_t bytes) { return std::string(bytes, 'a'); }

// Changes only ASCII a to z ('a' 97 becomes 'A' 65) and leaves the length as it is, so EQC's
// second text differs from the first in case alone.
std::string Upper(std::string text) {
    for (char& c : text)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 32);
    return text;
}

// The hard words: many equal bytes, and one that differs at the end.
const std::string ManyA(255, 'a');
// 256 bytes. Over a text of nothing but a's, 255 bytes agree at a position before the b fails,
// which is the costly path for a search that compares from the front.
const std::string ManyAThenB = std::string(255, 'a') + "b";
// The ten digits 25 times over. Prose holds no digit, so nothing in it can match.
std::string Digits25() { return Repeated("0123456789", 250); }

#ifdef _WIN32
// Wine's C runtime answers memchr with a loop over single bytes, some 3 GB/s where the native
// C library's SSE2 scan reads 60 to 100: a floor made of it would measure Wine's runtime, not
// the machine. Under Wine the baseline is this scan, 64 bytes a round with SSE2 as the native
// library's is; the Wine-over-native line of the memchr rows shows how near the two come.
const void* FindByte(const void* data, int byte, size_t n) {
    const auto* p = static_cast<const uint8_t*>(data);
    const __m128i wanted = _mm_set1_epi8(static_cast<char>(byte));
    auto at = [&](size_t i) {
        return _mm_cmpeq_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(p + i)), wanted);
    };
    size_t i = 0;
    for (; i + 64 <= n; i += 64) {
        // The four comparisons are merged so that a round needs a single movemask and branch for
        // its 64 bytes.
        const __m128i any = _mm_or_si128(_mm_or_si128(at(i), at(i + 16)), _mm_or_si128(at(i + 32), at(i + 48)));
        // Leaves i at the start of the block: the merged mask tells that there is a hit but not
        // where, so the 16-byte loop goes over the block again.
        if (_mm_movemask_epi8(any) != 0) break;
    }
    // Bit k of the mask stands for byte k, so the lowest set bit is the first hit: a mask of
    // 0x0008 gives i + 3.
    for (; i + 16 <= n; i += 16)
        if (const int mask = _mm_movemask_epi8(at(i)); mask != 0)
            return p + i + __builtin_ctz(static_cast<unsigned>(mask));
    // Fewer than 16 bytes are left here; reading a whole vector would run past the end.
    for (; i < n; ++i)
        if (p[i] == static_cast<uint8_t>(byte)) return p + i;
    return nullptr;
}
#else
const void* FindByte(const void* data, int byte, size_t n) { return std::memchr(data, byte, n); }
#endif

#ifdef _WIN32
// Wine's memcmp goes a byte at a time too: under Wine the baseline is this comparison, 64 bytes
// a round with SSE2, as the native C library's.
int Compare(const void* a, const void* b, size_t n) {
    // Unsigned bytes, so that 0x80 orders above 0x7F, as memcmp has it.
    const auto* p = static_cast<const uint8_t*>(a);
    const auto* q = static_cast<const uint8_t*>(b);
    auto same = [&](size_t i) {
        return _mm_cmpeq_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(p + i)),
                              _mm_loadu_si128(reinterpret_cast<const __m128i*>(q + i)));
    };
    size_t i = 0;
    for (; i + 64 <= n; i += 64) {
        // Joined with AND, a byte lane stays 0xFF only if it is equal in all four vectors; one
        // difference clears a bit and the mask is no longer 0xFFFF.
        const __m128i all = _mm_and_si128(_mm_and_si128(same(i), same(i + 16)),
                                          _mm_and_si128(same(i + 32), same(i + 48)));
        if (_mm_movemask_epi8(all) != 0xFFFF) break;
    }
    // Starts at the block that broke the loop, where it meets the difference within 64 bytes, or
    // at a tail shorter than 64. The sign comes from the first differing byte.
    for (; i < n; ++i)
        if (p[i] != q[i]) return p[i] < q[i] ? -1 : 1;
    return 0;
}
#else
int Compare(const void* a, const void* b, size_t n) { return std::memcmp(a, b, n); }
#endif

// The nibble-table scan ("shufti"), for a class of any bytes: a byte is a member when the row
// of its low nibble has the bit of its high nibble. Two shuffles and an AND a vector, four
// vectors a round with one test, as memchr's loop and the library's class scans go. Where the
// processor has no AVX2 the floor is the byte loop over the same table.
struct NibbleClass {
    std::array<uint8_t, 16> low{};  // bit h of low[b & 15]: b = 16 h + (b & 15) is a member
    std::array<uint8_t, 16> bit{};  // 1 << h for the high nibbles below 8, 0 above
    // Each member sets one bit: '|' is 0x7C, so low[12] gets bit 7, and '#' is 0x23, so low[3]
    // gets bit 2. The zero byte ends the list and so cannot be a member itself.
    explicit NibbleClass(const char* members) {
        for (const char* m = members; *m != 0; ++m) {
            const auto b = static_cast<uint8_t>(*m);
            // The class covers bytes up to 0x7F. For a higher one the shift passes bit 7 and the
            // cast drops it.
            low[b & 15] = static_cast<uint8_t>(low[b & 15] | 1u << (b >> 4));
        }
        // Entries 8 to 15 stay 0, so a byte of 0x80 or more never tests as a member.
        for (int h = 0; h < 8; ++h) bit[h] = static_cast<uint8_t>(1u << h);
    }
    // With '|' as the only member in row 12, 'l' (0x6C) finds low[12] = 0x80 but bit[6] = 0x40,
    // and the AND is 0; '|' itself finds 0x80 in both.
    bool operator()(uint8_t b) const { return (low[b & 15] & bit[b >> 4]) != 0; }
};

// Marks that none of the texts holds.
const NibbleClass Unheld("#$%&@^|~");

// The bytes of the vector at p that are members, not 0; the others 0.
__attribute__((target("avx2"), always_inline)) inline __m256i NibbleMarks(const uint8_t* p, __m256i low, __m256i bit,
                                                                          __m256i nibble) {
    const __m256i x = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p));
    // There is no shift by byte lanes, so the 16-bit shift drags in bits of the neighbouring byte,
    // and the mask removes them. The mask also clears bit 7 of each index, which would otherwise
    // make the shuffle answer 0.
    return _mm256_and_si256(_mm256_shuffle_epi8(low, _mm256_and_si256(x, nibble)),
                            _mm256_shuffle_epi8(bit, _mm256_and_si256(_mm256_srli_epi16(x, 4), nibble)));
}

// Gives the index of the first member, or n when there is none. It may run only on a processor
// with AVX2; FindInClass makes that choice.
__attribute__((target("avx2"))) size_t FindInClassAvx2(const uint8_t* p, size_t n, const NibbleClass& c) {
    // The 256-bit shuffle looks up within each 128-bit half separately, so both halves need their
    // own copy of the 16-byte table.
    const __m256i low = _mm256_broadcastsi128_si256(_mm_loadu_si128(reinterpret_cast<const __m128i*>(c.low.data())));
    const __m256i bit = _mm256_broadcastsi128_si256(_mm_loadu_si128(reinterpret_cast<const __m128i*>(c.bit.data())));
    const __m256i nibble = _mm256_set1_epi8(0x0F);
// As a macro the helper is expanded right in this function, whose AVX2 target an always_inline
// function with that target needs in its caller.
#define TAV_MARKS(i) NibbleMarks(p + (i), low, bit, nibble)
    size_t i = 0;
    for (; i + 128 <= n; i += 128) {
        const __m256i any = _mm256_or_si256(_mm256_or_si256(TAV_MARKS(i), TAV_MARKS(i + 32)),
                                            _mm256_or_si256(TAV_MARKS(i + 64), TAV_MARKS(i + 96)));
        // testz is 1 when every bit is 0. On a hit i is not advanced, so the next loop narrows the
        // block down to one vector and the byte loop then finds the index.
        if (!_mm256_testz_si256(any, any)) break;
    }
    for (; i + 32 <= n; i += 32) {
        const __m256i m = TAV_MARKS(i);
        if (!_mm256_testz_si256(m, m)) break;
    }
#undef TAV_MARKS
    // At most 32 bytes to look at after a hit, or a tail shorter than a vector.
    for (; i < n; ++i)
        if (c(p[i])) return i;
    return n;
}

// The same with 16-byte vectors, for a processor without AVX2 (and valgrind's of 32 bits).
__attribute__((target("ssse3"), always_inline)) inline __m128i NibbleMarks16(const uint8_t* p, __m128i low, __m128i bit,
                                                                             __m128i nibble) {
    const __m128i x = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
    return _mm_and_si128(_mm_shuffle_epi8(low, _mm_and_si128(x, nibble)),
                         _mm_shuffle_epi8(bit, _mm_and_si128(_mm_srli_epi16(x, 4), nibble)));
}

__attribute__((target("ssse3"))) size_t FindInClassSsse3(const uint8_t* p, size_t n, const NibbleClass& c) {
    const __m128i low = _mm_loadu_si128(reinterpret_cast<const __m128i*>(c.low.data()));
    const __m128i bit = _mm_loadu_si128(reinterpret_cast<const __m128i*>(c.bit.data()));
    const __m128i nibble = _mm_set1_epi8(0x0F), zero = _mm_setzero_si128();
    // A mark is a single bit such as 0x04 for '#', not 0xFF, and movemask reads only the top bit
    // of a byte. Comparing with zero first turns unmarked bytes into 0xFF, so a full mask of 16
    // bits means no member.
    auto none = [zero](__m128i m) { return _mm_movemask_epi8(_mm_cmpeq_epi8(m, zero)) == 0xFFFF; };
    size_t i = 0;
    for (; i + 64 <= n; i += 64) {
        const __m128i any = _mm_or_si128(
            _mm_or_si128(NibbleMarks16(p + i, low, bit, nibble), NibbleMarks16(p + i + 16, low, bit, nibble)),
            _mm_or_si128(NibbleMarks16(p + i + 32, low, bit, nibble), NibbleMarks16(p + i + 48, low, bit, nibble)));
        if (!none(any)) break;
    }
    for (; i + 16 <= n; i += 16)
        if (!none(NibbleMarks16(p + i, low, bit, nibble))) break;
    for (; i < n; ++i)
        if (c(p[i])) return i;
    return n;
}

enum class Vectors { Avx2, Ssse3, None };

// The processor is asked once, at the first call; later calls read the stored answer, so the
// choice adds little to a timed scan.
Vectors ProcessorVectors() {
    static const Vectors vectors = [] {
        __builtin_cpu_init();  // a static's initialiser may run before libgcc's own
        if (__builtin_cpu_supports("avx2")) return Vectors::Avx2;
        return __builtin_cpu_supports("ssse3") ? Vectors::Ssse3 : Vectors::None;
    }();
    return vectors;
}

// The three paths must agree: the index of the first member, or n for none. Callers compare the
// result with n.
size_t FindInClass(const uint8_t* p, size_t n, const NibbleClass& c) {
    switch (ProcessorVectors()) {
    case Vectors::Avx2: return FindInClassAvx2(p, n, c);
    case Vectors::Ssse3: return FindInClassSsse3(p, n, c);
    case Vectors::None: break;
    }
    for (size_t i = 0; i < n; ++i)
        if (c(p[i])) return i;
    return n;
}

// TO1LINE's sizing scan: the CRs and the LFs counted in byte lanes, two vectors a round, the
// lanes summed before one can pass 255; with 32-byte vectors where the processor has AVX2,
// else 16-byte ones (SSE2, which every processor the library runs on has).
__attribute__((target("avx2"))) size_t CountLineBreaksAvx2(const uint8_t* p, size_t n) {
    const __m256i cr = _mm256_set1_epi8('\r'), lf = _mm256_set1_epi8('\n'), zero = _mm256_setzero_si256();
    size_t crs = 0, lfs = 0, i = 0;
    while (i + 64 <= n) {
        // Fresh lanes for each batch, since the sums of the last one have already gone into crs
        // and lfs.
        __m256i crLanes = zero, lfLanes = zero;
        // A round adds at most 2 to a lane, so 127 rounds reach 254; one more could make 256,
        // which wraps to 0. A full batch is 127 * 64 = 8128 bytes.
        for (int k = 0; k < 127 && i + 64 <= n; ++k, i += 64) {
            const __m256i x = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p + i));
            const __m256i y = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p + i + 32));
            // An equal byte compares to 0xFF, which is -1, so subtracting the comparison adds 1 to
            // its lane.
            crLanes = _mm256_sub_epi8(_mm256_sub_epi8(crLanes, _mm256_cmpeq_epi8(x, cr)), _mm256_cmpeq_epi8(y, cr));
            lfLanes = _mm256_sub_epi8(_mm256_sub_epi8(lfLanes, _mm256_cmpeq_epi8(x, lf)), _mm256_cmpeq_epi8(y, lf));
        }
        // The sum of absolute differences from zero adds up each group of 8 lanes into a 64-bit
        // number.
        const __m256i c = _mm256_sad_epu8(crLanes, zero), l = _mm256_sad_epu8(lfLanes, zero);
        const __m128i c2 = _mm_add_epi64(_mm256_castsi256_si128(c), _mm256_extracti128_si256(c, 1));
        const __m128i l2 = _mm_add_epi64(_mm256_castsi256_si128(l), _mm256_extracti128_si256(l, 1));
        // After the halves are added, each of the two sums is at most 16 * 254 = 4064. The low 32
        // bits of one and the 16-bit word 4 of the other therefore hold them whole.
        crs += static_cast<size_t>(_mm_cvtsi128_si32(c2) + _mm_extract_epi16(c2, 4));
        lfs += static_cast<size_t>(_mm_cvtsi128_si32(l2) + _mm_extract_epi16(l2, 4));
    }
    for (; i < n; ++i) {
        crs += p[i] == '\r';
        lfs += p[i] == '\n';
    }
    // The answer is a length, not a count: a CRLF pair leaves n as it is, a lone LF takes one off
    // and a lone CR adds one. "a\nb" gives 2, and "a\r\nb" gives 4. It cannot go below 0, since
    // lfs is at most n.
    return n + crs - lfs;
}

size_t CountLineBreaks(const uint8_t* p, size_t n) {
    if (ProcessorVectors() == Vectors::Avx2) return CountLineBreaksAvx2(p, n);
    const __m128i cr = _mm_set1_epi8('\r'), lf = _mm_set1_epi8('\n'), zero = _mm_setzero_si128();
    size_t crs = 0, lfs = 0, i = 0;
    while (i + 32 <= n) {
        __m128i crLanes = zero, lfLanes = zero;
        // The same limit of 254 to a lane as in the AVX2 version, here with batches of 127 * 32 =
        // 4064 bytes.
        for (int k = 0; k < 127 && i + 32 <= n; ++k, i += 32) {
            const __m128i x = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + i));
            const __m128i y = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + i + 16));
            crLanes = _mm_sub_epi8(_mm_sub_epi8(crLanes, _mm_cmpeq_epi8(x, cr)), _mm_cmpeq_epi8(y, cr));
            lfLanes = _mm_sub_epi8(_mm_sub_epi8(lfLanes, _mm_cmpeq_epi8(x, lf)), _mm_cmpeq_epi8(y, lf));
        }
        const __m128i c = _mm_sad_epu8(crLanes, zero), l = _mm_sad_epu8(lfLanes, zero);
        // Only 8 lanes go into each sum here, at most 2032, so the 16-bit word is again enough.
        crs += static_cast<size_t>(_mm_cvtsi128_si32(c) + _mm_extract_epi16(c, 4));
        lfs += static_cast<size_t>(_mm_cvtsi128_si32(l) + _mm_extract_epi16(l, 4));
    }
    for (; i < n; ++i) {
        crs += p[i] == '\r';
        lfs += p[i] == '\n';
    }
    return n + crs - lfs;
}

Value Text(std::string bytes) { return Value::Text(std::move(bytes)); }
Value Int(int32_t v) { return Value::Integer(v); }

// clang-format off
const std::vector<Case> AllCases = {
    // --- scans: each reads the whole text ---
    {"TOKENCOUNT", "TOKENCOUNT", Kind::Scan, Prose, [](const Argument& t, const std::string&) { return Arguments{t}; }},
    {"ATDELIM own set", "ATDELIM", Kind::Scan, Prose,
     [](const Argument& t, const std::string&) { return Arguments{t, Text("|")}; }},
    {"ATDELIM defaults", "ATDELIM", Kind::Scan, Letters, [](const Argument& t, const std::string&) { return Arguments{t}; }},
    {"ATWORD", "ATWORD", Kind::Scan, [](size_t n) { return WithTail(Blanks, n, "x"); },
     [](const Argument& t, const std::string&) { return Arguments{t}; }},
    {"ATDIGIT", "ATDIGIT", Kind::Scan, [](size_t n) { return WithTail(Prose, n, "7"); },
     [](const Argument& t, const std::string&) { return Arguments{t}; }},
    {"ATNONDIGIT", "ATNONDIGIT", Kind::Scan,
     [](size_t n) { return WithTail([](size_t k) { return Repeated("0123456789 ", k); }, n, "x"); },
     [](const Argument& t, const std::string&) { return Arguments{t}; }},
    {"ATNONALNUM", "ATNONALNUM", Kind::Scan,
     [](size_t n) { return WithTail([](size_t k) { return Repeated("abc_def.ghi123", k); }, n, "#"); },
     [](const Argument& t, const std::string&) { return Arguments{t}; }},
    {"I2PROPERTY", "I2PROPERTY", Kind::Scan, [](size_t n) { return WithTail(Blanks, n, "Back-Color = 1"); },
     [](const Argument& t, const std::string&) { return Arguments{Text("back color"), t}; }},
    {"EQC", "EQC", Kind::Scan, Padded,
     [](const Argument& t, const std::string& bytes) { return Arguments{t, Text(Upper(bytes))}; }},
    // --- searches ---
    {"ATCW", "ATCW", Kind::Search, [](size_t n) { return WithTail(Prose, n, " word"); },
     [](const Argument& t, const std::string&) { return Arguments{Text("WORD"), t}; }},
    {"AFTERATC", "AFTERATC", Kind::Search, [](size_t n) { return WithTail(Prose, n, "END.tail"); },
     [](const Argument& t, const std::string&) { return Arguments{Text("end."), t}; }},
    // --- results ---
    {"BEFOREATC", "BEFOREATC", Kind::Result, [](size_t n) { return WithTail(Prose, n, "END."); },
     [](const Argument& t, const std::string&) { return Arguments{Text("end."), t}; }},
    {"CTRIM", "CTRIM", Kind::Result, Padded, [](const Argument& t, const std::string&) { return Arguments{t}; }},
    {"CTRIM upper", "CTRIM", Kind::Result, Padded,
     [](const Argument& t, const std::string&) { return Arguments{t, Int(1)}; }},
    {"TO1LINE", "TO1LINE", Kind::Result, Prose, [](const Argument& t, const std::string&) { return Arguments{t}; }},
    // --- the rest ---
    {"ITHCHAR", "ITHCHAR", Kind::Other, Prose,
     [](const Argument& t, const std::string& bytes) { return Arguments{t, Int(static_cast<int32_t>(bytes.size() / 2 + 1))}; }},
    {"ADDS2TOS1", "ADDS2TOS1", Kind::Other, Prose,
     [](const Argument& t, const std::string&) { return Arguments{tavhost::VariableArg{"target"}, t}; }},
    {"MYTEST", "MYTEST", Kind::RoundTrip, Prose,
     [](const Argument&, const std::string&) { return Arguments{Value::Currency(-123456789)}; }},
    // --- hard inputs for the searches ---
    {"ATCW a*255 in a*", "ATCW", Kind::Hard, AllA,
     [](const Argument& t, const std::string&) { return Arguments{Text(ManyA), t}; }},
    {"ATCW a*255b in a*", "ATCW", Kind::Hard, AllA,
     [](const Argument& t, const std::string&) { return Arguments{Text(ManyAThenB), t}; }},
    {"ATCW abbreviation a*255b in a*", "ATCW", Kind::Hard, AllA,
     [](const Argument& t, const std::string&) { return Arguments{Text(ManyAThenB), t, Int(1), Int(256)}; }},
    {"ATCW a,a,..,b in a,a,a", "ATCW", Kind::Hard, [](size_t n) { return Repeated("a,", n); },
     [](const Argument& t, const std::string&) { return Arguments{Text(Repeated("a,", 254) + "b"), t, Int(1), Int(1)}; }},
    // The word grows with the text: a search that compares the whole word at each byte
    // takes time in the square of the length.
    {"ATCW a*(n/64)b in a*", "ATCW", Kind::Hard, AllA,
     [](const Argument& t, const std::string& bytes) { return Arguments{Text(AllA(bytes.size() / 64) + "b"), t}; }},
    {"BEFOREATC a*(n/64)b in a*", "BEFOREATC", Kind::Hard, AllA,
     [](const Argument& t, const std::string& bytes) { return Arguments{Text(AllA(bytes.size() / 64) + "b"), t}; }},
    {"ATCW aligned digits in prose", "ATCW", Kind::Hard, Prose,
     [](const Argument& t, const std::string&) { return Arguments{Text(Digits25()), t, Int(-1), Int(4)}; }},
    // BEFOREATC's search, without its result: a text before the match would cost a fresh
    // block of the text's size, which says nothing of the search.
    {"AFTERATC a*255b at the end of a*", "AFTERATC", Kind::Hard, [](size_t n) { return WithTail(AllA, n, ManyAThenB); },
     [](const Argument& t, const std::string&) { return Arguments{Text(ManyAThenB), t}; }},
    {"AFTERATC a*255b in a*", "AFTERATC", Kind::Hard, AllA,
     [](const Argument& t, const std::string&) { return Arguments{Text(ManyAThenB), t}; }},
    {"BEFOREATC any of 250 digits in prose", "BEFOREATC", Kind::Hard, Prose,
     [](const Argument& t, const std::string&) { return Arguments{Text(Digits25()), t, Int(2)}; }},
};
// clang-format on

class CommandCall final : public Prepared {
public:
    CommandCall(tavhost::Runtime& runtime, const Case& c, std::string text, Form form)
        : runtime_(runtime), bytes_(text.size()) {
        // ADDS2TOS1 is the one case whose arguments name the variable "target", so only it needs
        // that variable emptied.
        reset_ = std::strcmp(c.command, "ADDS2TOS1") == 0;
        Argument textArg = Text(text);
        if (form == Form::Variable) {
            // The name is the same for every variable-form call, so preparing another one on this
            // runtime replaces the text. Finish running one before preparing the next.
            runtime.variables().assign("text", Text(text));
            textArg = tavhost::VariableArg{"text"};
        }
        if (reset_) runtime.variables().assign("target", Text(""));
        // Built last, once the variables its arguments name have been assigned. The args function
        // also sees the raw bytes, since some cases derive an argument from them: ITHCHAR over 64
        // bytes asks for 64 / 2 + 1 = 33.
        call_ = std::make_unique<tavhost::RepeatedCall>(runtime, c.command, c.args(textArg, text));
    }
    // Resetting the target is part of the run, so a timer around run() counts it in ADDS2TOS1's
    // time.
    bool run() override {
        // The appended variable starts empty each time, so that every run does the same work.
        if (reset_) runtime_.variables().assign("target", Value::Text(std::string()));
        // Keeps the address of the result, not a copy; result() is null until the first run.
        last_ = &call_->run();
        return !last_->failed();
    }
    bool clean() override { return call_->tableClean(); }
    size_t bytes() const override { return bytes_; }
    const tavhost::CallResult* result() const override { return last_; }

private:
    tavhost::Runtime& runtime_;
    size_t bytes_;
    bool reset_ = false;
    std::unique_ptr<tavhost::RepeatedCall> call_;
    const tavhost::CallResult* last_ = nullptr;
};

// Every baseline gets the same Prose text and an equal copy, whichever it measures, so only the
// work in run() differs.
class BaselineCall final : public Prepared {
public:
    BaselineCall(tavhost::Runtime& runtime, Baseline baseline, size_t bytes)
        : runtime_(runtime), baseline_(baseline), text_(Prose(bytes)), copy_(text_.begin(), text_.end()) {
        copy_.push_back(0);
        // Only the round trip has a call; for the others call_ stays null, which clean() takes as
        // nothing to check.
        if (baseline == Baseline::RoundTrip)
            call_ = std::make_unique<tavhost::RepeatedCall>(runtime, "MYTEST", Arguments{Value::Currency(-123456789)});
    }
    bool run() override {
        const size_t n = text_.size();
        const auto* bytes = reinterpret_cast<const uint8_t*>(text_.data());
        switch (baseline_) {
        case Baseline::Memchr: {
            // A byte that is not there: the whole text is read.
            const void* found = FindByte(text_.data(), '\x01', n);
            sink_ = found != nullptr;
            return true;
        }
        // n means that no member was found, so the scan has gone over the whole text.
        case Baseline::NibbleScan: sink_ = FindInClass(bytes, n, Unheld) != n; return true;
        // The two are equal, so the comparison cannot stop early. Only n bytes are compared, not
        // the extra one at the end of the copy.
        case Baseline::Memcmp: sink_ = Compare(text_.data(), copy_.data(), n) != 0; return true;
        case Baseline::LineBreakCount: sink_ = CountLineBreaks(bytes, n) == 0; return true;
        case Baseline::RoundTrip: return !call_->run().failed();
        case Baseline::Memcpy: std::memcpy(copy_.data(), text_.data(), n); return true;
        case Baseline::FreshBlock: {
            // The block's size is passed in 32 bits, so a text must stay below 4 GiB.
            const tav::MemHandle h = runtime_.allocBlock(static_cast<uint32_t>(n), tav::LibraryTag);
            if (h == 0) return false;
            // The block is freed even when it has no address, so a failed run does not keep it;
            // the null then makes the run answer false.
            uint8_t* data = runtime_.blockData(h);
            if (data != nullptr) std::memcpy(data, text_.data(), n);
            runtime_.freeBlock(h);
            return data != nullptr;
        }
        }
        return false;
    }
    bool clean() override { return call_ == nullptr || call_->tableClean(); }
    size_t bytes() const override { return text_.size(); }

private:
    tavhost::Runtime& runtime_;
    Baseline baseline_;
    // Must stay declared before copy_: members are initialised in this order, and copy_ is filled
    // from text_.
    std::string text_;
    std::vector<char> copy_;  // the text and a byte more; memcpy writes over it
    std::unique_ptr<tavhost::RepeatedCall> call_;
    // Volatile, so the compiler has to carry out each store and cannot drop a scan whose answer
    // nobody reads.
    volatile bool sink_ = false;
};

}  // namespace

const char* KindName(Kind kind) {
    switch (kind) {
    case Kind::Scan: return "scan";
    case Kind::Search: return "search";
    case Kind::Result: return "result";
    case Kind::Other: return "other";
    case Kind::RoundTrip: return "round trip";
    case Kind::Hard: return "hard";
    }
    return "?";
}

const char* FormName(Form form) { return form == Form::Value ? "value" : "variable"; }

const char* BaselineName(Baseline baseline) {
    switch (baseline) {
    case Baseline::Memchr: return "memchr";
    case Baseline::NibbleScan: return "nibble";
    case Baseline::Memcmp: return "memcmp";
    case Baseline::Memcpy: return "memcpy";
    case Baseline::LineBreakCount: return "line breaks";
    case Baseline::FreshBlock: return "fresh block + memcpy";
    case Baseline::RoundTrip: return "MYTEST";
    }
    return "?";
}

// The table itself, not a copy: rows hold pointers to its entries, and the printed tables match a
// measurement to its case by that address.
const std::vector<Case>& Cases() { return AllCases; }

// Keep these ascending, with at least two entries: the smallest is where MYTEST is timed, and
// FloorOf adds the round trip up to the second.
const std::vector<size_t>& Sizes() {
    static const std::vector<size_t> sizes = {64, 1024, 16 << 10, 128 << 10, 1 << 20};
    return sizes;
}

// Each should also be in Sizes(), because Rows() measures the baselines only there and the hard
// table divides by memchr at the last of these. The growth column is the last size's time per byte
// over the first's.
const std::vector<size_t>& HardSizes() {
    static const std::vector<size_t> sizes = {16 << 10, 1 << 20};
    return sizes;
}

// For example "EQC|value|1024" for a case and "memchr|baseline|64" for a baseline. The bar
// separates the fields, so a case's name must not contain one.
std::string Row::label() const {
    const std::string name = c != nullptr ? c->name : BaselineName(baseline);
    return name + "|" + (c != nullptr ? FormName(form) : "baseline") + "|" + std::to_string(bytes);
}

std::vector<Row> Rows() {
    std::vector<Row> rows;
    // The round trip is listed only at the first size, as its cost does not depend on the text.
    for (Baseline b : EveryBaseline)
        for (size_t bytes : Sizes())
            if (b != Baseline::RoundTrip || bytes == Sizes().front()) rows.push_back({nullptr, b, Form::Value, bytes});
    // Taken by reference because the row stores &c, which must point into the table. An ordinary
    // case gives 2 forms * 5 sizes = 10 rows, a hard one 2, MYTEST 1. Their baseline field is only
    // a filler, not read while c is set.
    for (const Case& c : Cases()) {
        const bool hard = c.kind == Kind::Hard;
        std::vector<Form> forms = {Form::Value};
        if (!hard && c.kind != Kind::RoundTrip) forms.push_back(Form::Variable);
        for (Form form : forms)
            for (size_t bytes : hard ? HardSizes() : Sizes())
                if (c.kind != Kind::RoundTrip || bytes == Sizes().front())
                    rows.push_back({&c, Baseline::Memchr, form, bytes});
    }
    return rows;
}

std::string DefaultLibrary() {
    // The environment wins over the path built in, and an empty variable counts as unset.
    if (const char* path = std::getenv("TAV_LIBRARY"); path != nullptr && *path != 0) return path;
#ifdef TAV_BENCH_LIBRARY
    return TAV_BENCH_LIBRARY;
#else
    return tavhost::Library::DefaultPath();
#endif
}

// The order matters: members are destroyed in reverse, so the runtime goes while the library it
// calls into is still loaded.
struct Bench::Impl {
    tavhost::Library library;
    std::unique_ptr<tavhost::Runtime> runtime;
};

// The library has to be loaded before its entry point can be handed to the runtime. If loading
// fails, the exception carries the loader's message and impl_ is released on the way out.
Bench::Bench(const std::string& libraryPath) : impl_(std::make_unique<Impl>()) {
    std::string error;
    if (!impl_->library.load(libraryPath, error)) throw std::runtime_error(error);
    impl_->runtime = std::make_unique<tavhost::Runtime>(impl_->library.dispatch());
}

// Here the library member loads nothing; the caller keeps whatever stands behind the entry point
// alive as long as this Bench.
Bench::Bench(DispatchFunction dispatch) : impl_(std::make_unique<Impl>()) {
    impl_->runtime = std::make_unique<tavhost::Runtime>(dispatch);
}

// Defined here, where Impl is complete, as the unique_ptr needs to delete it; in the header it is
// only declared.
Bench::~Bench() = default;

tavhost::Runtime& Bench::runtime() { return *impl_->runtime; }

// The text is made here, before the first run, so its cost stays out of the timing.
std::unique_ptr<Prepared> Bench::prepare(const Case& c, size_t bytes, Form form) {
    return std::make_unique<CommandCall>(*impl_->runtime, c, c.text(bytes), form);
}

std::unique_ptr<Prepared> Bench::prepare(Baseline baseline, size_t bytes) {
    return std::make_unique<BaselineCall>(*impl_->runtime, baseline, bytes);
}

}  // namespace tavbench
