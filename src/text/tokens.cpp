#include "text/tokens.h"

#include <cstring>

#include "bridge/commands.h"
#include "bridge/services.h"
#include "text/text_arg.h"

namespace tav {

namespace {

constexpr ByteSet TokenBlanks = ByteSet::Of(SpaceTabBlanks, 0, 8);
// The blanks ATDELIM passes over before it searches: line breaks, NUL, space and TAB.
constexpr ByteSet DelimiterBlanks = ByteSet::Of(DelimiterChars, 2, 10);
constexpr ByteSet WordBlanks = ByteSet::Of(ZeroBlanks, 1, 9);
constexpr ByteSet WordBlanksAndZero = ByteSet::Of(ZeroBlanks, 0, 9);

bool IsSeparator(uint8_t c) { return c == ',' || c == ';'; }

}  // namespace

int32_t CountTokens(const uint8_t* t, int32_t n, int32_t flags) {
    enum State { Outside, Inside, AfterSeparator };
    const bool spaceEnds = (flags & TokenSpaceEnds) != 0;
    int32_t count = 0;
    State state = Outside;
    for (int32_t i = 0; i < n; ++i) {
        const uint8_t c = t[i];
        if (IsSeparator(c)) {
            // The first separator counts the empty field before it and leaves the state
            // outside, so that the token after it is counted too.
            if (count != 0) state = AfterSeparator;
            ++count;
        } else if (!spaceEnds && state == Inside && (c == ' ' || c == '\t')) {
            // inside a token, a space or TAB belongs to it
        } else if (TokenBlanks(c)) {
            if (state == Inside) state = Outside;
        } else {
            if (state == Outside) ++count;
            state = Inside;
        }
    }
    return count;
}

DelimiterSet DelimiterSet::Defaults(int32_t flags) {
    int first = 0, count = 8;
    if (flags & DelimAllDefaults)
        count = 10;
    else if (flags & DelimBlankDefaults)
        first = 2, count = 10;
    DelimiterSet set;
    for (int b = 0; b < 256; ++b) set.member_[b] = InBlankSet(DelimiterChars, first, count, static_cast<uint8_t>(b));
    return set;
}

DelimiterSet DelimiterSet::OfBytes(const uint8_t* bytes, int32_t n) {
    DelimiterSet set;
    for (int32_t i = 0; i < n; ++i) set.member_[bytes[i]] = true;
    return set;
}

int32_t DelimiterSearchStart(const uint8_t* t, int32_t n, int32_t s, bool backwards) {
    for (int32_t i = s < 0 ? 0 : s; i < n; ++i) {
        const int32_t at = backwards ? n - 1 - i : i;
        if (!DelimiterBlanks(t[at])) return at;
    }
    return -1;
}

int32_t DelimiterPosition(const uint8_t* t, int32_t n, int32_t p, bool backwards, const DelimiterSet& delimiters) {
    if (backwards) {
        for (int32_t i = p; i >= 0; --i)
            if (delimiters(t[i])) return i + 1;
    } else {
        for (int32_t i = p; i < n; ++i)
            if (delimiters(t[i])) return i + 1;
    }
    return 0;
}

int32_t WordPosition(const uint8_t* t, int32_t n, int32_t flags) {
    const ByteSet& blank = (flags & WordZeroIsBlank) ? WordBlanksAndZero : WordBlanks;
    const bool backwards = (flags & WordBackwards) != 0;
    bool mayskip = (flags & WordSkipSeparator) != 0;
    for (int32_t i = 0; i < n; ++i) {
        const int32_t at = backwards ? n - 1 - i : i;
        const uint8_t c = t[at];
        if (blank(c)) continue;
        if (mayskip && IsSeparator(c)) {
            mayskip = false;
            continue;
        }
        return (flags & WordCode) ? static_cast<int8_t>(c) : at + 1;
    }
    return 0;
}

// --- the commands ----------------------------------------------------------------

namespace {

bool IsCharacterType(char type) { return type == 'C' || type == 'V'; }

int32_t IntegerArg(ArgBlock* args, int n, int32_t absent) {
    return args->has(n) && args->arg(n).type == 'I' ? args->arg(n).value.intValue : absent;
}

}  // namespace

void TAV_FASTCALL TOKENCOUNT(ArgBlock* args) {
    int32_t pendingError = 0;
    int32_t count = 0;
    TextArg text;
    if (ResolveTextArg(args, 1, text, pendingError)) {
        const int32_t flags = args->has(2) ? args->arg(2).value.intValue : 0;
        count = CountTokens(text.bytes, text.length, flags);
    }
    FinishInteger(count, pendingError, text);
}

namespace {

// ATDELIM's answer for a resolved text; the delimiter set of argument 2, when it is a
// variable's text, stays held in `set` until the command ends.
int32_t DelimiterResult(ArgBlock* args, const TextArg& text, TextArg& set, int32_t& pendingError) {
    const int32_t n = text.length;
    if (n == 0) return -1;
    const int32_t flags = IntegerArg(args, 3, 0);
    const bool backwards = (flags & DelimBackwards) != 0;
    int64_t s = args->has(4) && args->arg(4).type == 'I' ? int64_t{args->arg(4).value.intValue} - 1 : 0;
    if (s < 0) s = 0;
    if (s >= n) return -1;
    const int32_t p = DelimiterSearchStart(text.bytes, n, static_cast<int32_t>(s), backwards);
    if (p < 0) return -1;

    // The set is looked at only once there is something to search.
    bool ownSet = false;
    if (args->has(2)) {
        const ArgRecord& record = args->arg(2);
        if (IsCharacterType(record.type) && record.value.length > 0) {
            ownSet = ResolveTextArg(args, 2, set, pendingError);
        } else if (record.type == 'R' && record.ref.where >= 1) {
            pendingError = ErrorWrongType;
            return 0;
        } else if (record.type == 'R') {
            // A variable that holds no text, or an empty one, asks for no search at all.
            if (!ResolveTextArg(args, 2, set, pendingError) || set.length == 0) return 0;
            ownSet = true;
        }
    }
    const DelimiterSet delimiters = ownSet ? DelimiterSet::OfBytes(set.bytes, set.length) : DelimiterSet::Defaults(flags);
    return DelimiterPosition(text.bytes, n, p, backwards, delimiters);
}

}  // namespace

void TAV_FASTCALL ATDELIM(ArgBlock* args) {
    int32_t pendingError = 0;
    int32_t position = 0;
    TextArg text;
    TextArg set;
    if (ResolveTextArg(args, 1, text, pendingError)) position = DelimiterResult(args, text, set, pendingError);
    FinishInteger(position, pendingError, text, &set);
}

void TAV_FASTCALL ATWORD(ArgBlock* args) {
    int32_t pendingError = 0;
    int32_t position = 0;
    TextArg text;
    if (ResolveTextArg(args, 1, text, pendingError)) position = WordPosition(text.bytes, text.length, IntegerArg(args, 2, 0));
    FinishInteger(position, pendingError, text);
}

// --- ITHCHAR ----------------------------------------------------------------------

namespace {

// What ITHCHAR found: no character (the empty text), or one byte.
struct PickedChar {
    bool found = false;
    uint8_t byte = 0;
};

PickedChar ByteOfBlock(MemHandle h, uint32_t length, int32_t i) {
    if (static_cast<uint32_t>(i) > length) return {};
    LockedHandle block(h);
    if (block.data() == nullptr) return {};
    return {true, block.data()[i - 1]};
}

// Reads the one byte it needs; answers 0, or the host error to raise once nothing is held.
int32_t PickChar(ArgRecord& record, int32_t i, PickedChar& picked) {
    if (i <= 0) return 0;
    switch (record.type) {
    case 'C':
    case 'V':
        picked = ByteOfBlock(record.value.handle, record.value.length, i);
        return 0;
    case 'R':
        break;
    default:
        return ErrorWrongType;
    }

    HostRef& ref = record.ref;
    if (ref.where >= 1) {
        uint32_t channel = CallService(ServiceGetAreaChannel, static_cast<int32_t>(ref.where));
        int32_t position = Signed(CallService(ServiceGetFieldOffset, &ref));
        if (position < 0) return ErrorFromAnswer(position);
        int32_t size = Signed(CallService(ServiceGetFieldLength, &ref));
        if (size <= 0 || i > size) return 0;
        CallService(ServiceSeekChannel, channel, static_cast<uint32_t>(position) + static_cast<uint32_t>(i) - 1u, 0);
        uint8_t byte = 0;
        if (Signed(CallService(ServiceReadChannel, channel, &byte, 1, 1)) != 1) return 0;
        picked = {true, byte};
        return 0;
    }

    HostValue loaded = ZeroValue();
    loaded.handle = 0;
    if (Signed(CallService(ServiceLoadReference, &ref, &loaded)) < 0) return ErrorWrongType;
    OwnedHandle copy(loaded.handle);  // the host handed the copy over
    if (!IsCharacterType(loaded.type)) return ErrorWrongType;
    picked = ByteOfBlock(loaded.handle, loaded.length, i);
    return 0;
}

// A NUL cannot go back as a terminated string: it goes as a one-byte character value.
int32_t ReturnNul() {
    OwnedHandle block(AllocHandle(1));
    if (!block) return ErrorNoMemory;
    LockedHandle data(block.get());
    data.data()[0] = 0;
    HostValue v = ZeroValue();
    v.type = 'C';
    v.length = 1;
    v.handle = block.get();
    ReturnValue(&v);
    return 0;
}

}  // namespace

void TAV_FASTCALL ITHCHAR(ArgBlock* args) {
    int32_t error = 0;
    {
        PickedChar picked;
        error = PickChar(args->arg(1), args->arg(2).value.intValue, picked);
        if (error == 0) {
            if (!picked.found) {
                ReturnString("");
            } else if (picked.byte != 0) {
                const char one[2] = {static_cast<char>(picked.byte), 0};
                ReturnString(one);
            } else {
                error = ReturnNul();
            }
        }
    }
    if (error != 0) RaiseError(error);
}

}  // namespace tav
