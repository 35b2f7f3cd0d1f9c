#pragma once

#include <cstdint>

namespace tav {

// |value| mod 10000, exact for every 64-bit value.
inline uint32_t MagnitudeMod10000(int64_t value) {
    // The magnitude as unsigned, so that the smallest value has one too.
    uint64_t magnitude = value < 0 ? 0 - static_cast<uint64_t>(value) : static_cast<uint64_t>(value);
    uint32_t r = 0;
    for (int shift = 48; shift >= 0; shift -= 16) r = (r * 65536u + ((magnitude >> shift) & 0xFFFFu)) % 10000u;
    return r;
}

}  // namespace tav
