// The text commands' blank tables, entry by entry, as the commands' rules are written: a
// command's set is a range of entries of one table, and a byte is compared as a signed 8-bit
// value. No command scans them: the library builds its sets from their members
// (text/engine/byte_sets.h), byte_sets_test.cpp holds those sets to these ranges at compile
// time, and fuzz/text_scan_fuzz walks the tables for a CTRIM of its own.
#pragma once

#include <cstddef>
#include <cstdint>

#include "text/engine/byte_sets.h"

namespace tavtest {

using tav::ByteSet;
using tav::CtrlZ;
using tav::Nul;

inline constexpr uint16_t SpaceTabBlanks[] = {' ', '\t', '\r', '\n', '\v', '\f', CtrlZ, Nul};
inline constexpr uint16_t SpaceLineBlanks[] = {' ', '\r', '\n', '\t', '\v', '\f', CtrlZ, Nul};
inline constexpr uint16_t ZeroBlanks[] = {'0', ' ', '\r', '\n', '\t', '\v', '\f', CtrlZ, Nul};
inline constexpr uint8_t DelimiterChars[] = {',', ';', '\r', '\n', '\v', '\f', CtrlZ, Nul, ' ', '\t'};
inline constexpr uint32_t SignChars[] = {'.', '-', '+'};
// ATCW's copy of SpaceLineBlanks goes on with the bytes that may also bound a word. No range
// reaches its last entry.
inline constexpr uint16_t WordBoundaryChars[] = {' ', '\r', '\n', '\t', '\v', '\f', CtrlZ,
                                                 Nul, ',',  ';',  '|',  ':',  '/',  Nul};

// True when `byte`, taken as a signed 8-bit value, equals one of entries first .. count-1.
template <typename Entry, size_t N>
constexpr bool InBlankSet(const Entry (&table)[N], int first, int count, uint8_t byte) {
    const int value = static_cast<int8_t>(byte);
    for (int i = first; i < count && i < static_cast<int>(N); ++i)
        if (static_cast<int>(table[i]) == value) return true;
    return false;
}

// The bytes of entries first .. count-1, as a set.
template <typename Entry, size_t N>
constexpr ByteSet TableRange(const Entry (&table)[N], int first, int count) {
    ByteSet set;
    for (int b = 0; b < 256; ++b)
        if (InBlankSet(table, first, count, static_cast<uint8_t>(b))) set = set | ByteSet{static_cast<uint8_t>(b)};
    return set;
}

}  // namespace tavtest
