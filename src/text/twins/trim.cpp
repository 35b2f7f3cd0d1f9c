// The plain twin of CTRIM (text/trim.cpp): byte loops the fast scan is tested and fuzzed
// against. Built into tavrin_twins, which only the tests and the fuzz targets link.
#include "text/trim.h"

#include <cstring>

#include "text/engine/byte_sets.h"

namespace tav::plain {

TextSpan CtrimSpan(const uint8_t* t, int32_t n, int32_t flags) {
    if (n <= 0) return {};
    int32_t start = 0;
    if ((flags & CtrimNoLeading) == 0) {
        // The leading trim of flags 8 exactly (so without zeros) leaves spaces and TABs.
        const ByteSet& skip = flags == CtrimKeepLeadingSpaceTab ? LineBlanks
                              : (flags & CtrimSkipZeros)        ? BlanksAndZero
                                                                : Blanks;
        while (start < n && skip(t[start])) ++start;
        if (start == n) return {};
    }

    int32_t end = n - 1;
    if ((flags & CtrimNoTrailing) == 0) {
        // Nothing below `start` can end the text: those bytes were skipped as blanks, and
        // where zeros were skipped too, the byte at `start` is no blank and stops the scan.
        while (end >= start && Blanks(t[end])) --end;
        if (end < start) return {};

        if (flags & CtrimFirstLine) {
            const void* cr = std::memchr(t + start, '\r', static_cast<size_t>(end - start));
            if (cr != nullptr) {
                int32_t j = static_cast<int32_t>(static_cast<const uint8_t*>(cr) - t) - 1;
                while (j >= start && Blanks(t[j])) --j;
                // Only the first CR counts: blanks alone before it leave the end where it is.
                if (j >= start) end = j;
            }
        }
    }
    return SpanFromTo(start, end);
}

}  // namespace tav::plain
