// Tokens, delimiters and single characters: the commands (their scans are inline in tokens.h).
//   TOKENCOUNT(text [, flags])                         the number of tokens
//   ATDELIM(text [, delimiters [, flags [, start]]])   the position of the next delimiter
//   ATWORD(text [, flags])                             the position (or code) of the first non-blank
//   ITHCHAR(text, position)                            one character of the text
#include "text/tokens.h"

#include "bridge/args.h"
#include "bridge/commands.h"
#include "bridge/host_services.h"
#include "bridge/services.h"
#include "text/engine/kernels.h"
#include "text/text_arg.h"

namespace tav {

int32_t WordPosition(const uint8_t* t, int32_t n, int32_t flags) {
    const ByteClass& blank = (flags & WordZeroIsBlank) ? BlankOrZeroClass : BlankClass;
    const bool code = (flags & WordCode) != 0;
    int32_t at;
    if (flags & WordBackwards) {
        at = FindLastNotIn(t, n, blank);
        // A separator met first is passed over once, on request.
        if (at >= 0 && (flags & WordSkipSeparator) && ListSeparators(t[at])) at = FindLastNotIn(t, at, blank);
        if (at < 0) return 0;
    } else {
        at = FindNotIn(t, n, blank);
        if (at < n && (flags & WordSkipSeparator) && ListSeparators(t[at]))
            at += 1 + FindNotIn(t + at + 1, n - at - 1, blank);
        if (at >= n) return 0;
    }
    return code ? static_cast<int8_t>(t[at]) : at + 1;
}

// --- the commands ----------------------------------------------------------------

namespace {

int32_t TokenCount(ArgBlock* args, int32_t& count) {
    int32_t pendingError = 0;
    TextArg text;
    if (ResolveText(args->arg(1), text, pendingError))
        count = CountTokens(text.bytes, text.length, RawIntegerArgOr(args, 2, 0));
    return pendingError;
}

// ATDELIM's result for a resolved text. The delimiter set of argument 2, when it gives
// one, stays held in `set` until the command ends.
int32_t DelimiterResult(ArgBlock* args, const TextArg& text, TextArg& set, int32_t& pendingError) {
    const int32_t n = text.length;
    if (n == 0) return -1;
    const int32_t flags = IntegerArgOr(args, 3, 0);
    const bool backwards = (flags & DelimBackwards) != 0;
    // In 64 bits: a start of INT_MIN has a start index too.
    int64_t s = int64_t{IntegerArgOr(args, 4, 1)} - 1;
    if (s < 0) s = 0;
    if (s >= n) return -1;
    const int32_t p = DelimiterSearchStart(text.bytes, n, static_cast<int32_t>(s), backwards);
    if (p < 0) return -1;

    // The set is looked at only once there is something to search. An empty text, a
    // record of another type or none at all leaves the default set.
    bool ownSet = false;
    const RecordForm given = FormOfArg(args, 2);
    switch (given.kind) {
    case RecordForm::Text:
        if (!given.emptyText()) ownSet = ResolveText(given, set, pendingError);
        break;
    case RecordForm::Field: pendingError = ErrorWrongType; return 0;
    case RecordForm::Variable:
        // A variable that holds no text, or an empty one, asks for no search at all.
        if (!ResolveText(given, set, pendingError) || set.length == 0) return 0;
        ownSet = true;
        break;
    default: break;
    }
    if (ownSet) return DelimiterPosition(text.bytes, n, p, backwards, ByteClass::OfBytes(set.bytes, set.length));
    return DelimiterPosition(text.bytes, n, p, backwards, DefaultDelimiterClass(flags));
}

int32_t DelimiterAt(ArgBlock* args, int32_t& position) {
    int32_t pendingError = 0;
    TextArg text;
    TextArg set;
    if (ResolveText(args->arg(1), text, pendingError)) position = DelimiterResult(args, text, set, pendingError);
    return pendingError;
}

int32_t WordAt(ArgBlock* args, int32_t& position) {
    int32_t pendingError = 0;
    TextArg text;
    if (ResolveText(args->arg(1), text, pendingError))
        position = WordPosition(text.bytes, text.length, IntegerArgOr(args, 2, 0));
    return pendingError;
}

}  // namespace

void TAV_FASTCALL TOKENCOUNT(ArgBlock* args) { ReturnIntegerOf(TokenCount, args); }

void TAV_FASTCALL ATDELIM(ArgBlock* args) { ReturnIntegerOf(DelimiterAt, args); }

void TAV_FASTCALL ATWORD(ArgBlock* args) { ReturnIntegerOf(WordAt, args); }

// --- ITHCHAR ----------------------------------------------------------------------
// Reads only the byte it needs, not through ResolveText. It carries no pending error: a
// failure ends the reading at once and is raised once nothing is held.

namespace {

// What ITHCHAR found: no character (the empty text), or one byte.
struct PickedChar {
    bool found = false;
    uint8_t byte = 0;
};

// Byte i (from 1) of a C or V value; its block is locked only when the text reaches i.
PickedChar ByteOfText(const HostValue& value, int32_t i) {
    if (static_cast<uint32_t>(i) > value.length) return {};
    const RecordText text(value);
    if (text.bytes() == nullptr) return {};
    return {true, text.bytes()[i - 1]};
}

// Returns 0, or the host error to raise once nothing is held.
int32_t PickChar(const RecordForm& text, int32_t i, PickedChar& picked) {
    if (i <= 0) return 0;
    switch (text.kind) {
    case RecordForm::Text: picked = ByteOfText(*text.text, i); return 0;
    case RecordForm::Field: {
        FieldContents field(*text.ref);
        if (field.error() != 0) return field.error();
        if (static_cast<uint32_t>(i) > field.size()) return 0;
        field.seek(static_cast<uint32_t>(i) - 1u);
        uint8_t byte = 0;
        if (!field.read(&byte, 1)) return 0;
        picked = {true, byte};
        return 0;
    }
    case RecordForm::Variable: {
        // A refused load fails as a value of the wrong type does.
        LoadedVariable loaded(*text.ref);
        if (loaded.error() != 0 || !loaded.isText()) return ErrorWrongType;
        picked = ByteOfText(loaded.value(), i);
        return 0;
    }
    default: return ErrorWrongType;
    }
}

// A NUL cannot go back as a terminated string: it goes as a one-byte character value.
// Returns the error to raise, 0 for none.
int32_t HandOverNul() {
    uint8_t* data = nullptr;
    OwnedHandle block(AllocLockedHandle(1, data));
    if (!block) return ErrorNoMemory;
    LockedHandle lock;
    lock.adopt(block.get(), data);
    data[0] = 0;
    ReturnCopiedText(block, 1);
    return 0;
}

// The byte asked for, handed over as a text of one character (or none). Returns the error
// to raise, 0 for none.
int32_t HandOverChar(ArgBlock* args) {
    PickedChar picked;
    if (const int32_t error = PickChar(FormOf(args->arg(1)), RawInteger(args->arg(2)), picked)) return error;
    if (!picked.found) {
        ReturnString("");
        return 0;
    }
    if (picked.byte == 0) return HandOverNul();
    const char one[2] = {static_cast<char>(picked.byte), 0};
    ReturnString(one);
    return 0;
}

}  // namespace

void TAV_FASTCALL ITHCHAR(ArgBlock* args) {
    if (const int32_t error = HandOverChar(args)) RaiseError(error);
}

}  // namespace tav
