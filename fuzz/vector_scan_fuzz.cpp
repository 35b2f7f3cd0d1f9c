// Holds every fast text scanner equal to its plain twin on the fuzzer's bytes, on every vector
// path of EveryVectorPath that the processor has (it names those it skips at the start): the
// kernels of text/engine/kernels.h over several byte classes, the word matcher (also with no
// allowance, so that it measures on its Z-array from the first comparison on), and the command
// scanners of CTRIM, TO1LINE, TOKENCOUNT, ATDELIM, ATWORD, the character classes, BEFOREATC
// and AFTERATC, ATCW, EQC and I2PROPERTY. Where the build counts the kernels, each path must
// have run its own and none of a wider path.
//
// Input: 4 bytes of flags, a shape byte (the text's offset into its buffer in its low five
// bits; bit 7 repeats the text to a few KiB, where the searches' hard cases are),
// 2 bytes that split the rest into a first text (the set, word or search text) and a second
// (the text scanned), and one byte more for positions and counts.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "text/before_after_spans.h"
#include "text/char_class.h"
#include "text/engine/kernels.h"
#include "text/engine/plain.h"
#include "text/engine/word_matcher.h"
#include "text/property.h"
#include "text/tokens.h"
#include "text/trim.h"
#include "text/word_compare.h"

using namespace tav;

