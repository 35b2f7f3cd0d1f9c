// Whole-word search and trimmed comparison over texts given as a pointer and a length,
// apart from the handlers so that the scans can be tested and fuzzed on their own.
#pragma once

#include <cstdint>

namespace tav {

// The options of ATCW, a sum of these bits.
enum WordOption : uint32_t {
    WordWiderBoundaries = 1,  // the bar, colon and slash bound a word too
    WordNonIdentifier = 2,    // any character outside letters, digits and '_' bounds a word
    WordAligned = 4,          // with occurrence -1: the first byte equal to the word's at the same offset
    WordItemNumber = 8,       // the number of the list item that holds the word
    WordAbbreviation = 256,   // a leading part of the word is enough
};

// The occurrence ATCW is asked for: -1 for the first match without boundary tests, 0
// and 1 for the first whole word, n for the n-th.
constexpr int32_t FirstWordOccurrence = 1;
constexpr bool ValidOccurrence(int32_t occurrence) { return occurrence >= -1 && occurrence <= 32767; }

// ATCW on resolved texts: the 1-based position of the word (trimmed of blanks) in the
// text, or with option 8 the number of its list item; 0 when not found. An empty word
// looks for the first empty list item instead. `occurrence` must be valid.
int32_t SearchWord(const uint8_t* word, int32_t wordLength, const uint8_t* text, int32_t textLength, int32_t occurrence,
                   uint32_t options);

// The modes of EQC; any value without bit 1 or 2 compares whole texts.
enum CompareMode : int32_t { ComparePrefix = 1, CompareSuffix = 2 };

// EQC on resolved texts: both trimmed of blanks, compared case-insensitively as a whole,
// or the second as the beginning (mode 1) or the end (mode 2) of the first.
bool TrimmedEqual(const uint8_t* first, int32_t firstLength, const uint8_t* second, int32_t secondLength, int32_t mode);

// The plain twins, which the fast scans are tested and fuzzed against (text/twins/,
// in the tests' build alone).
namespace plain {
int32_t SearchWord(const uint8_t* word, int32_t wordLength, const uint8_t* text, int32_t textLength, int32_t occurrence,
                   uint32_t options);
bool TrimmedEqual(const uint8_t* first, int32_t firstLength, const uint8_t* second, int32_t secondLength, int32_t mode);
}  // namespace plain

}  // namespace tav
