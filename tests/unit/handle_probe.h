// What the tests ask of a block that no command asks: its size, its lock count, and
// whether a block of a given size could be had. Each reads the host's table as the library
// keeps it.
#pragma once

#include <cstdint>

#include "bridge/handles.h"
#include "platform/win32.h"

namespace tavtest {

inline HGLOBAL SystemBlockOf(tav::MemHandle h) {
    tav::HandleTable* t = tav::Host.handles;
    if (t == nullptr || h == 0 || h >= t->capacity) return nullptr;
    return reinterpret_cast<HGLOBAL>(static_cast<uintptr_t>(static_cast<uint32_t>(t->block(h))));
}

// The block's data bytes: its system size less the tag; 0 for no block.
inline uint32_t HandleSize(tav::MemHandle h) {
    HGLOBAL mem = SystemBlockOf(h);
    if (mem == nullptr) return 0;
    const SIZE_T size = GlobalSize(mem);
    return size < tav::BlockHeaderSize ? 0 : static_cast<uint32_t>(size - tav::BlockHeaderSize);
}

// The system's lock count of the block; 0 for no block.
inline uint32_t LockCount(tav::MemHandle h) {
    HGLOBAL mem = SystemBlockOf(h);
    return mem == nullptr ? 0 : GlobalFlags(mem) & GMEM_LOCKCOUNT;
}

// 0 when the hint is past the table, or its slot is taken and it is the last; otherwise 1
// when the system has more than `bytes` free once it has compacted its heap, else 0.
inline uint16_t MemoryAvailable(uint32_t bytes) {
    tav::HandleTable* t = tav::Host.handles;
    if (t == nullptr || t->hint >= t->capacity) return 0;
    if (t->block(t->hint) != 0 && t->hint + 1u >= t->capacity) return 0;
    return GlobalCompact(bytes) > bytes ? 1 : 0;
}

}  // namespace tavtest
