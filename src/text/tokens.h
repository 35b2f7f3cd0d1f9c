// Tokens, delimiters and the first word of a text, scanned where the text lies.
#pragma once

#include <cstdint>

namespace tav {

enum TokenFlag : int32_t { TokenSpaceEnds = 1 };

enum DelimFlag : int32_t {
    DelimBackwards = 1,
    DelimAllDefaults = 2,  // comma, semicolon, the line breaks, NUL, space and TAB
    DelimBlankDefaults = 4,  // the same without comma and semicolon
};

enum WordFlag : int32_t {
    WordBackwards = 1,
    WordSkipSeparator = 2,
    WordCode = 4,
    WordZeroIsBlank = 8,
};

int32_t CountTokens(const uint8_t* t, int32_t n, int32_t flags);

// A set of delimiter bytes, either one of the defaults or the bytes of a text.
class DelimiterSet {
public:
    static DelimiterSet Defaults(int32_t flags);
    static DelimiterSet OfBytes(const uint8_t* bytes, int32_t n);
    bool operator()(uint8_t byte) const { return member_[byte]; }

private:
    bool member_[256] = {};
};

// Where ATDELIM's search starts: the index of the first non-blank byte at or after the
// start index s (counted from the end when backwards), or -1 when there is none.
int32_t DelimiterSearchStart(const uint8_t* t, int32_t n, int32_t s, bool backwards);
// The position (from 1) of the first delimiter met from index p on, 0 when none.
int32_t DelimiterPosition(const uint8_t* t, int32_t n, int32_t p, bool backwards, const DelimiterSet& delimiters);

// ATWORD's answer for a text of n >= 0 bytes.
int32_t WordPosition(const uint8_t* t, int32_t n, int32_t flags);

}  // namespace tav
