// The native build's movable memory lives in tav_platform, linked into the host as into
// the library: its control records are the same whichever copy of the code reads them.
#include <cstddef>

#include "memory_inspect.h"

unsigned int GlobalFlags(void* mem);
size_t GlobalSize(void* mem);
int GlobalUnlock(void* mem);

namespace tavhost {

namespace {
constexpr unsigned LockCountMask = 0x00FF;
void* SystemBlock(uint32_t handle) { return reinterpret_cast<void*>(static_cast<uintptr_t>(handle)); }
}  // namespace

uint32_t SystemLockCount(uint32_t systemHandle) { return GlobalFlags(SystemBlock(systemHandle)) & LockCountMask; }
uint32_t SystemBlockSize(uint32_t systemHandle) { return static_cast<uint32_t>(GlobalSize(SystemBlock(systemHandle))); }
void ReleaseSystemLocks(uint32_t systemHandle) {
    for (uint32_t n = SystemLockCount(systemHandle); n > 0; --n) GlobalUnlock(SystemBlock(systemHandle));
}

}  // namespace tavhost