namespace {

void Check(bool ok) {
    if (!ok) std::abort();
}

const ByteClass FixedClasses[] = {
    ClassOf(Blanks),
    ClassOf(LineBlanks),
    ClassOf(ByteSet{'\r'}),
    ByteClass::Of([](uint8_t b) { return IsIdentifier(b); }),
    ByteClass::Of([](uint8_t b) { return !IsIdentifier(b); }),
    ByteClass::Of([](uint8_t b) { return b >= 0x80; }),
    ByteClass::Of([](uint8_t b) { return (b & 1) != 0; }),  // too many ranges either way
    ByteClass::Of([](uint8_t) { return false; }),
    ByteClass::Of([](uint8_t) { return true; }),
};

void CheckClass(const uint8_t* t, int32_t n, const ByteClass& c) {
    Check(FindIn(t, n, c) == plain::FindIn(t, n, c));
    Check(FindNotIn(t, n, c) == plain::FindNotIn(t, n, c));
    Check(FindLastIn(t, n, c) == plain::FindLastIn(t, n, c));
    Check(FindLastNotIn(t, n, c) == plain::FindLastNotIn(t, n, c));
    Check(CountIn(t, n, c) == plain::CountIn(t, n, c));
}

void CheckKernels(const std::vector<uint8_t>& s, const uint8_t* t, int32_t n, uint8_t extra) {
    const int32_t m = static_cast<int32_t>(s.size());
    for (const ByteClass& c : FixedClasses) CheckClass(t, n, c);
    CheckClass(t, n, ByteClass::OfBytes(s.data(), m));
    std::vector<bool> inS(256);
    for (uint8_t b : s) inS[b] = true;
    CheckClass(t, n, ByteClass::Of([&inS](uint8_t b) { return static_cast<bool>(inS[b]); }));

    // The copies write at an offset of their own from a vector boundary, and end where their
    // buffer does; the long ones run with the processor's string moves and without.
    const size_t at = extra & 31;
    std::vector<uint8_t> fast(at + static_cast<size_t>(n)), slow(at + static_cast<size_t>(n));
    using Copy = void (*)(uint8_t*, const uint8_t*, int32_t);
    const Copy copies[][2] = {
        {CopyBytes, plain::CopyBytes}, {CopyUpper, plain::CopyUpper}, {CopyLower, plain::CopyLower}};
    for (bool stringMoves : {false, true}) {
        if (UseStringMoves(stringMoves) != stringMoves) continue;  // the processor has none
        for (const auto& pair : copies) {
            pair[0](fast.data() + at, t, n);
            pair[1](slow.data() + at, t, n);
            Check(fast == slow);
        }
    }
    (void)UseStringMoves(true);

    const int32_t common = m < n ? m : n;
    Check(CommonLengthIgnoringCase(s.data(), t, common) == plain::CommonLengthIgnoringCase(s.data(), t, common));
    Check(EqualIgnoringCase(s.data(), t, common) == plain::EqualIgnoringCase(s.data(), t, common));

    if (n > 0) {
        const int32_t distance = extra % n;
        const int32_t from = (extra >> 3) % n;
        const FoldedByte first = m > 0 ? FoldedByte::Of(s[0]) : FoldedByte{0, t[0]};
        const FoldedByte second = m > 1 ? FoldedByte::Of(s[m - 1]) : FoldedByte{0, t[n - 1]};
        const int32_t last = n - 1 - distance;
        Check(FindPair(t, from, last, first, second, distance) ==
              plain::FindPair(t, from, last, first, second, distance));
        for (const ByteClass& before : FixedClasses)
            Check(FindPair(t, from, last, first, second, distance, &before) ==
                  plain::FindPair(t, from, last, first, second, distance, &before));
    }

    const uint32_t joined = JoinedSize(t, n);
    Check(joined == plain::JoinedLength(t, n));
    std::vector<uint8_t> line(joined), plainLine(joined);
    JoinLineBreaks(t, n, line.data(), joined);
    plain::JoinLines(t, n, plainLine.data());
    Check(line == plainLine);

    Check(CountTokenFields(t, n, false) == plain::CountTokens(t, n, 0));
    Check(CountTokenFields(t, n, true) == plain::CountTokens(t, n, TokenSpaceEnds));
}

int32_t PlainCommonLength(const std::vector<uint8_t>& w, const uint8_t* t, int32_t n, int32_t i) {
    int32_t k = 0;
    while (k < static_cast<int32_t>(w.size()) && i + k < n && SameIgnoringCase(w[k], t[i + k])) ++k;
    return k;
}

void CheckMatcher(const std::vector<uint8_t>& w, const uint8_t* t, int32_t n, uint8_t extra) {
    const int32_t m = static_cast<int32_t>(w.size());
    if (m == 0) return;
    for (uint32_t allowance : {0u, WordMatcher::Allowance}) {
        WordMatcher matcher(w.data(), m, t, n, allowance);
        const int32_t step = 1 + extra % 3;
        for (int32_t i = 0; i < n; i += step) Check(matcher.matchedLength(i) == PlainCommonLength(w, t, n, i));

        WordMatcher finder(w.data(), m, t, n, allowance);
        int32_t expected = -1;
        for (int32_t i = 0; i + m <= n; ++i)
            if (PlainCommonLength(w, t, n, i) == m) {
                expected = i;
                break;
            }
        Check(finder.findWhole(0, n - m) == expected);
    }
}

void CheckScanners(const std::vector<uint8_t>& first, const uint8_t* t, int32_t n, int32_t flags) {
    const uint8_t* s = first.data();
    const int32_t m = static_cast<int32_t>(first.size());

    Check(CtrimSpan(t, n, flags) == plain::CtrimSpan(t, n, flags));
    Check(DigitPosition(t, n, flags) == plain::DigitPosition(t, n, flags));
    Check(NonDigitResult(t, n, flags) == plain::NonDigitResult(t, n, flags));
    Check(NonAlnumPosition(t, n, flags) == plain::NonAlnumPosition(t, n, flags));
    Check(WordPosition(t, n, flags) == plain::WordPosition(t, n, flags));
    Check(CountTokens(t, n, flags) == plain::CountTokens(t, n, flags));

    const bool backwards = (flags & DelimBackwards) != 0;
    const int32_t start = static_cast<int8_t>(flags >> 8);
    const int32_t p = DelimiterSearchStart(t, n, start, backwards);
    Check(p == plain::DelimiterSearchStart(t, n, start, backwards));
    if (p >= 0) {
        Check(DelimiterPosition(t, n, p, backwards, ByteClass::OfBytes(s, m)) ==
              plain::DelimiterPosition(t, n, p, backwards, plain::DelimitersOf(s, m)));
        Check(DelimiterPosition(t, n, p, backwards, DefaultDelimiterClass(flags)) ==
              plain::DelimiterPosition(t, n, p, backwards, plain::DefaultDelimiters(flags)));
    }

    Check(BeforeSpan(s, m, t, n, flags) == plain::BeforeSpan(s, m, t, n, flags));
    Check(AfterSpan(s, m, t, n, flags) == plain::AfterSpan(s, m, t, n, flags));

    // Occurrences from -1 to 6 mostly, now and then a large one; every option bit.
    const int32_t occurrence = (flags >> 16) & 0x80 ? (flags >> 16) & 0x7FFF : ((flags >> 16) & 7) - 1;
    const uint32_t options = static_cast<uint32_t>(flags) & (0xF | WordAbbreviation);
    Check(SearchWord(s, m, t, n, occurrence, options) == plain::SearchWord(s, m, t, n, occurrence, options));

    const int32_t mode = (flags >> 24) & 3;
    Check(TrimmedEqual(s, m, t, n, mode) == plain::TrimmedEqual(s, m, t, n, mode));
    Check(TrimmedEqual(t, n, s, m, mode) == plain::TrimmedEqual(t, n, s, m, mode));
    Check(MatchProperty(s, m, t, n) == plain::MatchProperty(s, m, t, n));
}

// The paths this processor and system have, in the list's order.
std::vector<VectorPath> runnablePaths;

void CheckRanOnly(VectorPath path) {
#ifdef TAV_KERNEL_COUNTS
    Check(KernelCalls(path) > 0);
    for (auto wider = std::find(EveryVectorPath.begin(), EveryVectorPath.end(), path) + 1;
         wider != EveryVectorPath.end(); ++wider)
        Check(KernelCalls(*wider) == 0);
#endif
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    for (VectorPath path : EveryVectorPath) {
        if (HasVectorPath(path)) runnablePaths.push_back(path);
        else
            std::fprintf(stderr, "vector_scan_fuzz: this processor or system has no %s: its kernels are skipped\n",
                         VectorPathName(path));
    }
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 8) return 0;
    int32_t flags;
    std::memcpy(&flags, data, 4);
    const uint8_t shape = data[4];
    const size_t split = data[5] | data[6] << 8;
    const uint8_t extra = data[7];
    data += 8;
    size -= 8;
    const size_t cut = size == 0 ? 0 : split % (size + 1);
    const std::vector<uint8_t> first(data, data + cut);
    std::vector<uint8_t> body(data + cut, data + size);
    if ((shape & 0x80) && !body.empty()) {
        const size_t length = 256 + 16 * static_cast<size_t>(extra);
        std::vector<uint8_t> repeated;
        while (repeated.size() < length) repeated.insert(repeated.end(), body.begin(), body.end());
        repeated.resize(length);
        body.swap(repeated);
    }
    // The text at the end of its buffer, at the offset asked for: a read past it is caught.
    const size_t offset = shape & 31;
    std::vector<uint8_t> buffer(offset + body.size());
    if (!body.empty()) std::memcpy(buffer.data() + offset, body.data(), body.size());
    const uint8_t* t = buffer.data() + offset;
    const int32_t n = static_cast<int32_t>(body.size());

    for (VectorPath path : runnablePaths) {
        Check(UseVectorPath(path));
#ifdef TAV_KERNEL_COUNTS
        ResetKernelCalls();
#endif
        CheckKernels(first, t, n, extra);
        CheckMatcher(first, t, n, extra);
        CheckScanners(first, t, n, flags);
        CheckRanOnly(path);
    }
    Check(UseVectorPath(BestVectorPath()));
    return 0;
}
