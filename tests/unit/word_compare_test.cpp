#include <gtest/gtest.h>

#include "text/word_compare.h"
#include "word_compare_cases.h"

using namespace tav;
using namespace tavtest;

namespace {

const uint8_t* Bytes(const std::string& s) { return reinterpret_cast<const uint8_t*>(s.data()); }
int32_t Length(const std::string& s) { return static_cast<int32_t>(s.size()); }

// --- the scans alone --------------------------------------------------------------

class WordScan : public ::testing::TestWithParam<AtcwCase> {};

TEST_P(WordScan, FindsTheWord) {
    const AtcwCase& c = GetParam();
    EXPECT_EQ(SearchWord(Bytes(c.word), Length(c.word), Bytes(c.text), Length(c.text), c.occurrence, c.options),
              c.expected);
}

INSTANTIATE_TEST_SUITE_P(Cases, WordScan, ::testing::ValuesIn(AtcwCases()));

class TrimmedCompare : public ::testing::TestWithParam<EqcCase> {};

TEST_P(TrimmedCompare, Compares) {
    const EqcCase& c = GetParam();
    EXPECT_EQ(TrimmedEqual(Bytes(c.first), Length(c.first), Bytes(c.second), Length(c.second), c.mode), c.expected);
}

INSTANTIATE_TEST_SUITE_P(Cases, TrimmedCompare, ::testing::ValuesIn(EqcCases()));

// The scan reads the word and the text where they lie: nothing past either end.
TEST(WordScan, ReadsNothingPastTheTexts) {
    for (const AtcwCase& c : AtcwCases()) {
        std::vector<uint8_t> word(c.word.begin(), c.word.end());
        std::vector<uint8_t> text(c.text.begin(), c.text.end());
        SearchWord(word.data(), Length(c.word), text.data(), Length(c.text), c.occurrence, c.options);
        SearchWord(word.data(), Length(c.word), text.data(), Length(c.text), -1, c.options | WordAligned | WordAbbreviation);
    }
}

}  // namespace
