// Sets of bytes, built at compile time from their members, and ASCII case: the blanks and
// separators that several text commands share (a set one command alone scans for is defined
// in its source). Every member is below 128, so bytes 128 to 255 are in no set here and keep
// their case.
#pragma once

#include <array>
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
// What a number may hold besides its digits.
inline constexpr ByteSet Signs{'.', '-', '+'};

// ASCII-only case folding; bytes 128 to 255 are left as they are.
constexpr uint8_t UpperAscii(uint8_t b) { return b >= 'a' && b <= 'z' ? static_cast<uint8_t>(b - 32) : b; }
constexpr uint8_t LowerAscii(uint8_t b) { return b >= 'A' && b <= 'Z' ? static_cast<uint8_t>(b + 32) : b; }
constexpr bool SameIgnoringCase(uint8_t a, uint8_t b) { return LowerAscii(a) == LowerAscii(b); }

constexpr bool IsDigit(uint8_t b) { return b >= '0' && b <= '9'; }
constexpr bool IsLetter(uint8_t b) { return (b >= 'A' && b <= 'Z') || (b >= 'a' && b <= 'z'); }
// The characters of a name: letters, digits and the underscore.
constexpr bool IsIdentifier(uint8_t b) { return IsLetter(b) || IsDigit(b) || b == '_'; }

}  // namespace tav
