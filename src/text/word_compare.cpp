// Whole-word search and trimmed comparison: the scans, and the commands.
//   ATCW(word, text [, occurrence [, options]])   the position of a whole word (or its list item)
//   EQC(first, second [, mode])                   whether the trimmed texts are equal, ignoring case
#include "text/word_compare.h"

#include "bridge/args.h"
#include "bridge/commands.h"
#include "bridge/services.h"
#include "text/byte_sets.h"
#include "text/text_arg.h"

namespace tav {

namespace {

// What bounds a word: the blanks and the list separators; with WordWiderBoundaries also
// the bar, the colon and the slash.
constexpr ByteSet Boundary = Blanks | ListSeparators;
constexpr ByteSet WideBoundary = Boundary | ByteSet{'|', ':', '/'};
// A space alone does not start a new list item; a comma or a line break does.
constexpr ByteSet ItemCounter = Blanks.without({' '}) | ListSeparators;

constexpr bool IsSeparator(uint8_t b) { return ListSeparators(b); }

struct Span {
    const uint8_t* bytes;
    int32_t length;
};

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
        if (IsSeparator(c)) {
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

}  // namespace

int32_t SearchWord(const uint8_t* word, int32_t wordLength, const uint8_t* text, int32_t textLength,
                   int32_t occurrence, uint32_t options) {
    if (options & WordItemNumber) {
        // The item number is only defined for the first whole word.
        options = WordItemNumber;
        occurrence = 0;
    }
    if (textLength <= 0) return 0;
    const Span trimmed = TrimBlanks(word, wordLength);
    if (trimmed.length == 0) {
        if (options & WordAbbreviation) return 0;
        return FirstEmptyItem(text, textLength, (options & WordItemNumber) != 0);
    }
    return FindWord(trimmed, text, textLength, occurrence, options);
}

bool TrimmedEqual(const uint8_t* first, int32_t firstLength, const uint8_t* second, int32_t secondLength,
                  int32_t mode) {
    const Span a = TrimBlanks(first, firstLength);
    const Span b = TrimBlanks(second, secondLength);
    if (a.length == 0 || b.length == 0) return a.length == b.length;

    const uint8_t* span = a.bytes;
    if (mode & ComparePrefix) {
        if (b.length > a.length) return false;
    } else if (mode & CompareSuffix) {
        if (b.length > a.length) return false;
        span = a.bytes + (a.length - b.length);
    } else if (a.length != b.length) {
        return false;
    }
    for (int32_t i = 0; i < b.length; ++i)
        if (!SameIgnoringCase(span[i], b.bytes[i])) return false;
    return true;
}

namespace {

// Only an integer asks for an occurrence; anything else, or one out of range, is the first.
int32_t OccurrenceArg(ArgBlock* args) {
    const int32_t occurrence = IntegerArg(args, 3, FirstWordOccurrence);
    return ValidOccurrence(occurrence) ? occurrence : FirstWordOccurrence;
}

}  // namespace

void TAV_FASTCALL ATCW(ArgBlock* args) {
    int32_t pendingError = 0;
    TextArg word;
    TextArg text;
    int32_t result = 0;
    const int32_t occurrence = OccurrenceArg(args);
    const uint32_t options = static_cast<uint32_t>(RawIntegerArg(args, 4, 0));
    // A word that gives no text is searched as the empty word; only a variable that
    // holds something else than text ends the search at once.
    const bool gotWord = ResolveTextArg(args, 1, word, pendingError);
    if (pendingError == 0 && (gotWord || !IsVariableRef(args->arg(1)))) {
        if (ResolveTextArg(args, 2, text, pendingError))
            result = SearchWord(word.bytes, word.length, text.bytes, text.length, occurrence, options);
    }
    FinishInteger(result, pendingError, word, &text);
}

void TAV_FASTCALL EQC(ArgBlock* args) {
    int32_t pendingError = 0;
    TextArg first;
    TextArg second;
    bool result = false;
    const int32_t mode = RawIntegerArg(args, 3, 0);
    if (ResolveTextArg(args, 1, first, pendingError) && ResolveTextArg(args, 2, second, pendingError))
        result = TrimmedEqual(first.bytes, first.length, second.bytes, second.length, mode);
    FinishLogical(result, pendingError, first, &second);
}

}  // namespace tav
