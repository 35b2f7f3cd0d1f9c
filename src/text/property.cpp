// Property assignments: the match, and the command.
//   I2PROPERTY(name, line)   where the line assigns the named property, 0 when it does not
#include "text/property.h"

#include "bridge/commands.h"
#include "text/engine/byte_sets.h"
#include "text/engine/kernels.h"
#include "text/text_arg.h"

namespace tav {

namespace {

// Names are compared as if their words were run together: "Back Color", "back-color"
// and "BackColor" are one name. TAB is no gap; it must match itself.
constexpr bool IsGap(uint8_t b) { return b == ' ' || b == '-'; }

constexpr ByteClass GapClass = ClassOf(ByteSet{' ', '-'});
constexpr ByteClass PeriodClass = ClassOf(ByteSet{'.'});

}  // namespace

int32_t MatchProperty(const uint8_t* name, int32_t nameLength, const uint8_t* line, int32_t lineLength) {
    if (nameLength <= 0 || lineLength <= 0) return 0;

    int32_t nameEnd = FindLastNotIn(name, nameLength, BlankClass) + 1;
    if (nameEnd == 0) return 0;
    int32_t nameStart = FindNotIn(name, nameEnd, BlankClass);

    int32_t at = FindNotIn(line, lineLength, BlankClass);
    if (at == lineLength) return 0;
    const bool tag = line[at] == '<';
    if (tag && ++at == lineLength) return 0;

    if (name[nameStart] == '.') {
        // A qualified name: the line's name starts at its qualifier's period.
        at += FindIn(line + at, lineLength - at, PeriodClass);
        if (at == lineLength) return 0;
    } else if (name[nameStart] == '<') {
        int32_t close = nameStart + 1;
        while (close < nameEnd && name[close] != '>') ++close;
        if (close == nameEnd) return 0;
        const int32_t start = nameStart + 1;
        const int32_t end = start + FindLastNotIn(name + start, close - start, BlankClass) + 1;
        if (end == start) return 0;
        nameStart = start + FindNotIn(name + start, end - start, BlankClass);
        nameEnd = end;
    }

    const int32_t nameLast = nameEnd - 1;
    int32_t next = nameStart;
    int32_t matchedAt = 0;  // 1-based position of the character that matched the name's last
    for (int32_t i = at; i < lineLength; ++i) {
        if (IsGap(line[i])) {
            i += FindNotIn(line + i, lineLength - i, GapClass);
            if (i == lineLength) break;
        }
        while (next <= nameLast && IsGap(name[next])) ++next;
        if (next > nameLast) return 0;  // only gaps are left of the name: it cannot end
        if (!SameIgnoringCase(name[next], line[i])) return 0;
        if (next == nameLast) {
            matchedAt = i + 1;
            break;
        }
        ++next;
    }
    if (matchedAt == 0) return 0;
    if (matchedAt == lineLength) return tag ? 0 : -lineLength;

    // Blanks after the name make it "named but not assigned" unless an '=' follows them.
    const int32_t after = matchedAt + FindNotIn(line + matchedAt, lineLength - matchedAt, BlankClass);
    int32_t result = after > matchedAt && !tag ? -matchedAt : 0;
    if (after == lineLength) return result;
    if (tag) {
        if (line[after] == '>') result = 1;
    } else if (line[after] == '=') {
        result = after + 1;
    }
    return result;
}

namespace {

int32_t PropertyMatch(ArgBlock* args, int32_t& result) {
    int32_t pendingError = 0;
    TextArg name;
    TextArg line;
    if (ResolveText(args->arg(1), name, pendingError) && ResolveText(args->arg(2), line, pendingError))
        result = MatchProperty(name.bytes, name.length, line.bytes, line.length);
    return pendingError;
}

}  // namespace

// The match is made with both texts held; the result is returned once they are released.
void TAV_FASTCALL I2PROPERTY(ArgBlock* args) { ReturnIntegerOf(PropertyMatch, args); }

}  // namespace tav
