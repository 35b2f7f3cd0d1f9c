/*
 * Answers the block questions through the Windows global memory calls, widening each 32-bit handle
 * word to an HGLOBAL first.
 */
#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>

#include "memory_inspect.h"

namespace tavhost {

namespace {
HGLOBAL SystemBlock(uint32_t handle) { return reinterpret_cast<HGLOBAL>(static_cast<uintptr_t>(handle)); }
}  // namespace

uint32_t SystemLockCount(uint32_t systemHandle) { return GlobalFlags(SystemBlock(systemHandle)) & GMEM_LOCKCOUNT; }
uint32_t SystemBlockSize(uint32_t systemHandle) { return static_cast<uint32_t>(GlobalSize(SystemBlock(systemHandle))); }
// The count is read once, before the loop, and each pass takes off one lock.
void ReleaseSystemLocks(uint32_t systemHandle) {
    for (uint32_t n = SystemLockCount(systemHandle); n > 0; --n) GlobalUnlock(SystemBlock(systemHandle));
}

}  // namespace tavhost
