// Native movable global memory. Every resize moves the data, so that the sanitizers catch a
// caller who keeps an address across one. The misuses of a lock are reported where they
// happen (memory.h).
#include "platform/native/memory.h"

#include "platform/native/errors.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

constexpr uint32_t BlockMagic = 0x42764174;  // "tAvB"

// An HGLOBAL is the address of this header. The data is a separate allocation, so a resize can
// replace it while the caller's handle stays the same.
struct Block {
    uint32_t magic;
    UINT lockCount;
    SIZE_T size;
    unsigned char* data;
};

// The most bytes a single request may ask for, not a total over all blocks; 0 means no limit. With
// 100 set, a request for 100 passes and one for 101 is refused.
SIZE_T allocationLimit = 0;
// Null unless a program counts: the test is one load and a branch per call, little beside
// a lock count's update or a malloc.
NativeMemoryCalls* counted = nullptr;

void Count(uint32_t NativeMemoryCalls::*call) {
    if (counted != nullptr) ++(counted->*call);
}

void AbortOnMisuse(NativeMemoryMisuse misuse, HGLOBAL mem, UINT lockCount) {
    std::fprintf(stderr, "global memory misused: %s (block %p, lock count %u)\n", NativeMemoryMisuseName(misuse), mem,
                 lockCount);
    std::abort();
}

// Never null, because NativeOnMemoryMisuse puts AbortOnMisuse back when given null; Misused relies
// on this and calls it unchecked.
NativeMemoryMisuseHandler misuseHandler = AbortOnMisuse;

void Misused(NativeMemoryMisuse misuse, HGLOBAL mem, UINT lockCount) { misuseHandler(misuse, mem, lockCount); }

// Gives null for a null handle or a header without the magic, and each caller turns that into its
// own failure value.
Block* BlockOf(HGLOBAL mem) {
    auto* b = static_cast<Block*>(mem);
    return b != nullptr && b->magic == BlockMagic ? b : nullptr;
}

bool OverLimit(SIZE_T bytes) { return allocationLimit != 0 && bytes > allocationLimit; }

HGLOBAL Refused(DWORD code) {
    SetLastError(code);
    return nullptr;
}

}  // namespace

void NativeSetAllocationLimit(SIZE_T bytes) { allocationLimit = bytes; }

void NativeCountMemoryCalls(NativeMemoryCalls* into) { counted = into; }

const char* NativeMemoryMisuseName(NativeMemoryMisuse misuse) {
    switch (misuse) {
    case NativeMemoryMisuse::ResizedWhileLocked: return "a block resized while locked";
    case NativeMemoryMisuse::FreedWhileLocked: return "a block freed while locked";
    case NativeMemoryMisuse::UnlockedWhenNotLocked: return "a block unlocked when not locked";
    }
    return "?";
}

// Returns the handler it replaces, so that a caller can put it back afterwards.
NativeMemoryMisuseHandler NativeOnMemoryMisuse(NativeMemoryMisuseHandler handler) {
    NativeMemoryMisuseHandler before = misuseHandler;
    misuseHandler = handler != nullptr ? handler : AbortOnMisuse;
    return before;
}

HGLOBAL GlobalAlloc(UINT flags, SIZE_T bytes) {
    Count(&NativeMemoryCalls::alloc);
    if (OverLimit(bytes)) return Refused(ERROR_NOT_ENOUGH_MEMORY);
    auto* b = static_cast<Block*>(std::malloc(sizeof(Block)));
    if (b == nullptr) return Refused(ERROR_NOT_ENOUGH_MEMORY);
    // malloc(0) may return null, which would look like exhausted memory, so an empty block still
    // gets one byte. Its recorded size stays 0.
    b->data = static_cast<unsigned char*>(std::malloc(bytes == 0 ? 1 : bytes));
    if (b->data == nullptr) {
        std::free(b);
        return Refused(ERROR_NOT_ENOUGH_MEMORY);
    }
    if (flags & GMEM_ZEROINIT) std::memset(b->data, 0, bytes);
    b->magic = BlockMagic;
    b->lockCount = 0;
    b->size = bytes;
    return b;
}

