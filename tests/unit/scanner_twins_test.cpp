// Every scanner built on the vector kernels against its plain twin, on every vector path,
// over the hard texts (tests/unit/vector_paths.h): every edge length at every alignment, and
// runs longer than a block; with every option value the scanner takes.
#include <gtest/gtest.h>

#include <initializer_list>
#include <iterator>
#include <memory>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "property_cases.h"
#include "text/before_after_spans.h"
#include "text/char_class.h"
#include "text/engine/kernels.h"
#include "text/engine/plain.h"
#include "text/property.h"
#include "text/tokens.h"
#include "text/trim.h"
#include "text/word_compare.h"
#include "vector_paths.h"

namespace tav {
void PrintTo(const TextSpan& span, std::ostream* os) {
    *os << "{start " << span.start << ", length " << span.length << "}";
}
}  // namespace tav

using namespace tav;
using namespace tavtest;

namespace {

class ScannerTwins : public OnVectorPath {};

INSTANTIATE_TEST_SUITE_P(EveryPath, ScannerTwins, ::testing::ValuesIn(EveryVectorPath), VectorPathTestName);

// Every sum of the given bits.
std::vector<int32_t> EverySumOf(std::initializer_list<int32_t> bits) {
    std::vector<int32_t> sums = {0};
    for (int32_t bit : bits) {
        const size_t k = sums.size();
        for (size_t i = 0; i < k; ++i) sums.push_back(sums[i] | bit);
    }
    return sums;
}

// A scanner of one text, checked against its twin with every option value it takes.
struct Twins {
    const char* name;
    void (*check)(const uint8_t* t, int32_t n);
};

void CheckOneTextScanners(const std::vector<Twins>& twins) {
    ForEveryHardText([&](const GuardedText& text, size_t) {
        for (const Twins& twin : twins) {
            SCOPED_TRACE(twin.name);
            twin.check(text.data(), text.size());
        }
    });
}

// --- the class scans ---------------------------------------------------------------------------

TEST_P(ScannerTwins, ClassScansAgreeOnTheHardTexts) {
    ForEveryHardText([](const GuardedText& text, size_t) {
        const uint8_t* t = text.data();
        const int32_t n = text.size();
        for (const NamedClass& c : Classes()) {
            const ByteClass& k = c.byteClass;
            EXPECT_EQ(FindIn(t, n, k), plain::FindIn(t, n, k)) << c.name;
            EXPECT_EQ(FindNotIn(t, n, k), plain::FindNotIn(t, n, k)) << c.name;
            EXPECT_EQ(FindLastIn(t, n, k), plain::FindLastIn(t, n, k)) << c.name;
            EXPECT_EQ(FindLastNotIn(t, n, k), plain::FindLastNotIn(t, n, k)) << c.name;
            EXPECT_EQ(CountIn(t, n, k), plain::CountIn(t, n, k)) << c.name;
        }
    });
}

// --- copies and joins --------------------------------------------------------------------------

// Output blocks of the exact size: the sanitizer reports a byte written past one.
TEST_P(ScannerTwins, CopiesAndLineJoinsAgreeOnTheHardTexts) {
    using Copy = void (*)(uint8_t*, const uint8_t*, int32_t);
    const Copy copies[][2] = {
        {CopyBytes, plain::CopyBytes}, {CopyUpper, plain::CopyUpper}, {CopyLower, plain::CopyLower}};
    ForEveryHardText([&](const GuardedText& text, size_t) {
        const uint8_t* t = text.data();
        const int32_t n = text.size();
        for (const auto& copy : copies) {
            std::vector<uint8_t> fast(static_cast<size_t>(n)), slow(static_cast<size_t>(n));
            copy[0](fast.data(), t, n);
            copy[1](slow.data(), t, n);
            EXPECT_EQ(fast, slow);
        }
        const uint32_t joined = JoinedSize(t, n);
        ASSERT_EQ(joined, plain::JoinedLength(t, n));
        std::vector<uint8_t> fast(joined), slow(joined);
        JoinLineBreaks(t, n, fast.data(), joined);
        plain::JoinLines(t, n, slow.data());
        EXPECT_EQ(fast, slow);
    });
}

// --- the command scanners of one text ----------------------------------------------------------

// ATDELIM's starts, before, at and past the edges of the text and of its pieces.
const std::vector<int32_t> DelimiterStarts = {-1, 0, 1, 2, 15, 16, 17, 31, 32, 33, 64, 128, 129, 130, 400};

// ATDELIM's own delimiters: a few bytes (a range each), and more than eight (the full build).
struct DelimiterSet {
    std::string bytes;
    ByteClass byteClass;
    ByteSet byteSet;

