#include "text/engine/byte_class.h"

namespace tav {

ByteClass ByteClass::OfBytes(const uint8_t* bytes, int32_t n) {
    ByteClass c;
    if (n > MaxRanges) {
        for (int32_t i = 0; i < n; ++i) c.member[bytes[i]] = true;
        c.prepare();
        return c;
    }
    // A few bytes, as ATDELIM is mostly given: each is a range of its own (a byte twice
    // does no harm), with no pass over all 256 values.
    c.rangeCount = static_cast<uint8_t>(n);
    c.soleByNibble = true;
    // No member yet: each low nibble's byte has another low nibble.
    constexpr ByteClass::Row noMembers = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 0};
    c.soleRows = noMembers;
    for (int32_t i = 0; i < n; ++i) {
        const uint8_t b = bytes[i];
        c.member[b] = true;
        c.lo[i] = b;
        c.width[i] = 0;
        c.biasRows[i].fill(static_cast<uint8_t>(b + 128));
        c.limitRows[i].fill(129);
        c.addToTables(b);
        // Another member with this low nibble stands there already: its low nibble is the index.
        const uint8_t there = c.soleRows[b & 15];
        if (b >= 128 || (there != b && (there & 15) == (b & 15))) c.soleByNibble = false;
        c.soleRows[b & 15] = b;
    }
    return c;
}

}  // namespace tav
