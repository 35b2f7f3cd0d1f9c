#pragma once

#include <cstdint>

namespace tav {

// |value| mod 10000, exact for every 64-bit value.
uint32_t MagnitudeMod10000(int64_t value);

}  // namespace tav
