// The sets of bytes the text commands scan for, and ASCII case. Each set is spelled by its
// members and built at compile time; only ATDELIM's set given as an argument is built per
// call. A text byte is compared as a signed 8-bit value and every member of every set is
// below 128, so bytes 128 to 255 belong to no set and keep their case.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <initializer_list>

namespace tav {

class ByteSet {
public:
    constexpr ByteSet() = default;
    constexpr ByteSet(std::initializer_list<uint8_t> members) {
        for (uint8_t b : members) member_[b] = true;
    }

    constexpr bool operator()(uint8_t byte) const { return member_[byte]; }

    constexpr ByteSet operator|(const ByteSet& other) const {
        ByteSet set = *this;
        for (int b = 0; b < 256; ++b) set.member_[b] = member_[b] || other.member_[b];
        return set;
    }
    constexpr ByteSet without(const ByteSet& other) const {
        ByteSet set = *this;
        for (int b = 0; b < 256; ++b) set.member_[b] = member_[b] && !other.member_[b];
        return set;
    }
    constexpr bool operator==(const ByteSet& other) const { return member_ == other.member_; }

private:
    std::array<bool, 256> member_{};
};

constexpr uint8_t Nul = 0;
constexpr uint8_t CtrlZ = 26;

// The blanks that every text command trims, skips or counts as a gap: space, TAB, CR, LF,
// VT, FF, Ctrl-Z and NUL. So a NUL inside a text is a blank wherever blanks are passed over.
inline constexpr ByteSet Blanks{' ', '\t', '\r', '\n', '\v', '\f', CtrlZ, Nul};
// The blanks that are no space or TAB: the line breaks, VT, FF, Ctrl-Z and NUL.
inline constexpr ByteSet LineBlanks = Blanks.without({' ', '\t'});
// The blanks and the digit zero, which CTRIM's and ATWORD's options pass over alike.
inline constexpr ByteSet BlanksAndZero = Blanks | ByteSet{'0'};
// What separates the items of a list.
inline constexpr ByteSet ListSeparators{',', ';'};
// What may stand in a number besides its digits.
inline constexpr ByteSet Signs{'.', '-', '+'};

// ASCII-only case folding; bytes 128 to 255 are left as they are.
constexpr uint8_t UpperAscii(uint8_t b) { return b >= 'a' && b <= 'z' ? static_cast<uint8_t>(b - 32) : b; }
constexpr uint8_t LowerAscii(uint8_t b) { return b >= 'A' && b <= 'Z' ? static_cast<uint8_t>(b + 32) : b; }
constexpr bool SameIgnoringCase(uint8_t a, uint8_t b) { return LowerAscii(a) == LowerAscii(b); }

constexpr bool IsDigit(uint8_t b) { return b >= '0' && b <= '9'; }
constexpr bool IsLetter(uint8_t b) { return (b >= 'A' && b <= 'Z') || (b >= 'a' && b <= 'z'); }
// The characters of a name: letters, digits and the underscore.
constexpr bool IsIdentifier(uint8_t b) { return IsLetter(b) || IsDigit(b) || b == '_'; }

// --- the blank tables -----------------------------------------------------------------
// The commands' tables of blanks, entries by index: a command scans one of them from an
// entry `first` up to entry count-1. The sets above are checked against them here, and the
// fuzz targets' reference scans walk them.

inline constexpr uint16_t SpaceTabBlanks[] = {' ', '\t', '\r', '\n', '\v', '\f', CtrlZ, Nul};
inline constexpr uint16_t SpaceLineBlanks[] = {' ', '\r', '\n', '\t', '\v', '\f', CtrlZ, Nul};
inline constexpr uint16_t ZeroBlanks[] = {'0', ' ', '\r', '\n', '\t', '\v', '\f', CtrlZ, Nul};
inline constexpr uint8_t DelimiterChars[] = {',', ';', '\r', '\n', '\v', '\f', CtrlZ, Nul, ' ', '\t'};
inline constexpr uint32_t SignChars[] = {'.', '-', '+'};
// ATCW's copy of the line blanks goes on with the characters that may also bound a word;
// its last NUL was never scanned.
inline constexpr uint16_t WordBoundaryChars[] = {' ', '\r', '\n', '\t', '\v', '\f', CtrlZ, Nul,
                                                 ',', ';', '|', ':', '/', Nul};

// True when `byte`, taken as a signed 8-bit value, equals one of entries first .. count-1.
template <typename Entry, size_t N>
constexpr bool InBlankSet(const Entry (&table)[N], int first, int count, uint8_t byte) {
    const int value = static_cast<int8_t>(byte);
    for (int i = first; i < count && i < static_cast<int>(N); ++i)
        if (static_cast<int>(table[i]) == value) return true;
    return false;
}

template <typename Entry, size_t N>
constexpr ByteSet TableRange(const Entry (&table)[N], int first, int count) {
    ByteSet set;
    for (int b = 0; b < 256; ++b)
        if (InBlankSet(table, first, count, static_cast<uint8_t>(b))) set = set | ByteSet{static_cast<uint8_t>(b)};
    return set;
}

static_assert(Blanks == TableRange(SpaceTabBlanks, 0, 8) && Blanks == TableRange(SpaceLineBlanks, 0, 8) &&
              Blanks == TableRange(ZeroBlanks, 1, 9) && Blanks == TableRange(DelimiterChars, 2, 10));
static_assert(LineBlanks == TableRange(SpaceTabBlanks, 2, 8));
static_assert((ListSeparators | LineBlanks) == TableRange(DelimiterChars, 0, 8));
static_assert((ListSeparators | Blanks) == TableRange(DelimiterChars, 0, 10));
static_assert(BlanksAndZero == TableRange(ZeroBlanks, 0, 9));
static_assert(Signs == TableRange(SignChars, 0, 3));
static_assert((Blanks | ListSeparators) == TableRange(WordBoundaryChars, 0, 10));
static_assert((Blanks | ListSeparators | ByteSet{'|', ':', '/'}) == TableRange(WordBoundaryChars, 0, 13));
static_assert((Blanks.without({' '}) | ListSeparators) == TableRange(WordBoundaryChars, 1, 10));

}  // namespace tav