    explicit DelimiterSet(const std::string& s)
        : bytes(s),
          byteClass(ByteClass::OfBytes(reinterpret_cast<const uint8_t*>(s.data()), static_cast<int32_t>(s.size()))),
          byteSet(plain::DelimitersOf(reinterpret_cast<const uint8_t*>(s.data()), static_cast<int32_t>(s.size()))) {}
};

const std::vector<DelimiterSet>& DelimiterSets() {
    static const std::vector<DelimiterSet> sets = {DelimiterSet(","),   DelimiterSet("|;\xe9"),
                                                   DelimiterSet(" \t"), DelimiterSet(std::string(1, '\0')),
                                                   DelimiterSet("abc"), DelimiterSet("0123456789+-.\t")};
    return sets;
}

void CheckDelimiters(const uint8_t* t, int32_t n) {
    for (bool backwards : {false, true}) {
        for (int32_t s : DelimiterStarts) {
            const int32_t p = DelimiterSearchStart(t, n, s, backwards);
            ASSERT_EQ(p, plain::DelimiterSearchStart(t, n, s, backwards))
                << "start " << s << ", backwards " << backwards;
            if (p < 0) continue;
            for (int32_t flags : {0, 2, 4, 6})
                EXPECT_EQ(DelimiterPosition(t, n, p, backwards, DefaultDelimiterClass(flags)),
                          plain::DelimiterPosition(t, n, p, backwards, plain::DefaultDelimiters(flags)))
                    << "start " << s << ", backwards " << backwards << ", flags " << flags;
            for (const DelimiterSet& set : DelimiterSets())
                EXPECT_EQ(DelimiterPosition(t, n, p, backwards, set.byteClass),
                          plain::DelimiterPosition(t, n, p, backwards, set.byteSet))
                    << "start " << s << ", backwards " << backwards << ", set \"" << set.bytes << "\"";
        }
    }
}

TEST_P(ScannerTwins, TrimsAndTokenCountsAgreeOnTheHardTexts) {
    static const std::vector<int32_t> ctrimFlags = EverySumOf({CtrimUpper, CtrimLower, CtrimFirstLine,
                                                               CtrimKeepLeadingSpaceTab, CtrimSkipZeros, CtrimNoLeading,
                                                               CtrimNoTrailing});
    CheckOneTextScanners({
        {"CTRIM",
         [](const uint8_t* t, int32_t n) {
             for (int32_t flags : ctrimFlags)
                 EXPECT_EQ(CtrimSpan(t, n, flags), plain::CtrimSpan(t, n, flags)) << "flags " << flags;
         }},
        {"TOKENCOUNT",
         [](const uint8_t* t, int32_t n) {
             // Bits other than the one it takes must change nothing.
             for (int32_t flags : {0, 1, 2, 3, -2, -1})
                 EXPECT_EQ(CountTokens(t, n, flags), plain::CountTokens(t, n, flags)) << "flags " << flags;
         }},
    });
}

TEST_P(ScannerTwins, DelimiterSearchesAgreeOnTheHardTexts) { CheckOneTextScanners({{"ATDELIM", CheckDelimiters}}); }

TEST_P(ScannerTwins, CharacterScansAgreeOnTheHardTexts) {
    CheckOneTextScanners({
        {"ATWORD",
         [](const uint8_t* t, int32_t n) {
             for (int32_t flags : EverySumOf({WordBackwards, WordSkipSeparator, WordCode, WordZeroIsBlank}))
                 EXPECT_EQ(WordPosition(t, n, flags), plain::WordPosition(t, n, flags)) << "flags " << flags;
         }},
        {"ATDIGIT",
         [](const uint8_t* t, int32_t n) {
             for (int32_t options : EverySumOf({DigitBackwards, DigitSigns, DigitNonZero, DigitOnlyZerosAndSigns}))
                 EXPECT_EQ(DigitPosition(t, n, options), plain::DigitPosition(t, n, options)) << "options " << options;
         }},
        {"ATNONDIGIT",
         [](const uint8_t* t, int32_t n) {
             for (int32_t options : EverySumOf({NonDigitBackwards, NonDigitSkipSigns, NonDigitCode}))
                 EXPECT_EQ(NonDigitResult(t, n, options), plain::NonDigitResult(t, n, options))
                     << "options " << options;
         }},
        {"ATNONALNUM",
         [](const uint8_t* t, int32_t n) {
             for (int32_t options : EverySumOf({NonAlnumUnderscoreStops, NonAlnumPeriodStops}))
                 EXPECT_EQ(NonAlnumPosition(t, n, options), plain::NonAlnumPosition(t, n, options))
                     << "options " << options;
         }},
    });
}

// --- the searches and comparisons of two texts -------------------------------------------------

// The words, search texts and first texts: empty, one byte, a separator inside, blanks
// around, longer than a block, a high byte.
const std::vector<std::string> Words = {
    "", "a", "Ab", "word", "a,b", " word\t", "0", "aaab", std::string(40, 'a') + "b", "\xe9t", ", "};

// The words a text at `alignment` is checked with: a quarter of them, turn by turn, so that
// each word meets every text at eight alignments (and every option at each); each word at the
// alignment that mirrors the text's, so that both see every alignment.
struct GuardedWords {
    explicit GuardedWords(size_t alignment) {
        for (size_t w = alignment % 4; w < Words.size(); w += 4)
            words.push_back(std::make_unique<GuardedText>(Words[w], 31 - alignment));
    }
    std::vector<std::unique_ptr<GuardedText>> words;
};

// ATCW's occurrences: the first match without boundaries, the first whole word (0 and 1),
// later ones, the largest. One at each alignment of the text, turn by turn.
const int32_t Occurrences[] = {-1, 0, 1, 2, 3, 40, 32767};

TEST_P(ScannerTwins, CutsAgreeOnTheHardTexts) {
    const std::vector<int32_t> flags = EverySumOf({CutWholeIfMissing, CutAnyChar, CutUpper, CutLower});
    ForEveryHardText([&](const GuardedText& text, size_t alignment) {
        const uint8_t* t = text.data();
        const int32_t n = text.size();
        for (const auto& word : GuardedWords(alignment).words) {
            const uint8_t* s = word->data();
            const int32_t m = word->size();
            for (int32_t f : flags) {
                EXPECT_EQ(BeforeSpan(s, m, t, n, f), plain::BeforeSpan(s, m, t, n, f)) << "flags " << f;
                EXPECT_EQ(AfterSpan(s, m, t, n, f), plain::AfterSpan(s, m, t, n, f)) << "flags " << f;
            }
        }
    });
}

TEST_P(ScannerTwins, WordSearchesAgreeOnTheHardTexts) {
    const std::vector<int32_t> options = EverySumOf(
        {WordWiderBoundaries, WordNonIdentifier, WordAligned, WordItemNumber, WordAbbreviation});
    ForEveryHardText([&](const GuardedText& text, size_t alignment) {
        const uint8_t* t = text.data();
        const int32_t n = text.size();
        const int32_t occurrence = Occurrences[alignment % std::size(Occurrences)];
        for (const auto& word : GuardedWords(alignment).words) {
            for (int32_t o : options)
                EXPECT_EQ(SearchWord(word->data(), word->size(), t, n, occurrence, static_cast<uint32_t>(o)),
                          plain::SearchWord(word->data(), word->size(), t, n, occurrence, static_cast<uint32_t>(o)))
                    << "occurrence " << occurrence << ", options " << o;
        }
    });
}

// EQC both ways round, the case-blind comparisons under it, and the pair filter of the
// searches with every kind of class before a candidate.
TEST_P(ScannerTwins, ComparisonsAndPairFiltersAgreeOnTheHardTexts) {
    const ByteClass notName = ByteClass::Of([](uint8_t b) { return !IsIdentifier(b); });
    const ByteClass odd = ByteClass::Of([](uint8_t b) { return (b & 1) != 0; });
    const ByteClass* befores[] = {nullptr, &BlankClass, &notName, &odd};
    ForEveryHardText([&](const GuardedText& text, size_t alignment) {
        const uint8_t* t = text.data();
        const int32_t n = text.size();
        for (const auto& word : GuardedWords(alignment).words) {
            const uint8_t* s = word->data();
            const int32_t m = word->size();
            for (int32_t mode : {0, 1, 2, 3, 4}) {
                EXPECT_EQ(TrimmedEqual(s, m, t, n, mode), plain::TrimmedEqual(s, m, t, n, mode)) << "mode " << mode;
                EXPECT_EQ(TrimmedEqual(t, n, s, m, mode), plain::TrimmedEqual(t, n, s, m, mode)) << "mode " << mode;
            }
        }

        // The text against itself in other case, one byte changed at the start, the middle or
        // the end, or none.
        std::string other(reinterpret_cast<const char*>(t), static_cast<size_t>(n));
        for (char& c : other) c = static_cast<char>(IsLetter(static_cast<uint8_t>(c)) ? c ^ 0x20 : c);
        for (int32_t at : {-1, 0, n / 2, n - 1}) {
            std::string b = other;
            if (at >= 0 && at < n) b[static_cast<size_t>(at)] ^= 0x01;
            const GuardedText guarded(b, 31 - alignment);
            EXPECT_EQ(CommonLengthIgnoringCase(t, guarded.data(), n),
                      plain::CommonLengthIgnoringCase(t, guarded.data(), n))
                << at;
            EXPECT_EQ(EqualIgnoringCase(t, guarded.data(), n), plain::EqualIgnoringCase(t, guarded.data(), n)) << at;
        }

        if (n == 0) return;
        // Pairs of the text's own bytes, so that candidates are met.
        const FoldedByte pairs[][2] = {{FoldedByte::Of(t[0]), FoldedByte::Of(t[n - 1])},
                                       {FoldedByte::Of(t[n / 2]), FoldedByte{0, t[n / 2]}},
                                       {FoldedByte::Of('a'), FoldedByte::Of('b')}};
        for (int32_t distance : {0, 1, 15, 16, 31, 32, 33, 64}) {
            if (distance >= n) continue;
            const int32_t last = n - 1 - distance;
            for (int32_t from : {0, 1, 17}) {
                for (const auto& pair : pairs)
                    for (const ByteClass* before : befores)
                        EXPECT_EQ(FindPair(t, from, last, pair[0], pair[1], distance, before),
                                  plain::FindPair(t, from, last, pair[0], pair[1], distance, before))
                            << "distance " << distance << ", from " << from;
            }
        }
    });
}

// --- I2PROPERTY --------------------------------------------------------------------------------

// Every gap of a text widened to a run of k spaces and hyphens.
std::string WidenGaps(const std::string& s, int32_t k) {
    std::string out;
    for (char c : s) out += c == ' ' || c == '-' ? Cycle("- ", k) : std::string(1, c);
    return out;
}

// The lines and names of the matching's own cases, each stretched at the edge lengths where
// the matcher passes over a run: leading and trailing blanks of the line and of the name,
// and its gaps; then the fixed names over every hard text as a line.
struct Stretch {
    const char* name;
    std::pair<std::string, std::string> (*apply)(const PropertyCase& c, int32_t k);  // the name and the line
};

const Stretch Stretches[] = {
    {"blanks before the line",
     [](const PropertyCase& c, int32_t k) { return std::pair(c.name, Cycle(" \t", k) + c.line); }},
    {"blanks after the line",
     [](const PropertyCase& c, int32_t k) { return std::pair(c.name, c.line + Cycle("\t ", k)); }},
    {"blanks around the name",
     [](const PropertyCase& c, int32_t k) { return std::pair(Cycle(" ", k) + c.name + Cycle("\r", k), c.line); }},
    {"the line's gaps widened",
     [](const PropertyCase& c, int32_t k) { return std::pair(c.name, WidenGaps(c.line, k)); }},
    {"the name's gaps widened",
     [](const PropertyCase& c, int32_t k) { return std::pair(WidenGaps(c.name, k), c.line); }},
};

TEST_P(ScannerTwins, PropertyMatchesAgreeOnStretchedLinesAndTheHardTexts) {
    for (const PropertyCase& c : PropertyCases()) {
        for (int32_t k : EdgeLengths) {
            for (const Stretch& stretch : Stretches) {
                const auto [name, line] = stretch.apply(c, k);
                for (size_t alignment = 0; alignment < 32; ++alignment) {
                    const GuardedText n(name, 31 - alignment), l(line, alignment);
                    ASSERT_EQ(MatchProperty(n.data(), n.size(), l.data(), l.size()),
                              plain::MatchProperty(n.data(), n.size(), l.data(), l.size()))
                        << c.label << ", " << stretch.name << " by " << k << ", alignment " << alignment;
                }
            }
        }
    }
    const std::vector<std::string> names = {"BackColor", "Back Color", ".Color", "<Color>", "ab", "a b", "x", "- -"};
    ForEveryHardText([&](const GuardedText& line, size_t alignment) {
        for (const std::string& name : names) {
            const GuardedText n(name, 31 - alignment);
            EXPECT_EQ(MatchProperty(n.data(), n.size(), line.data(), line.size()),
                      plain::MatchProperty(n.data(), n.size(), line.data(), line.size()))
                << name;
        }
    });
}

}  // namespace
