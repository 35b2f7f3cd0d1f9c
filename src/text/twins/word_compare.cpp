// The plain twins of ATCW and EQC (text/word_compare.cpp): byte loops the fast scans are
// tested and fuzzed against. Built into tavrin_twins, which only the tests and the fuzz
// targets link.
#include "text/word_compare.h"

#include "text/engine/byte_sets.h"

namespace tav::plain {

namespace {

struct Span {
    const uint8_t* bytes;
    int32_t length;
};

constexpr ByteSet Boundary = Blanks | ListSeparators;
constexpr ByteSet WideBoundary = Boundary | ByteSet{'|', ':', '/'};
constexpr ByteSet ItemCounter = Blanks.without({' '}) | ListSeparators;

Span TrimBlanks(const uint8_t* bytes, int32_t length) {
    int32_t end = length;
    while (end > 0 && Blanks(bytes[end - 1])) --end;
    int32_t start = 0;
    while (start < end && Blanks(bytes[start])) ++start;
    return {bytes + start, end - start};
}

// The first empty item of a comma- or semicolon-separated list: the position of the
// separator that closes it, the text length + 1 when it is the last one, or with
// `itemNumber` the number of separators up to it.
int32_t FirstEmptyItem(const uint8_t* text, int32_t length, bool itemNumber) {
    enum class Item { NothingYet, Empty, Filled };
    Item item = Item::NothingYet;
    int32_t separators = 0;
    for (int32_t i = 0; i < length; ++i) {
        const uint8_t c = text[i];
        if (ListSeparators(c)) {
            ++separators;
            if (item != Item::Filled) return itemNumber ? separators : i + 1;
            item = Item::Empty;
        } else if (item != Item::Filled && !Blanks(c)) {
            item = Item::Filled;
        }
    }
    if (item != Item::Empty) return 0;
    return itemNumber ? separators : length + 1;
}

// How many leading characters of the word match the text from `at` on, case-insensitively.
int32_t MatchedLength(Span word, const uint8_t* text, int32_t length, int32_t at) {
    int32_t room = length - at;
    int32_t limit = word.length < room ? word.length : room;
    int32_t m = 0;
    while (m < limit && SameIgnoringCase(word.bytes[m], text[at + m])) ++m;
    return m;
}

int32_t FindWord(Span word, const uint8_t* text, int32_t length, int32_t occurrence, uint32_t options) {
    const bool abbreviation = (options & WordAbbreviation) != 0;
    const bool itemNumber = (options & WordItemNumber) != 0;
    const int32_t n = word.length;
    if (!abbreviation && length < n) return 0;

    auto isBoundary = [options](uint8_t c) {
        if (options & WordNonIdentifier) return !IsIdentifier(c);
        return (options & WordWiderBoundaries) ? WideBoundary(c) : Boundary(c);
    };

    int32_t item = 1;
    int32_t accepted = 0;
    const int32_t candidates = abbreviation ? length : length - n + 1;
    for (int32_t i = 0; i < candidates; ++i) {
        if (itemNumber && ItemCounter(text[i])) ++item;

        if (occurrence == -1 && (options & WordAligned)) {
            for (int32_t j = 0; j < n && i + j < length; ++j)
                if (word.bytes[j] == text[i + j]) return i + j + 1;
            continue;
        }

        const int32_t m = MatchedLength(word, text, length, i);
        if (m < n && !(abbreviation && m > 0)) continue;
        const int32_t last = i + m - 1;

        if (occurrence == -1) return i + 1;
        if (i > 0 && !isBoundary(text[i - 1])) continue;
        if (last < length - 1 && !isBoundary(text[last + 1])) continue;

        if (itemNumber) return item;
        if (++accepted >= occurrence) return i + 1;
    }
    return 0;
}

bool SpansEqual(const uint8_t* a, const uint8_t* b, int32_t n) {
    for (int32_t i = 0; i < n; ++i)
        if (!SameIgnoringCase(a[i], b[i])) return false;
    return true;
}

}  // namespace

int32_t SearchWord(const uint8_t* word, int32_t wordLength, const uint8_t* text, int32_t textLength, int32_t occurrence,
                   uint32_t options) {
    if (textLength <= 0) return 0;
    // Option 8 asks for the item of the first whole word, whatever else is asked.
    if (options & WordItemNumber) {
        options = WordItemNumber;
        occurrence = 0;
    }
    const Span w = TrimBlanks(word, wordLength);
    if (w.length > 0) return FindWord(w, text, textLength, occurrence, options);
    return (options & WordAbbreviation) ? 0 : FirstEmptyItem(text, textLength, (options & WordItemNumber) != 0);
}

bool TrimmedEqual(const uint8_t* first, int32_t firstLength, const uint8_t* second, int32_t secondLength,
                  int32_t mode) {
    const Span a = TrimBlanks(first, firstLength);
    const Span b = TrimBlanks(second, secondLength);
    if (a.length == 0 || b.length == 0) return a.length == 0 && b.length == 0;
    const bool prefix = (mode & ComparePrefix) != 0;
    const bool suffix = !prefix && (mode & CompareSuffix) != 0;
    if (prefix || suffix ? b.length > a.length : b.length != a.length) return false;
    return SpansEqual(suffix ? a.bytes + a.length - b.length : a.bytes, b.bytes, b.length);
}

}  // namespace tav::plain
