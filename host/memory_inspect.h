// What the system knows of a block that the host cannot learn through requests: its
// lock count and size. Only the handle check asks; blocks are never touched this way.
#pragma once

#include <cstdint>

namespace tavhost {

uint32_t SystemLockCount(uint32_t systemHandle);
uint32_t SystemBlockSize(uint32_t systemHandle);

}  // namespace tavhost