LPVOID GlobalLock(HGLOBAL mem) {
    Count(&NativeMemoryCalls::lock);
    Block* b = BlockOf(mem);
    if (b == nullptr) return nullptr;
    // The count stops at GMEM_LOCKCOUNT; further locks still return the address but are not
    // counted.
    if (b->lockCount < GMEM_LOCKCOUNT) ++b->lockCount;
    return b->data;
}

BOOL GlobalUnlock(HGLOBAL mem) {
    Count(&NativeMemoryCalls::unlock);
    Block* b = BlockOf(mem);
    if (b == nullptr) return FALSE;
    if (b->lockCount == 0) {
        // An installed handler may return. The call then fails with the count still at 0, as
        // decrementing it would wrap the unsigned value.
        Misused(NativeMemoryMisuse::UnlockedWhenNotLocked, mem, 0);
        SetLastError(ERROR_NOT_LOCKED);
        return FALSE;
    }
    --b->lockCount;
    // FALSE here means the last lock is gone, not a failure: after two locks, the first unlock
    // returns TRUE and the second FALSE. This path leaves the last error untouched.
    return b->lockCount != 0;
}

HGLOBAL GlobalReAlloc(HGLOBAL mem, SIZE_T bytes, UINT flags) {
    Count(&NativeMemoryCalls::realloc);
    Block* b = BlockOf(mem);
    if (b == nullptr) return Refused(ERROR_INVALID_HANDLE);
    if (b->lockCount != 0) {
        Misused(NativeMemoryMisuse::ResizedWhileLocked, mem, b->lockCount);
        // Every resize here moves the data, which Windows does to a locked block only when asked.
        if (!(flags & GMEM_MOVEABLE)) return Refused(ERROR_NOT_ENOUGH_MEMORY);
    }
    if (OverLimit(bytes)) return Refused(ERROR_NOT_ENOUGH_MEMORY);
    // The old data is freed only after the new allocation has succeeded and been filled, so a
    // refused resize leaves the block as it was.
    auto* data = static_cast<unsigned char*>(std::malloc(bytes == 0 ? 1 : bytes));
    if (data == nullptr) return Refused(ERROR_NOT_ENOUGH_MEMORY);
    // Growing from 10 to 16 bytes copies 10 and, with GMEM_ZEROINIT, clears the last 6; shrinking
    // from 16 to 10 copies 10 and clears nothing.
    SIZE_T kept = bytes < b->size ? bytes : b->size;
    std::memcpy(data, b->data, kept);
    if ((flags & GMEM_ZEROINIT) && bytes > kept) std::memset(data + kept, 0, bytes - kept);
    std::free(b->data);
    b->data = data;
    b->size = bytes;
    return mem;
}

HGLOBAL GlobalFree(HGLOBAL mem) {
    Count(&NativeMemoryCalls::free);
    Block* b = BlockOf(mem);
    if (b == nullptr) return mem;
    // If the handler returns, the block is freed all the same, whatever its lock count.
    if (b->lockCount != 0) Misused(NativeMemoryMisuse::FreedWhileLocked, mem, b->lockCount);
    b->magic = 0;
    std::free(b->data);
    std::free(b);
    return nullptr;
}

SIZE_T GlobalSize(HGLOBAL mem) {
    Count(&NativeMemoryCalls::size);
    Block* b = BlockOf(mem);
    // The size as requested, so an empty block gives 0 just as an invalid handle does.
    return b == nullptr ? 0 : b->size;
}

// The native heap does not compact; it reports generous room.
SIZE_T GlobalCompact(DWORD) {
    Count(&NativeMemoryCalls::compact);
    return 0x7FFFFFFF;
}

UINT GlobalFlags(HGLOBAL mem) {
    Count(&NativeMemoryCalls::flags);
    Block* b = BlockOf(mem);
    return b == nullptr ? GMEM_INVALID_HANDLE : b->lockCount;
}
