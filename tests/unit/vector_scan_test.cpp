// The vector kernels against their plain twins, on every path, at every alignment and at the
// lengths around the vector widths, where the pieces and the tails meet; and the searches on
// the inputs that make a naive search slow. The choice of a path, and that a forced path runs
// its own kernels.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

#include "text/before_after_spans.h"
#include "text/char_class.h"
#include "text/engine/kernel_table.h"
#include "text/engine/kernels.h"
#include "text/engine/plain.h"
#include "text/engine/word_matcher.h"
#include "text/property.h"
#include "text/tokens.h"
#include "text/trim.h"
#include "text/word_compare.h"
#include "text_bytes.h"
#include "vector_paths.h"

using namespace tav;

namespace {

class VectorPaths : public tavtest::OnVectorPath {};

INSTANTIATE_TEST_SUITE_P(EveryPath, VectorPaths, ::testing::ValuesIn(EveryVectorPath), tavtest::VectorPathTestName);

// Lengths on both sides of every piece size the kernels use (16, 32, 64, 128).
std::vector<int32_t> Lengths() {
    std::vector<int32_t> lengths;
    for (int32_t n = 0; n <= 140; ++n) lengths.push_back(n);
    for (int32_t n : {255, 256, 257, 511, 4095, 4096, 4097}) lengths.push_back(n);
    return lengths;
}

using tavtest::Classes;
using tavtest::ClassNamed;
using tavtest::Cycle;
using tavtest::Drawn;
using tavtest::GuardedText;
using tavtest::NamedClass;

TEST_P(VectorPaths, ClassScansAgreeWithThePlainLoops) {
    uint32_t seed = 7;
    for (const NamedClass& c : Classes()) {
        for (int32_t n : Lengths()) {
            for (size_t offset = 0; offset < 32; offset += (n > 300 ? 7 : 1)) {
                const GuardedText text(Drawn(n, seed++, c.alphabet), offset);
                const uint8_t* t = text.data();
                SCOPED_TRACE(std::string(c.name) + ", length " + std::to_string(n) + ", offset " +
                             std::to_string(offset));
                ASSERT_EQ(FindIn(t, n, c.byteClass), plain::FindIn(t, n, c.byteClass));
                ASSERT_EQ(FindNotIn(t, n, c.byteClass), plain::FindNotIn(t, n, c.byteClass));
                ASSERT_EQ(FindLastIn(t, n, c.byteClass), plain::FindLastIn(t, n, c.byteClass));
                ASSERT_EQ(FindLastNotIn(t, n, c.byteClass), plain::FindLastNotIn(t, n, c.byteClass));
                ASSERT_EQ(CountIn(t, n, c.byteClass), plain::CountIn(t, n, c.byteClass));
            }
        }
    }
}

// One member among others at every place: the scans must see it in whichever piece or
// tail it falls, from either end.
TEST_P(VectorPaths, ClassScansFindALoneByteWhereverItStands) {
    const ByteClass cr = ClassOf(ByteSet{'\r'});
    for (int32_t n = 1; n <= 100; ++n) {
        for (int32_t at = 0; at < n; ++at) {
            std::string bytes(static_cast<size_t>(n), 'a');
            bytes[static_cast<size_t>(at)] = '\r';
            const GuardedText text(bytes, static_cast<size_t>(at % 17));
            ASSERT_EQ(FindIn(text.data(), n, cr), at) << n;
            ASSERT_EQ(FindLastIn(text.data(), n, cr), at) << n;
            ASSERT_EQ(FindNotIn(text.data(), n, cr), at == 0 ? (n > 1 ? 1 : n) : 0) << n;
            ASSERT_EQ(CountIn(text.data(), n, cr), 1u) << n;
        }
    }
}

// The copies write exactly their n bytes: guards on both sides stay as they were. The
// destination's offset moves the first aligned store, the source's the loads against it; and
// the long copies run with the processor's string moves and without.
TEST_P(VectorPaths, CopiesWriteTheirBytesAndNothingElse) {
    uint32_t seed = 11;
    using Copy = void (*)(uint8_t*, const uint8_t*, int32_t);
    const Copy fast[] = {CopyBytes, CopyUpper, CopyLower};
    const Copy slow[] = {plain::CopyBytes, plain::CopyUpper, plain::CopyLower};
    for (bool stringMoves : {false, true}) {
        if (UseStringMoves(stringMoves) != stringMoves) continue;  // the processor has none
        for (int k = 0; k < 3; ++k) {
            for (int32_t n : Lengths()) {
                const std::string bytes = Drawn(n, seed++, "aZ@[`{zA09 \xe1\xc1");
                for (size_t offset = 0; offset < 32; offset += 5) {
                    const GuardedText in(bytes, (offset * 3) % 32);
                    std::vector<uint8_t> out(offset + static_cast<size_t>(n) + 40, 0xEE), expected = out;
                    fast[k](out.data() + offset, in.data(), n);
                    slow[k](expected.data() + offset, in.data(), n);
                    ASSERT_EQ(out, expected) << "copy " << k << ", length " << n << ", offset " << offset
                                             << (stringMoves ? ", string moves" : "");
                }
            }
        }
    }
    (void)UseStringMoves(true);
}

// The join's size and bytes, and nothing written past them, as the plain loop gives them.
void ExpectJoinedAsThePlainLoop(const uint8_t* t, int32_t n) {
    const uint32_t joined = JoinedSize(t, n);
    ASSERT_EQ(joined, plain::JoinedLength(t, n));
    std::vector<uint8_t> out(joined + 16, 0xEE), expected = out;
    JoinLineBreaks(t, n, out.data(), joined);
    plain::JoinLines(t, n, expected.data());
    ASSERT_EQ(out, expected);
}

TEST_P(VectorPaths, LineJoinsAndTokenCountsAgreeWithThePlainLoops) {
    uint32_t seed = 13;
    for (int32_t n : Lengths()) {
        for (size_t offset = 0; offset < 32; offset += 3) {
            const GuardedText text(Drawn(n, seed++, "ab \t\r\n,;\x1a"), offset);
            const uint8_t* t = text.data();
            ASSERT_NO_FATAL_FAILURE(ExpectJoinedAsThePlainLoop(t, n)) << n;
            ASSERT_EQ(CountTokenFields(t, n, false), plain::CountTokens(t, n, 0)) << n;
            ASSERT_EQ(CountTokenFields(t, n, true), plain::CountTokens(t, n, 1)) << n;
        }
    }
}

TEST_P(VectorPaths, CaseBlindComparisonsAndPairFiltersAgreeWithThePlainLoops) {
    std::mt19937 random(17);
    for (int32_t n : Lengths()) {
        const std::string drawn = Drawn(n, random(), "aAbB@` ,");
        const std::vector<uint8_t> a(drawn.begin(), drawn.end());
        std::vector<uint8_t> b = a;
        for (uint8_t& c : b) c = (random() & 1) ? UpperAscii(c) : LowerAscii(c);
        if (n > 0) b[random() % b.size()] ^= (random() & 1) ? 0x20 : 0x01;  // often a case only
        ASSERT_EQ(CommonLengthIgnoringCase(a.data(), b.data(), n),
                  plain::CommonLengthIgnoringCase(a.data(), b.data(), n));
        for (int32_t distance : {0, 1, 15, 16, 33}) {
            if (distance >= n) continue;
            const FoldedByte x = FoldedByte::Of('a'), y = FoldedByte::Of('@');
            for (int32_t from = 0; from < 3 && from < n; ++from) {
                for (const ByteClass* before :
                     {static_cast<const ByteClass*>(nullptr), &ClassNamed("not a name's"), &ClassNamed("odd bytes")}) {
                    ASSERT_EQ(FindPair(a.data(), from, n - 1 - distance, x, y, distance, before),
                              plain::FindPair(a.data(), from, n - 1 - distance, x, y, distance, before));
                }
            }
        }
    }
}

// Long stretches of whole CR LF pairs are joined from the text's vector boundaries on: lines of
// CR LF, now and then a lone LF or CR that breaks a stretch, from every offset.
TEST_P(VectorPaths, LongStretchesOfLineBreaksJoinAsThePlainLoopDoes) {
    for (const std::string& unit : {std::string("words, and more\r\n"), std::string("a\r\n"),
                                    std::string("a line of words that runs on for a while\r\n\r\n\n")}) {
        for (int32_t n : {257, 300, 1000, 4097}) {
            std::string bytes = tavtest::Cycle(unit, n);
            if (n > 700) bytes[n / 2] = '\r';  // a lone CR in the middle of a stretch
            for (size_t offset = 0; offset < 32; ++offset) {
                const GuardedText text(bytes, offset);
                ASSERT_NO_FATAL_FAILURE(ExpectJoinedAsThePlainLoop(text.data(), n))
                    << "a text of \"" << unit << "\", length " << n << ", offset " << offset;
            }
        }
    }
}

// The counts gather in byte lanes that are summed before one passes 255: texts whose every byte
// counts, long enough that each lane fills more than once, and of a length on no vector boundary.
TEST_P(VectorPaths, CountsThatFillTheLanesAgreeWithThePlainLoops) {
    const int32_t n = 255 * 32 * 2 + 37;
    const ByteClass blanks = ClassOf(Blanks);
    const ByteClass notName = ByteClass::Of([](uint8_t b) { return !IsIdentifier(b); });
    const ByteClass cr = ClassOf(ByteSet{'\r'});
    for (const std::string& unit : {std::string(" "), std::string("\r"), std::string("\n"), std::string("\r\r\n"),
                                    std::string("#"), std::string(",")}) {
        const std::string text = tavtest::Cycle(unit, n);
        for (size_t offset : {0u, 3u}) {
            const GuardedText placed(text, offset);
            const uint8_t* t = placed.data();
            SCOPED_TRACE("a text of \"" + unit + "\", offset " + std::to_string(offset));
            for (const ByteClass* c : {&blanks, &notName, &cr}) ASSERT_EQ(CountIn(t, n, *c), plain::CountIn(t, n, *c));
            ASSERT_EQ(JoinedSize(t, n), plain::JoinedLength(t, n));
            ASSERT_EQ(CountTokenFields(t, n, false), plain::CountTokens(t, n, 0));
            ASSERT_EQ(CountTokenFields(t, n, true), plain::CountTokens(t, n, 1));
        }
    }
}

// The table of kernels has a row for every path, and each row is its own path's kernels.
TEST(VectorPath, EveryPathHasARowOfItsOwnInTheTable) {
    for (VectorPath path : EveryVectorPath) EXPECT_EQ(KernelsOf(path).path, path) << VectorPathName(path);
}

TEST(VectorPath, TestsCanNarrowThePathAndWidenItBackToTheBest) {
    EXPECT_TRUE(UseVectorPath(VectorPath::Sse2));
    EXPECT_EQ(ActiveVectorPath(), VectorPath::Sse2);
    EXPECT_EQ(UseVectorPath(VectorPath::Avx2), HasVectorPath(VectorPath::Avx2));
    EXPECT_EQ(ActiveVectorPath(), BestVectorPath());
}

// A path the processor lacks is refused, and the kernels stay where they were: no other path
// runs in its place.
TEST(VectorPath, APathIsTakenOnlyWhereTheProcessorHasIt) {
    EXPECT_TRUE(HasVectorPath(EveryVectorPath[0]));
    for (VectorPath path : EveryVectorPath) {
        ASSERT_TRUE(UseVectorPath(EveryVectorPath[0]));
        EXPECT_EQ(UseVectorPath(path), HasVectorPath(path)) << VectorPathName(path);
        EXPECT_EQ(ActiveVectorPath(), HasVectorPath(path) ? path : EveryVectorPath[0]) << VectorPathName(path);
    }
    EXPECT_TRUE(UseVectorPath(BestVectorPath()));
}

// AVX2 takes the processor's AVX, AVX2 and POPCNT, and a system that saves the AVX state;
// SSE2, the baseline, is always there. The string moves take leaf 7's ERMS (bit 9 of EBX).
TEST(VectorPath, AvailabilityFollowsTheProcessorAndTheSystem) {
    struct Case {
        const char* name;
        ProcessorFeatures features;
        bool avx2;
        bool stringMoves;
    };
    const Case cases[] = {
        {"a processor and a system with AVX2", {0xD, 0x7FFAFBBF, 0x27AB, 0x7}, true, true},
        {"a processor with AVX but no AVX2", {0xD, 0x1FBAE3FF, 0, 0x7}, false, false},
        {"a processor without AVX", {0xA, 0x0008E3FD, 0, 0}, false, false},
        {"a processor without POPCNT", {0xD, 0x7F7AFBBF, 0x27AB, 0x7}, false, true},
        {"a system that has not turned XSAVE on", {0xD, 0x77FAFBBF, 0x27AB, 0}, false, true},
        {"a system that saves no AVX state", {0xD, 0x7FFAFBBF, 0x27AB, 0x3}, false, true},
        {"a processor whose cpuid stops below leaf 7", {0x6, 0x7FFAFBBF, 0x27AB, 0x7}, false, false},
        {"AVX2 without enhanced string moves", {0xD, 0x7FFAFBBF, 0x25AB, 0x7}, true, false},
        {"enhanced string moves alone", {0x7, 0x0008E3FD, 0x0200, 0}, false, true},
    };
    for (const Case& c : cases) {
        EXPECT_TRUE(HasVectorPath(VectorPath::Sse2, c.features)) << c.name;
        EXPECT_EQ(HasVectorPath(VectorPath::Avx2, c.features), c.avx2) << c.name;
        EXPECT_EQ(HasFastStringMoves(c.features), c.stringMoves) << c.name;
    }
}

// --- a forced path runs its own kernels ----------------------------------------------------

// Every scanner and kernel family, each run by itself, so that none hides another's path.
struct ScannerFamily {
    const char* name;
    void (*scan)(const uint8_t* t, int32_t n);
};

const uint8_t* Bytes(const char* s) { return reinterpret_cast<const uint8_t*>(s); }

// clang-format off
const ScannerFamily ScannerFamilies[] = {
    {"FindIn", [](const uint8_t* t, int32_t n) { FindIn(t, n, BlankClass); }},
    {"FindNotIn", [](const uint8_t* t, int32_t n) { FindNotIn(t, n, BlankClass); }},
    {"FindLastIn", [](const uint8_t* t, int32_t n) { FindLastIn(t, n, BlankClass); }},
    {"FindLastNotIn", [](const uint8_t* t, int32_t n) { FindLastNotIn(t, n, BlankClass); }},
    {"CountIn", [](const uint8_t* t, int32_t n) { CountIn(t, n, BlankClass); }},
    {"CopyBytes", [](const uint8_t* t, int32_t n) { std::vector<uint8_t> out(static_cast<size_t>(n)); CopyBytes(out.data(), t, n); }},
    {"CopyUpper", [](const uint8_t* t, int32_t n) { std::vector<uint8_t> out(static_cast<size_t>(n)); CopyUpper(out.data(), t, n); }},
    {"CopyLower", [](const uint8_t* t, int32_t n) { std::vector<uint8_t> out(static_cast<size_t>(n)); CopyLower(out.data(), t, n); }},
    {"CommonLengthIgnoringCase", [](const uint8_t* t, int32_t n) { CommonLengthIgnoringCase(t, t, n); }},
    {"EqualIgnoringCase", [](const uint8_t* t, int32_t n) { EqualIgnoringCase(t, t, n); }},
    {"FindPair",
     [](const uint8_t* t, int32_t n) {
         FindPair(t, 0, n - 2, FoldedByte::Of('a'), FoldedByte{0, ' '}, 1);
         FindPair(t, 0, n - 2, FoldedByte::Of('a'), FoldedByte{0, ' '}, 1, &BlankClass);
     }},
    {"JoinedSize", [](const uint8_t* t, int32_t n) { JoinedSize(t, n); }},
    {"JoinLineBreaks",
     [](const uint8_t* t, int32_t n) {
         std::vector<uint8_t> out(plain::JoinedLength(t, n));
         JoinLineBreaks(t, n, out.data(), static_cast<uint32_t>(out.size()));
     }},
    {"CountTokenFields", [](const uint8_t* t, int32_t n) { CountTokenFields(t, n, false); }},
    {"CTRIM", [](const uint8_t* t, int32_t n) { CtrimSpan(t, n, CtrimFirstLine); }},
    {"TO1LINE",
     [](const uint8_t* t, int32_t n) {
         const uint32_t size = JoinedSize(t, n);
         std::vector<uint8_t> out(size);
         JoinLineBreaks(t, n, out.data(), size);
     }},
    {"TOKENCOUNT", [](const uint8_t* t, int32_t n) { CountTokens(t, n, TokenSpaceEnds); }},
    {"ATDELIM",
     [](const uint8_t* t, int32_t n) {
         const int32_t p = DelimiterSearchStart(t, n, 0, false);
         if (p >= 0) DelimiterPosition(t, n, p, false, DefaultDelimiterClass(0));
     }},
    {"ATWORD", [](const uint8_t* t, int32_t n) { WordPosition(t, n, WordSkipSeparator); }},
    {"ATDIGIT", [](const uint8_t* t, int32_t n) { DigitPosition(t, n, DigitSigns); }},
    {"ATNONDIGIT", [](const uint8_t* t, int32_t n) { NonDigitResult(t, n, NonDigitBackwards); }},
    {"ATNONALNUM", [](const uint8_t* t, int32_t n) { NonAlnumPosition(t, n, 0); }},
    {"BEFOREATC", [](const uint8_t* t, int32_t n) { BeforeSpan(Bytes("a,"), 2, t, n, 0); }},
    {"AFTERATC", [](const uint8_t* t, int32_t n) { AfterSpan(Bytes("a,"), 2, t, n, CutAnyChar); }},
    {"ATCW", [](const uint8_t* t, int32_t n) { SearchWord(Bytes("a"), 1, t, n, 2, WordWiderBoundaries); }},
    {"EQC", [](const uint8_t* t, int32_t n) { TrimmedEqual(t, n, t, n, ComparePrefix); }},
    {"I2PROPERTY", [](const uint8_t* t, int32_t n) { MatchProperty(Bytes(" Back Color"), 11, t, n); }},
};
// clang-format on

// A kernel of a wider path would give the same results on a processor that has it, and fault
// on one that has not: the kernels count their calls by path, and a forced path must have
// run its own and none of a path after it in the list (it may pass work to narrower ones).
TEST_P(VectorPaths, AForcedPathRunsItsOwnKernelsAndNoneOfAWiderOne) {
#ifndef TAV_KERNEL_COUNTS
    GTEST_SKIP() << "this build counts no kernels (TAV_KERNEL_COUNTS is off)";
#else
    const VectorPath path = GetParam();
    const auto wider = std::find(EveryVectorPath.begin(), EveryVectorPath.end(), path) + 1;
    for (const ScannerFamily& family : ScannerFamilies) {
        ResetKernelCalls();
        for (int32_t n : {0, 7, 20, 40, 100, 300}) {
            const std::string text = Drawn(n, 9);
            family.scan(reinterpret_cast<const uint8_t*>(text.data()), n);
        }
        EXPECT_GT(KernelCalls(path), 0u) << family.name << " ran no " << VectorPathName(path) << " kernel";
        for (auto other = wider; other != EveryVectorPath.end(); ++other)
            EXPECT_EQ(KernelCalls(*other), 0u) << family.name << " ran " << VectorPathName(*other) << " kernels";
    }
#endif
}

// --- the searches on hard inputs -----------------------------------------------------------

struct HardSearch {
    const char* name;
    std::string word;
    std::string text;
};

std::vector<HardSearch> HardSearches() {
    const std::string as(3000, 'a');
    return {
        {"many equal bytes in the same bytes", std::string(255, 'a'), as},
        {"one differing byte at the end", std::string(255, 'a') + "b", as},
        {"found only at the end", std::string(255, 'a') + "b", as + std::string(255, 'a') + "b"},
        {"a near-match at every other byte", Cycle("a,", 254) + "b", Cycle("a,", 3000)},
        {"periodic, found after the near-matches", Cycle("abcab", 100) + "d",
         Cycle("abcab", 3000) + Cycle("abcab", 100) + "d"},
        {"the word longer than the text", std::string(300, 'A'), std::string(200, 'a')},
    };
}

using tavtest::Bytes;
using tavtest::Length;

TEST_P(VectorPaths, SearchesOnHardInputsAnswerAsThePlainLoops) {
    for (const HardSearch& h : HardSearches()) {
        SCOPED_TRACE(h.name);
        const uint8_t* w = Bytes(h.word);
        const uint8_t* t = Bytes(h.text);
        const int32_t m = Length(h.word), n = Length(h.text);
        for (int32_t flags : {0, 1, 2, 4}) {
            EXPECT_EQ(BeforeSpan(w, m, t, n, flags), plain::BeforeSpan(w, m, t, n, flags));
            EXPECT_EQ(AfterSpan(w, m, t, n, flags), plain::AfterSpan(w, m, t, n, flags));
        }
        for (int32_t occurrence : {-1, 1, 2, 40}) {
            for (uint32_t options : {0u, 1u, 2u, 4u, 8u, 256u, 257u}) {
                EXPECT_EQ(SearchWord(w, m, t, n, occurrence, options),
                          plain::SearchWord(w, m, t, n, occurrence, options))
                    << "occurrence " << occurrence << ", options " << options;
            }
        }
    }
}

// With no allowance the matcher turns to the Z-array at once: its lengths must be the
// direct comparison's at every step it is asked for.
TEST(WordMatcher, MeasuresTheSameOnTheZArray) {
    for (const HardSearch& h : HardSearches()) {
        SCOPED_TRACE(h.name);
        const int32_t m = Length(h.word), n = Length(h.text);
        WordMatcher direct(Bytes(h.word), m, Bytes(h.text), n, UINT32_MAX);
        WordMatcher onZ(Bytes(h.word), m, Bytes(h.text), n, 0);
        for (int32_t i = 0; i < n; i += 1 + i % 3) ASSERT_EQ(onZ.matchedLength(i), direct.matchedLength(i)) << i;
        WordMatcher findDirect(Bytes(h.word), m, Bytes(h.text), n, UINT32_MAX);
        WordMatcher findOnZ(Bytes(h.word), m, Bytes(h.text), n, 0);
        const int32_t last = n - m;
        EXPECT_EQ(findOnZ.findWhole(0, last), findDirect.findWhole(0, last));
    }
}

}  // namespace
