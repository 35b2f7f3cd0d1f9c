#include "bridge/handles.h"

#include <cstring>

#include "bridge/trace.h"
#include "platform/win32.h"

namespace tav {

HostLink Host;

namespace {

// A free entry holds 0, so a freed handle comes out null just like handle 0 or one beyond the
// table, and callers need a single test.
HGLOBAL SystemBlock(MemHandle h) {
    HandleTable* t = Host.handles;
    if (t == nullptr || h == 0 || h >= t->capacity) return nullptr;
    return reinterpret_cast<HGLOBAL>(static_cast<uintptr_t>(t->block(h)));
}

// Steps `hint` over occupied slots; true when it stops on a free one. The hint stays
// on the free slot, so the next search steps over it once it is filled.
template <typename Table, typename Occupied>
bool FindFreeSlot(Table* t, uint16_t capacity, Occupied occupied) {
    while (t->hint < capacity && occupied(t->hint)) ++t->hint;
    // In a full table the hint rests at the capacity, so further searches fail at once until
    // something is freed.
    return t->hint < capacity;
}

}  // namespace

MemHandle AllocLockedHandle(uint32_t bytes, uint8_t*& data, uint16_t tag) {
    data = nullptr;
    HandleTable* t = Host.handles;
    if (t == nullptr) return 0;
    if (!FindFreeSlot(t, t->capacity, [t](uint32_t i) { return t->block(i) != 0; })) return 0;
    // Without this test the sum with the header would wrap round and a tiny block would pass for a
    // huge one.
    if (bytes > 0xFFFFFFFFu - BlockHeaderSize) return 0;
    HGLOBAL mem = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, bytes + BlockHeaderSize);
    if (TAV_FAILED(mem == nullptr, "GlobalAlloc", trace::Number("bytes", bytes + BlockHeaderSize))) return 0;
    auto* p = static_cast<uint8_t*>(GlobalLock(mem));
    if (p == nullptr) {
        GlobalFree(mem);
        return 0;
    }
    // The table is written only once the block is allocated and locked, so a failure above leaves
    // the entry free.
    MemHandle h = t->hint;
    t->block(h) = static_cast<uint32_t>(reinterpret_cast<uintptr_t>(mem));
    std::memcpy(p, &tag, sizeof tag);
    data = p + BlockHeaderSize;
    return h;
}

MemHandle AllocHandle(uint32_t bytes, uint16_t tag) {
    uint8_t* data;
    const MemHandle h = AllocLockedHandle(bytes, data, tag);
    if (h != 0) UnlockHandle(h);
    return h;
}

void FreeHandle(MemHandle h) {
    HGLOBAL mem = SystemBlock(h);
    if (mem == nullptr) return;
    GlobalFree(mem);
    HandleTable* t = Host.handles;
    t->block(h) = 0;
    // With the hint at 9, freeing 4 moves it to 4; freeing 12 leaves it, as the search climbs
    // there anyway.
    if (h < t->hint) t->hint = static_cast<uint16_t>(h);
}

uint8_t* LockHandle(MemHandle h) {
    HGLOBAL mem = SystemBlock(h);
    if (mem == nullptr) return nullptr;
    auto* p = static_cast<uint8_t*>(GlobalLock(mem));
    return p == nullptr ? nullptr : p + BlockHeaderSize;
}

void UnlockHandle(MemHandle h) {
    if (HGLOBAL mem = SystemBlock(h)) GlobalUnlock(mem);
}

// The lock is gone when this returns, so a later resize may move the block and leave the address
// stale.
uint8_t* HandlePointer(MemHandle h) {
    HGLOBAL mem = SystemBlock(h);
    if (mem == nullptr) return nullptr;
    auto* p = static_cast<uint8_t*>(GlobalLock(mem));
    GlobalUnlock(mem);
    return p == nullptr ? nullptr : p + BlockHeaderSize;
}

uint16_t ResizeHandle(MemHandle h, uint32_t bytes) {
    HGLOBAL mem = SystemBlock(h);
    if (mem == nullptr || bytes > 0xFFFFFFFFu - BlockHeaderSize) return 0;
    if (TAV_FAILED(GlobalReAlloc(mem, bytes + BlockHeaderSize, GMEM_MOVEABLE | GMEM_ZEROINIT) != mem, "GlobalReAlloc",
                   trace::Number("bytes", bytes + BlockHeaderSize)))
        return 0;
    return 1;
}

uint32_t AllocSlot(uint32_t value) {
    SlotTable* t = Host.slots;
    if (t == nullptr) return 0;
    if (!FindFreeSlot(t, t->capacity, [t](uint32_t i) { return t->slot(i) != 0; })) return 0;
    ++t->used;
    t->slot(t->hint) = value;
    return t->hint;
}

void FreeSlot(uint32_t s) {
    SlotTable* t = Host.slots;
    // An empty slot is turned away too, so freeing twice does not lower the used count twice.
    if (t == nullptr || s == 0 || s >= t->capacity || t->slot(s) == 0) return;
    --t->used;
    t->slot(s) = 0;
    if (s < t->hint) t->hint = static_cast<uint16_t>(s);
}

uint32_t GetSlot(uint32_t s) {
    SlotTable* t = Host.slots;
    if (t == nullptr || s == 0 || s >= t->capacity) return 0;
    return t->slot(s);
}

TerminatedText::TerminatedText(const HostValue& value) {
    const uint32_t length = value.length;
    const MemHandle h = value.handle;
    if (length == 0xFFFFFFFFu || ResizeHandle(h, length + 1) == 0) return;
    lock_.lock(h);
    if (lock_.data() != nullptr) lock_.data()[length] = 0;
}

}  // namespace tav
