// The host's handle and slot tables, and the guards that release every lock and owned
// block on every path out of a command.
#pragma once

#include "bridge/abi.h"

namespace tav {

// Module state: set by request 0 (a later one replaces it), kept while the library is loaded.
struct HostLink {
    ServiceCallback callback = nullptr;
    HandleTable* handles = nullptr;
    SlotTable* slots = nullptr;
};
extern HostLink Host;

MemHandle AllocHandle(uint32_t bytes, uint16_t tag = LibraryTag);
// The same, left locked once: `data` is its first data byte (null when no block was had).
MemHandle AllocLockedHandle(uint32_t bytes, uint8_t*& data, uint16_t tag = LibraryTag);
void FreeHandle(MemHandle h);
// Locks the block and returns its first data byte (null for no block), valid until the
// matching unlock. One system call, where a lock and HandlePointer take three.
uint8_t* LockHandle(MemHandle h);
void UnlockHandle(MemHandle h);
uint8_t* HandlePointer(MemHandle h);
uint16_t ResizeHandle(MemHandle h, uint32_t bytes);

uint32_t AllocSlot(uint32_t value);
void FreeSlot(uint32_t s);
uint32_t GetSlot(uint32_t s);

// A block locked for as long as the guard lives; data() is its first data byte.
class LockedHandle {
public:
    LockedHandle() = default;
    explicit LockedHandle(MemHandle h) { lock(h); }
    ~LockedHandle() { unlock(); }
    LockedHandle(const LockedHandle&) = delete;
    LockedHandle& operator=(const LockedHandle&) = delete;

    void lock(MemHandle h) {
        unlock();
        handle_ = h;
        data_ = LockHandle(h);
    }
    // Takes over a lock already held, such as AllocLockedHandle's.
    void adopt(MemHandle h, uint8_t* data) {
        unlock();
        handle_ = h;
        data_ = data;
    }
    void unlock() {
        if (handle_ != 0) UnlockHandle(handle_);
        handle_ = 0;
        data_ = nullptr;
    }
    uint8_t* data() const { return data_; }
    char* chars() const { return reinterpret_cast<char*>(data_); }

private:
    MemHandle handle_ = 0;
    uint8_t* data_ = nullptr;
};

// A block the command owns: freed when the guard goes, unless handed over.
class OwnedHandle {
public:
    OwnedHandle() = default;
    explicit OwnedHandle(MemHandle h) : handle_(h) {}
    ~OwnedHandle() { reset(); }
    OwnedHandle(const OwnedHandle&) = delete;
    OwnedHandle& operator=(const OwnedHandle&) = delete;

    void reset(MemHandle h = 0) {
        if (handle_ != 0) FreeHandle(handle_);
        handle_ = h;
    }
    MemHandle release() {
        MemHandle h = handle_;
        handle_ = 0;
        return h;
    }
    MemHandle get() const { return handle_; }
    explicit operator bool() const { return handle_ != 0; }

private:
    MemHandle handle_ = 0;
};

// A character argument made a NUL-terminated string on its own block. The block grows by
// one byte, which the host's argument keeps, and stays locked while the guard lives.
// ok() is false when the block could not grow; the caller reports that its own way.
class TerminatedText {
public:
    explicit TerminatedText(const HostValue& value);
    bool ok() const { return lock_.data() != nullptr; }
    const char* c_str() const { return lock_.chars(); }

private:
    LockedHandle lock_;
};

inline uint32_t Address(const void* p) { return static_cast<uint32_t>(reinterpret_cast<uintptr_t>(p)); }

}  // namespace tav
