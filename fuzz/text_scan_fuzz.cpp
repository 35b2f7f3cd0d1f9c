// Feeds arbitrary texts and flags to the trimming, joining, token, cutting and
// character-class scanners. Besides what the sanitizers catch (a read past the text), it
// checks that every result lies where it may, that the join leaves no line feed and that a
// cut is trimmed. It holds CTRIM's span to a walk of its own over the blank tables
// (tests/unit/blank_tables.h), written apart from the library's plain twin
// (vector_scan_fuzz holds the scanners to their twins).
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "tests/unit/blank_tables.h"
#include "text/before_after_spans.h"
#include "text/char_class.h"
#include "text/tokens.h"
#include "text/trim.h"

using namespace tav;
using namespace tavtest;

namespace {

void Check(bool ok) {
    if (!ok) std::abort();
}

bool Within(TextSpan span, int32_t n) { return span.empty() || (span.start >= 0 && span.start + span.length <= n); }

bool Blank(uint8_t c) { return InBlankSet(SpaceTabBlanks, 0, 8, c); }

// CTRIM's span walked as plainly as it can be.
TextSpan PlainCtrim(const uint8_t* t, int32_t n, int32_t f) {
    int32_t start = 0;
    if (!(f & 256)) {
        const int first = f == 8 ? 2 : 0;
        while (start < n && (InBlankSet(SpaceTabBlanks, first, 8, t[start]) || ((f & 16) && t[start] == '0'))) ++start;
        if (start == n) return {};
    }
    int32_t end = n - 1;
    if (!(f & 512)) {
        while (end >= 0 && Blank(t[end])) --end;
        if (end < 0) return {};
        if (f & 4) {
            for (int32_t k = start; k < end; ++k) {
                if (t[k] != '\r') continue;
                int32_t j = k - 1;
                while (j >= start && Blank(t[j])) --j;
                if (j >= start) end = j;
                break;
            }
        }
    }
    return SpanFromTo(start, end);
}

bool TrimmedOfLineBlanks(const uint8_t* t, TextSpan span) {
    if (span.empty()) return true;
    return !InBlankSet(SpaceLineBlanks, 0, 8, t[span.start]) &&
           !InBlankSet(SpaceLineBlanks, 0, 8, t[span.start + span.length - 1]);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 6) return 0;
    int32_t flags;
    std::memcpy(&flags, data, 4);
    const size_t split = data[4] | data[5] << 8;
    data += 6;
    size -= 6;
    const size_t cut = size == 0 ? 0 : split % (size + 1);
    // Exact-sized copies, so that ASan sees a read one past either end.
    std::vector<uint8_t> first(data, data + cut);
    std::vector<uint8_t> second(data + cut, data + size);
    const uint8_t* s = first.data();
    const int32_t m = static_cast<int32_t>(first.size());
    const uint8_t* t = second.data();
    const int32_t n = static_cast<int32_t>(second.size());

    const TextSpan trimmed = CtrimSpan(t, n, flags);
    Check(Within(trimmed, n));
    Check(trimmed == PlainCtrim(t, n, flags));

    const uint32_t joined = JoinedSize(t, n);
    Check(joined <= 2u * static_cast<uint32_t>(n));
    std::vector<uint8_t> line(static_cast<size_t>(joined));
    JoinLineBreaks(t, n, line.data(), joined);
    Check(line.empty() || std::memchr(line.data(), '\n', line.size()) == nullptr);

    Check(CountTokens(t, n, flags) >= 0 && CountTokens(t, n, flags) <= n);

    const bool backwards = (flags & DelimBackwards) != 0;
    const int32_t p = DelimiterSearchStart(t, n, static_cast<int8_t>(flags >> 8), backwards);
    Check(p >= -1 && p < n);
    if (p >= 0) {
        const int32_t at = DelimiterPosition(t, n, p, backwards, ByteClass::OfBytes(s, m));
        Check(at >= 0 && at <= n);
        if (at > 0) Check(std::memchr(s, t[at - 1], static_cast<size_t>(m)) != nullptr);
        Check(DelimiterPosition(t, n, p, backwards, DefaultDelimiterClass(flags)) <= n);
    }

    const int32_t word = WordPosition(t, n, flags);
    if (!(flags & WordCode)) Check(word >= 0 && word <= n);

    for (auto spanOf : {BeforeSpan, AfterSpan}) {
        const TextSpan cutSpan = spanOf(s, m, t, n, flags);
        Check(Within(cutSpan, n));
        Check(TrimmedOfLineBlanks(t, cutSpan));
    }

    Check(DigitPosition(t, n, flags) >= 0 && DigitPosition(t, n, flags) <= n);
    const int32_t nonDigit = NonDigitResult(t, n, flags);
    if (!(flags & NonDigitCode)) Check(nonDigit >= 0 && nonDigit <= n);
    const int32_t nonAlnum = NonAlnumPosition(t, n, flags);
    Check(nonAlnum >= -1 && nonAlnum <= n);
    return 0;
}
