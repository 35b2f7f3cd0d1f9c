// Whole-word search and trimmed comparison: the scans, and the commands.
//   ATCW(word, text [, occurrence [, options]])   the position of a whole word (or its list item)
//   EQC(first, second [, mode])                   whether the trimmed texts are equal, ignoring case
#include "text/word_compare.h"

#include <array>

#include "bridge/args.h"
#include "bridge/commands.h"
#include "bridge/services.h"
#include "text/engine/byte_sets.h"
#include "text/engine/kernels.h"
#include "text/engine/word_matcher.h"
#include "text/text_arg.h"

namespace tav {

namespace {

// What bounds a word: the blanks and the list separators; with WordWiderBoundaries also
// the bar, the colon and the slash.
constexpr ByteSet Boundary = Blanks | ListSeparators;
constexpr ByteSet WideBoundary = Boundary | ByteSet{'|', ':', '/'};
// What starts a new list item: a list separator, or any blank but the space.
constexpr ByteSet ItemCounter = Blanks.without({' '}) | ListSeparators;

struct Span {
    const uint8_t* bytes;
    int32_t length;
};

constexpr ByteClass BoundaryClass = ClassOf(Boundary);
constexpr ByteClass WideBoundaryClass = ClassOf(WideBoundary);
constexpr ByteClass NonIdentifierClass = ByteClass::Of([](uint8_t b) { return !IsIdentifier(b); });
constexpr ByteClass ItemCounterClass = ClassOf(ItemCounter);

Span TrimBlanks(const uint8_t* bytes, int32_t length) {
    const int32_t end = FindLastNotIn(bytes, length, BlankClass) + 1;
    const int32_t start = FindNotIn(bytes, end, BlankClass);
    return {bytes + start, end - start};
}

// The first empty item of a comma- or semicolon-separated list: the position of the
// separator that closes it, the text length + 1 when it is the last one, or with
// `itemNumber` the number of separators up to it. An item is filled by its first byte
// that is no blank; after that only the next separator matters.
int32_t FirstEmptyItem(const uint8_t* text, int32_t length, bool itemNumber) {
    enum class Item { NothingYet, Empty, Filled };
    Item item = Item::NothingYet;
    int32_t separators = 0;
    for (int32_t i = 0; i < length;) {
        if (item == Item::Filled) {
            const int32_t at = i + FindIn(text + i, length - i, SeparatorClass);
            if (at == length) break;
            ++separators;
            item = Item::Empty;
            i = at + 1;
            continue;
        }
        const int32_t at = i + FindNotIn(text + i, length - i, BlankClass);
        if (at == length) break;
        if (ListSeparators(text[at])) {
            ++separators;
            return itemNumber ? separators : at + 1;
        }
        item = Item::Filled;
        i = at + 1;
    }
    if (item != Item::Empty) return 0;
    return itemNumber ? separators : length + 1;
}

// ATCW's occurrence -1 with WordAligned: the least start i with some j where word[j]
// equals text[i + j] (bytes as they are), given as i + j + 1 for the least such j. A text
// position p gives its least start through the last j <= p where the word holds text[p].
// From p = best + n - 1 on no position gives a smaller start, and from p = n on only the
// positions that hold one of the word's bytes give one.
int32_t AlignedMatch(Span word, const uint8_t* text, int32_t length, int32_t lastStart) {
    const int32_t n = word.length;
    std::array<int32_t, 256> lastAt;
    lastAt.fill(-1);
    int32_t best = -1;
    auto consider = [&](int32_t p) {
        const int32_t j = lastAt[text[p]];
        if (j < 0) return;
        const int32_t i = p - j;
        if (i <= lastStart && (best < 0 || i < best)) best = i;
    };
    int32_t p = 0;
    for (; p < length && p < n; ++p) {
        lastAt[word.bytes[p]] = p;
        consider(p);
    }
    const ByteClass members = ByteClass::OfBytes(word.bytes, n);
    while (p < length) {
        const int32_t end = best >= 0 && best + n - 1 < length ? best + n - 1 : length;
        if (p >= end) break;
        p += FindIn(text + p, end - p, members);
        if (p >= end) break;
        consider(p++);
    }
    if (best < 0) return 0;
    int32_t j = 0;
    while (word.bytes[j] != text[best + j]) ++j;
    return best + j + 1;
}

int32_t FindWord(Span word, const uint8_t* text, int32_t length, int32_t occurrence, uint32_t options) {
    const bool abbreviation = (options & WordAbbreviation) != 0;
    const bool itemNumber = (options & WordItemNumber) != 0;
    const int32_t n = word.length;
    if (!abbreviation && length < n) return 0;
    const int32_t last = (abbreviation ? length : length - n + 1) - 1;
    if (occurrence == -1 && (options & WordAligned)) return AlignedMatch(word, text, length, last);

    WordMatcher matcher(word.bytes, n, text, length);
    if (occurrence == -1) {
        const int32_t i = abbreviation ? matcher.nextFirstByte(0, last) : matcher.findWhole(0, last);
        return i < 0 ? 0 : i + 1;
    }
    const ByteClass& boundary = (options & WordNonIdentifier)     ? NonIdentifierClass
                                : (options & WordWiderBoundaries) ? WideBoundaryClass
                                                                  : BoundaryClass;
    int32_t accepted = 0;
    for (int32_t from = 0; from <= last;) {
        // The filter tests the bound before a candidate too: it is the cheaper test.
        const int32_t i = abbreviation ? matcher.nextFirstByte(from, last, &boundary)
                                       : matcher.nextWhole(from, last, &boundary);
        if (i < 0) break;
        from = i + 1;
        const int32_t m = matcher.matchedLength(i);
        if (m < n && !(abbreviation && m > 0)) continue;
        if (i + m < length && !boundary(text[i + m])) continue;
        // The list item: one more for every byte up to here that starts an item.
        if (itemNumber) return 1 + static_cast<int32_t>(CountIn(text, i + 1, ItemCounterClass));
        if (++accepted >= occurrence) return i + 1;
    }
    return 0;
}

}  // namespace

int32_t SearchWord(const uint8_t* word, int32_t wordLength, const uint8_t* text, int32_t textLength, int32_t occurrence,
                   uint32_t options) {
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
    return EqualIgnoringCase(span, b.bytes, b.length);
}

namespace {

// Only an integer asks for an occurrence; anything else, or one out of range, is the first.
int32_t OccurrenceArg(ArgBlock* args) {
    const int32_t occurrence = IntegerArgOr(args, 3, FirstWordOccurrence);
    return ValidOccurrence(occurrence) ? occurrence : FirstWordOccurrence;
}

int32_t WholeWordAt(ArgBlock* args, int32_t& result) {
    int32_t pendingError = 0;
    TextArg word;
    TextArg text;
    const int32_t occurrence = OccurrenceArg(args);
    const uint32_t options = static_cast<uint32_t>(RawIntegerArgOr(args, 4, 0));
    // A word that gives no text is searched as the empty word; only a variable that
    // holds something other than text ends the search at once.
    const RecordForm given = FormOf(args->arg(1));
    const bool gotWord = ResolveText(given, word, pendingError);
    if (pendingError == 0 && (gotWord || given.kind != RecordForm::Variable)) {
        if (ResolveText(args->arg(2), text, pendingError))
            result = SearchWord(word.bytes, word.length, text.bytes, text.length, occurrence, options);
    }
    return pendingError;
}

int32_t TrimmedComparison(ArgBlock* args, bool& result) {
    int32_t pendingError = 0;
    TextArg first;
    TextArg second;
    const int32_t mode = RawIntegerArgOr(args, 3, 0);
    if (ResolveText(args->arg(1), first, pendingError) && ResolveText(args->arg(2), second, pendingError))
        result = TrimmedEqual(first.bytes, first.length, second.bytes, second.length, mode);
    return pendingError;
}

}  // namespace

// Both compare with the two texts held, and return their result once these are released.
void TAV_FASTCALL ATCW(ArgBlock* args) { ReturnIntegerOf(WholeWordAt, args); }

void TAV_FASTCALL EQC(ArgBlock* args) {
    bool result = false;
    if (const int32_t error = TrimmedComparison(args, result)) RaiseError(error);
    ReturnLogical(result ? 1 : 0);
}

}  // namespace tav
