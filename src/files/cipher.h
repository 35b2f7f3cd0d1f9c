// The text cipher behind ENCRYPT and DECRYPT: a key stream XORed into the text, which is
// its own inverse. It hides text from a casual look; it is no protection against anyone
// who sets out to read it.
#pragma once

#include <cstdint>

namespace tav {

// The key schedule. The same values in every build and in both directions: changing one
// makes every text ever scrambled unreadable.
namespace cipher {
constexpr int32_t SeedStart = 4099;        // the key sum starts here
constexpr int32_t SeedFloor = 0x01000000;  // the sum is grown until it reaches this
constexpr int32_t SeedGrowth = 13;         // by this factor
constexpr int32_t SeedDivisor = 113;       // the grown sum divided by this,
constexpr int32_t SeedAdjust = 7919;       // less this, gives the first stream value
constexpr int32_t KeyModulus = 256;        // every stream value is reduced by this,
constexpr int32_t KeyShift = 17;           // then moved up by this
constexpr int32_t StepOffset = 91;         // taken off at every step of the stream

constexpr int MaxKeyBytes = 32;
constexpr int MinKeyBytes = 3;

// The smallest and largest sums a key can give: 32 bytes of 128 (counted as -128), and of 127.
constexpr int32_t LowestKeySum = SeedStart + MaxKeyBytes * (MaxKeyBytes - 1) / 2 - 128 * MaxKeyBytes;
constexpr int32_t HighestKeySum = SeedStart + MaxKeyBytes * (MaxKeyBytes - 1) / 2 + 127 * MaxKeyBytes;

// Growing a sum of 0 or less would never end: the start keeps every sum positive.
static_assert(LowestKeySum > 0);
static_assert(SeedFloor > HighestKeySum);
static_assert(SeedGrowth > 1 && SeedFloor <= INT32_MAX / SeedGrowth);
static_assert(SeedDivisor > 0);
static_assert(KeyModulus > 0 && KeyModulus <= 256);
}  // namespace cipher

// Transforms n bytes in place with a NUL-terminated key (at most its first 32 bytes
// count). Keys of fewer than 3 bytes leave the text as it is. No byte becomes NUL: one
// that would stays unchanged, so that applying it twice gives back any text without NUL.
void ApplyCipher(const char* key, uint8_t* text, uint32_t n);

}  // namespace tav
