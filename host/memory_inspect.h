// What the system knows of a block that the host cannot learn through requests: its
// lock count and size. The handle check asks both; the reading of a record's text asks the
// size, so that it never reads past a block's end. The handle check alone releases the
// locks a command left on a block, before it frees the block: the system must not free a
// locked block.
#pragma once

#include <cstdint>

namespace tavhost {

uint32_t SystemLockCount(uint32_t systemHandle);
uint32_t SystemBlockSize(uint32_t systemHandle);
void ReleaseSystemLocks(uint32_t systemHandle);

}  // namespace tavhost
