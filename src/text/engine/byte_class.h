// A set of bytes in the forms the kernels test it in (ByteClass), and a byte of a search text
// as the searches' candidate filter compares it (FoldedByte).
#pragma once

#include <array>
#include <cstdint>

#include "text/engine/byte_sets.h"

namespace tav {

// A set of bytes in every form a kernel may test it in; each instruction set's ClassTests
// chooses one. A table, for the byte loops; up to eight ranges [lo, lo + width] of the set or
// of its complement; for a byte shuffle, nibble tables, and the members by low nibble where
// no two share one. Made at compile time for the fixed sets, at run time for a set an
// argument gives.
struct ByteClass {
    static constexpr int MaxRanges = 8;
    using Row = std::array<uint8_t, 16>;

    std::array<bool, 256> member{};
    // The set is the union of the ranges, or with `inverted` their complement; rangeCount 0
    // with `tableOnly` means too many ranges either way (the table is used). No range is 256
    // bytes wide: a set of every byte is the complement of none.
    uint8_t rangeCount = 0;
    bool inverted = false;
    bool tableOnly = false;
    std::array<uint8_t, MaxRanges> lo{};
    std::array<uint8_t, MaxRanges> width{};
    // The ranges as a vector compares them, each byte repeated 16 times: x is in range k when
    // x - biasRows[k] (lo + 128) is below limitRows[k] (width - 127) as signed bytes, which
    // takes one subtraction and one signed comparison.
    std::array<Row, MaxRanges> biasRows{};
    std::array<Row, MaxRanges> limitRows{};
    // Nibble tables: bit h & 7 of lowRows[b & 15] (b < 128) or highRows[b & 15] (b >= 128)
    // says whether b, with h = b >> 4, is a member.
    Row lowRows{};
    Row highRows{};
    bool hasHigh = false;
    // When every member is below 128 and no two share a low nibble: soleRows[k] is the member
    // whose low nibble is k, or a byte with another low nibble, which no byte matches there.
    Row soleRows{};
    bool soleByNibble = false;

    constexpr bool operator()(uint8_t b) const { return member[b]; }

    template <typename Member>
    static constexpr ByteClass Of(const Member& isMember) {
        ByteClass c;
        for (int b = 0; b < 256; ++b) c.member[b] = isMember(static_cast<uint8_t>(b));
        c.prepare();
        return c;
    }
    // The bytes of a text, as ATDELIM takes its own delimiters.
    static ByteClass OfBytes(const uint8_t* bytes, int32_t n);

private:
    constexpr int rangesOf(bool value, std::array<uint8_t, MaxRanges>* lows,
                           std::array<uint8_t, MaxRanges>* widths) const {
        int count = 0;
        for (int b = 0; b < 256;) {
            if (member[b] != value) {
                ++b;
                continue;
            }
            int end = b;
            while (end + 1 < 256 && member[end + 1] == value) ++end;
            if (count < MaxRanges && lows != nullptr) {
                (*lows)[count] = static_cast<uint8_t>(b);
                (*widths)[count] = static_cast<uint8_t>(end - b);
            }
            ++count;
            b = end + 1;
        }
        return count;
    }

    constexpr void repeatRanges() {
        for (int k = 0; k < rangeCount; ++k)
            for (int q = 0; q < 16; ++q) {
                biasRows[k][q] = static_cast<uint8_t>(lo[k] + 128);
                limitRows[k][q] = static_cast<uint8_t>(width[k] + 129);
            }
    }

    constexpr void addToTables(uint8_t b) {
        const int h = b >> 4;
        if (h < 8) {
            lowRows[b & 15] = static_cast<uint8_t>(lowRows[b & 15] | (1 << h));
        } else {
            highRows[b & 15] = static_cast<uint8_t>(highRows[b & 15] | (1 << (h & 7)));
            hasHigh = true;
        }
    }

    constexpr void prepareSoleRows() {
        std::array<int, 16> members{};
        soleByNibble = true;
        for (int k = 0; k < 16; ++k) soleRows[k] = static_cast<uint8_t>((k + 1) & 15);
        for (int b = 0; b < 256; ++b) {
            if (!member[b]) continue;
            if (b >= 128 || ++members[b & 15] > 1) soleByNibble = false;
            soleRows[b & 15] = static_cast<uint8_t>(b);
        }
    }

    constexpr void prepare() {
        const int in = rangesOf(true, nullptr, nullptr);
        const int out = rangesOf(false, nullptr, nullptr);
        if (in <= MaxRanges && in <= out) {
            rangeCount = static_cast<uint8_t>(rangesOf(true, &lo, &width));
        } else if (out <= MaxRanges) {
            rangeCount = static_cast<uint8_t>(rangesOf(false, &lo, &width));
            inverted = true;
        } else {
            tableOnly = true;
        }
        repeatRanges();
        for (int b = 0; b < 256; ++b)
            if (member[b]) addToTables(static_cast<uint8_t>(b));
        prepareSoleRows();
    }
};

constexpr ByteClass ClassOf(const ByteSet& set) {
    return ByteClass::Of([&set](uint8_t b) { return set(b); });
}

// The classes of the sets of byte_sets.h that more than one command scans for. They stand
// here, not beside their sets, because a class is the kernels' form of a set.
inline constexpr ByteClass BlankClass = ClassOf(Blanks);
inline constexpr ByteClass LineBlankClass = ClassOf(LineBlanks);
inline constexpr ByteClass BlankOrZeroClass = ClassOf(BlanksAndZero);
inline constexpr ByteClass SeparatorClass = ClassOf(ListSeparators);

// A byte of a search text as the candidate filter compares it: t[i] | mask == value. For a
// letter the mask is 0x20 and both cases pass; any other byte must be equal.
struct FoldedByte {
    uint8_t mask = 0;
    uint8_t value = 0;

    static constexpr FoldedByte Of(uint8_t b) {
        return IsLetter(b) ? FoldedByte{0x20, static_cast<uint8_t>(b | 0x20)} : FoldedByte{0, b};
    }
    constexpr bool operator()(uint8_t b) const { return static_cast<uint8_t>(b | mask) == value; }
};

}  // namespace tav
