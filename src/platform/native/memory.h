// Movable global memory with lock counts and zero-filled growth. An HGLOBAL is the
// address of a small control record, so that any module of the process (the library
// and a host linked with its own copy of this shim) can work on any block.
//
// The stand-in is strict where Windows is, and where a careful test double should be
// though Windows lets the caller off. Three uses are misuses, reported through
// NativeOnMemoryMisuse before the call does what Windows does:
// - a resize while locked: Windows moves a locked block only under GMEM_MOVEABLE, and the
//   lock's address is then stale; without the flag a locked block that must grow fails.
//   Here every resize that succeeds moves the data.
// - a free while locked: Windows frees it, and the lock's address points at freed memory.
// - an unlock when not locked: Windows returns FALSE.
#pragma once

#include "platform/native/types.h"

using HGLOBAL = void*;

constexpr UINT GMEM_FIXED = 0x0000;
constexpr UINT GMEM_MOVEABLE = 0x0002;
constexpr UINT GMEM_ZEROINIT = 0x0040;
constexpr UINT GHND = GMEM_MOVEABLE | GMEM_ZEROINIT;
constexpr UINT GMEM_LOCKCOUNT = 0x00FF;
constexpr UINT GMEM_INVALID_HANDLE = 0x8000;

HGLOBAL GlobalAlloc(UINT flags, SIZE_T bytes);
LPVOID GlobalLock(HGLOBAL mem);
BOOL GlobalUnlock(HGLOBAL mem);
HGLOBAL GlobalReAlloc(HGLOBAL mem, SIZE_T bytes, UINT flags);
HGLOBAL GlobalFree(HGLOBAL mem);
SIZE_T GlobalSize(HGLOBAL mem);
SIZE_T GlobalCompact(DWORD minFree);
UINT GlobalFlags(HGLOBAL mem);

// Test hook: while set, every allocation or resize to more than this many bytes fails, as
// on a system out of memory. 0 turns it off.
void NativeSetAllocationLimit(SIZE_T bytes);

// Test hook: while `into` is set, each call of the functions above adds one to its count
// there, whoever makes it: the library and a host linked into one program share this copy
// of the shim. Null stops the counting. The counts are the caller's to read and to zero.
struct NativeMemoryCalls {
    uint32_t alloc = 0;
    uint32_t lock = 0;
    uint32_t unlock = 0;
    uint32_t realloc = 0;
    uint32_t free = 0;
    uint32_t size = 0;
    uint32_t compact = 0;
    uint32_t flags = 0;
};
void NativeCountMemoryCalls(NativeMemoryCalls* into);

enum class NativeMemoryMisuse : uint8_t { ResizedWhileLocked, FreedWhileLocked, UnlockedWhenNotLocked };
const char* NativeMemoryMisuseName(NativeMemoryMisuse misuse);

// Test hook: called at each misuse, with the block and its lock count at the call. The
// default (also set by null) writes the misuse to standard error and aborts, so that a
// program without a handler (tavhost, a fuzz target, a benchmark) fails at once. The unit
// tests fail the running test instead. Returns the handler set before.
using NativeMemoryMisuseHandler = void (*)(NativeMemoryMisuse misuse, HGLOBAL mem, UINT lockCount);
NativeMemoryMisuseHandler NativeOnMemoryMisuse(NativeMemoryMisuseHandler handler);
