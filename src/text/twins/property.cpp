// The plain twin of I2PROPERTY (text/property.cpp): byte loops the fast match is tested and
// fuzzed against. Built into tavrin_twins, which only the tests and the fuzz targets link.
#include "text/property.h"

#include "text/engine/byte_sets.h"

namespace tav::plain {

namespace {

// A space or a hyphen: the gaps a name's words may be run together across.
constexpr bool IsGap(uint8_t b) { return b == ' ' || b == '-'; }

}  // namespace

int32_t MatchProperty(const uint8_t* name, int32_t nameLength, const uint8_t* line, int32_t lineLength) {
    if (nameLength <= 0 || lineLength <= 0) return 0;

    int32_t nameEnd = nameLength;
    while (nameEnd > 0 && Blanks(name[nameEnd - 1])) --nameEnd;
    if (nameEnd == 0) return 0;
    int32_t nameStart = 0;
    while (Blanks(name[nameStart])) ++nameStart;

    int32_t at = 0;
    while (at < lineLength && Blanks(line[at])) ++at;
    if (at == lineLength) return 0;
    const bool tag = line[at] == '<';
    if (tag && ++at == lineLength) return 0;

    if (name[nameStart] == '.') {
        // A qualified name: the line's name starts at its qualifier's period.
        while (at < lineLength && line[at] != '.') ++at;
        if (at == lineLength) return 0;
    } else if (name[nameStart] == '<') {
        int32_t close = nameStart + 1;
        while (close < nameEnd && name[close] != '>') ++close;
        if (close == nameEnd) return 0;
        int32_t start = nameStart + 1;
        int32_t end = close;
        while (end > start && Blanks(name[end - 1])) --end;
        while (start < end && Blanks(name[start])) ++start;
        if (start == end) return 0;
        nameStart = start;
        nameEnd = end;
    }

    const int32_t nameLast = nameEnd - 1;
    int32_t next = nameStart;
    int32_t matchedAt = 0;  // 1-based position of the character that matched the name's last
    for (int32_t i = at; i < lineLength; ++i) {
        const uint8_t c = line[i];
        if (IsGap(c)) continue;
        while (next <= nameLast && IsGap(name[next])) ++next;
        if (next > nameLast) continue;  // only gaps are left of the name: it cannot end
        if (!SameIgnoringCase(name[next], c)) return 0;
        if (next == nameLast) {
            matchedAt = i + 1;
            break;
        }
        ++next;
    }
    if (matchedAt == 0) return 0;
    if (matchedAt == lineLength) return tag ? 0 : -lineLength;

    int32_t result = 0;
    for (int32_t i = matchedAt; i < lineLength; ++i) {
        const uint8_t c = line[i];
        if (Blanks(c)) {
            if (!tag) result = -matchedAt;
            continue;
        }
        if (tag) {
            if (c == '>') result = 1;
        } else if (c == '=') {
            result = i + 1;
        }
        break;
    }
    return result;
}

}  // namespace tav::plain
