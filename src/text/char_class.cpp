// Character classes: the scans, and the commands.
//   IFODDCHAR(code [, reference])   whether a code is none of a name's characters
//   ATDIGIT(text [, options])       the position of the first (or last) digit
//   ATNONDIGIT(text [, options])    the position (or code) of the first character that is no digit or blank
//   ATNONALNUM(text [, options])    the position of the character that ends the first word
#include "text/char_class.h"

#include "bridge/args.h"
#include "bridge/commands.h"
#include "bridge/services.h"
#include "text/engine/byte_sets.h"
#include "text/engine/kernels.h"
#include "text/text_arg.h"

namespace tav {

namespace {

// ATNONDIGIT passes over blanks, and on request the sign characters too.
constexpr ByteSet BlanksAndSigns = Blanks | Signs;

// The byte that ends ATDIGIT's scan, for each mix of its options: a digit it looks for,
// a sign when signs are found, and with DigitOnlyZerosAndSigns any byte that is neither a
// zero nor a sign. Indexed by DigitStopIndex.
constexpr ByteClass DigitStop(uint8_t lowest, bool signsFound, bool strict) {
    return ByteClass::Of([=](uint8_t c) {
        return (c >= lowest && c <= '9') || (signsFound && Signs(c)) || (strict && c != '0' && !Signs(c));
    });
}
constexpr int DigitStopIndex(bool nonZero, bool signsFound, bool strict) {
    return (nonZero ? 4 : 0) + (signsFound ? 2 : 0) + (strict ? 1 : 0);
}
constexpr ByteClass DigitStops[8] = {
    DigitStop('0', false, false), DigitStop('0', false, true), DigitStop('0', true, false), DigitStop('0', true, true),
    DigitStop('1', false, false), DigitStop('1', false, true), DigitStop('1', true, false), DigitStop('1', true, true),
};

// What ATNONDIGIT passes over.
constexpr ByteClass DigitsAndBlanks = ByteClass::Of([](uint8_t c) { return IsDigit(c) || Blanks(c); });
constexpr ByteClass DigitsBlanksAndSigns = ByteClass::Of([](uint8_t c) { return IsDigit(c) || BlanksAndSigns(c); });

// What ATNONALNUM passes over after the blanks: letters and digits, and the underscore and
// the period unless they stop it. Indexed by the options' two bits.
constexpr ByteClass NameRun(bool underscoreStops, bool periodStops) {
    return ByteClass::Of([=](uint8_t c) {
        return IsLetter(c) || IsDigit(c) || (c == '_' && !underscoreStops) || (c == '.' && !periodStops);
    });
}
constexpr ByteClass NameRuns[4] = {NameRun(false, false), NameRun(true, false), NameRun(false, true),
                                   NameRun(true, true)};

}  // namespace

int32_t DigitPosition(const uint8_t* t, int32_t n, int32_t options) {
    const bool backwards = (options & DigitBackwards) != 0;
    const bool nonZero = (options & DigitNonZero) != 0;
    const uint8_t lowest = nonZero ? '1' : '0';
    const bool signsFound = (options & DigitSigns) && !backwards && !nonZero;
    const bool strict = (options & DigitOnlyZerosAndSigns) != 0;
    const ByteClass& stop = DigitStops[DigitStopIndex(nonZero, signsFound, strict)];
    const int32_t at = backwards ? FindLastIn(t, n, stop) : FindIn(t, n, stop);
    if (at < 0 || at >= n) return 0;
    const uint8_t c = t[at];
    // Anything else that stops the scan is a byte the strict option does not pass over.
    return (c >= lowest && c <= '9') || (signsFound && Signs(c)) ? at + 1 : 0;
}

int32_t NonDigitResult(const uint8_t* t, int32_t n, int32_t options) {
    const bool backwards = (options & NonDigitBackwards) != 0;
    const ByteClass& skip = (options & NonDigitSkipSigns) && !backwards ? DigitsBlanksAndSigns : DigitsAndBlanks;
    const int32_t at = backwards ? FindLastNotIn(t, n, skip) : FindNotIn(t, n, skip);
    if (at < 0 || at >= n) return 0;
    return (options & NonDigitCode) ? static_cast<int8_t>(t[at]) : at + 1;
}

int32_t NonAlnumPosition(const uint8_t* t, int32_t n, int32_t options) {
    const int32_t i = FindNotIn(t, n, BlankClass);
    if (i == n) return n == 0 ? 0 : -1;
    const ByteClass& run =
        NameRuns[(options & NonAlnumUnderscoreStops ? 1 : 0) + (options & NonAlnumPeriodStops ? 2 : 0)];
    const int32_t stop = i + FindNotIn(t + i, n - i, run);
    return stop == n ? 0 : stop + 1;
}

namespace {

using Scan = int32_t (*)(const uint8_t*, int32_t, int32_t);

int32_t ScanText(ArgBlock* args, Scan scan, int32_t& result) {
    int32_t pendingError = 0;
    TextArg text;
    if (ResolveText(args->arg(1), text, pendingError) && text.length > 0)
        result = scan(text.bytes, text.length, RawIntegerArgOr(args, 2, 0));
    return pendingError;
}

// The scan runs with the text held; the result is returned once it is released.
void ScanCommand(ArgBlock* args, Scan scan) {
    ReturnIntegerOf([scan](ArgBlock* a, int32_t& result) { return ScanText(a, scan, result); }, args);
}

}  // namespace

void TAV_FASTCALL IFODDCHAR(ArgBlock* args) { ReturnLogical(IsOddChar(RawInteger(args->arg(1))) ? 1 : 0); }

void TAV_FASTCALL ATDIGIT(ArgBlock* args) { ScanCommand(args, DigitPosition); }

void TAV_FASTCALL ATNONDIGIT(ArgBlock* args) { ScanCommand(args, NonDigitResult); }

void TAV_FASTCALL ATNONALNUM(ArgBlock* args) { ScanCommand(args, NonAlnumPosition); }

}  // namespace tav
