// Character classes: one code tested, or the first character of a text in or out of a class.
#pragma once

#include <cstdint>

#include "text/engine/byte_sets.h"

namespace tav {

enum DigitOption : int32_t {
    DigitBackwards = 1,
    DigitSigns = 2,  // forwards only, and not with DigitNonZero
    DigitNonZero = 4,
    DigitOnlyZerosAndSigns = 8,  // the scan may pass over nothing else
};

enum NonDigitOption : int32_t {
    NonDigitBackwards = 1,
    NonDigitSkipSigns = 2,  // forwards only
    NonDigitCode = 4,
};

enum NonAlnumOption : int32_t {
    NonAlnumUnderscoreStops = 1,
    NonAlnumPeriodStops = 2,
};

// False for the code of a letter, digit or underscore; true for every other value.
inline bool IsOddChar(int32_t code) { return code < 0 || code > 255 || !IsIdentifier(static_cast<uint8_t>(code)); }

// Positions count from 1 at the first byte; 0 means none.
int32_t DigitPosition(const uint8_t* t, int32_t n, int32_t options);
// With NonDigitCode, the byte's code read as a signed 8-bit value (128 to 255 give -128 to -1).
int32_t NonDigitResult(const uint8_t* t, int32_t n, int32_t options);
// -1 for a text of blanks only.
int32_t NonAlnumPosition(const uint8_t* t, int32_t n, int32_t options);

// The plain twins, which the fast scans are tested and fuzzed against (text/twins/,
// in the tests' build alone).
namespace plain {
int32_t DigitPosition(const uint8_t* t, int32_t n, int32_t options);
int32_t NonDigitResult(const uint8_t* t, int32_t n, int32_t options);
int32_t NonAlnumPosition(const uint8_t* t, int32_t n, int32_t options);
}  // namespace plain

}  // namespace tav
