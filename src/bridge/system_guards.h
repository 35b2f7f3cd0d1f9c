// Guards for the system objects a command obtains itself (movable global memory, files
// opened by name): freed, unlocked or closed on every way out. OpenFile is called here
// alone, so the rule of which folder a name means lies here too (OpenedFile).
#pragma once

#include <cstring>

#include "platform/win32.h"

namespace tav {

class GlobalBlock {
public:
    GlobalBlock() = default;
    explicit GlobalBlock(HGLOBAL h) : handle_(h) {}
    ~GlobalBlock() { reset(); }
    GlobalBlock(const GlobalBlock&) = delete;
    GlobalBlock& operator=(const GlobalBlock&) = delete;

    void reset(HGLOBAL h = nullptr) {
        if (handle_ != nullptr) GlobalFree(handle_);
        handle_ = h;
    }
    HGLOBAL release() {
        HGLOBAL h = handle_;
        handle_ = nullptr;
        return h;
    }
    HGLOBAL get() const { return handle_; }
    explicit operator bool() const { return handle_ != nullptr; }

private:
    HGLOBAL handle_ = nullptr;
};

class GlobalLockGuard {
public:
    GlobalLockGuard() = default;
    explicit GlobalLockGuard(HGLOBAL h) { lock(h); }
    ~GlobalLockGuard() { unlock(); }
    GlobalLockGuard(const GlobalLockGuard&) = delete;
    GlobalLockGuard& operator=(const GlobalLockGuard&) = delete;

    void* lock(HGLOBAL h) {
        unlock();
        data_ = h != nullptr ? GlobalLock(h) : nullptr;
        handle_ = data_ != nullptr ? h : nullptr;
        return data_;
    }
    void unlock() {
        if (handle_ != nullptr) GlobalUnlock(handle_);
        handle_ = nullptr;
        data_ = nullptr;
    }
    void* data() const { return data_; }

private:
    HGLOBAL handle_ = nullptr;
    void* data_ = nullptr;
};

// A working block of its own: allocated movable and zero-filled, locked while it lives.
class LockedGlobalBlock {
public:
    explicit LockedGlobalBlock(SIZE_T bytes) : block_(GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, bytes)) {
        lock_.lock(block_.get());
    }
    // Null when the block could not be had.
    uint8_t* bytes() const { return static_cast<uint8_t*>(lock_.data()); }
    char* chars() const { return static_cast<char*>(lock_.data()); }

private:
    GlobalBlock block_;  // declared first: unlocked before it is freed
    GlobalLockGuard lock_;
};

// A file opened by name with OpenFile, closed when the guard goes.
//
// OpenFile looks for a relative name ("notes.txt", "sub\notes.txt") in the program's
// folder, the current folder, the system and Windows folders and along PATH, and opens the
// first it finds; to a user such a name means the current folder. So a relative name is
// opened as ".\name", which OpenFile looks for in the current folder alone. The full name
// OpenFile forms, and with it its limit of 127 bytes, is the same either way; the anchored
// copy is a block of its own, so a name of any length goes through whole.
class OpenedFile {
public:
    OpenedFile() = default;
    ~OpenedFile() {
        if (file_ != HFILE_ERROR) _lclose(file_);
    }
    OpenedFile(const OpenedFile&) = delete;
    OpenedFile& operator=(const OpenedFile&) = delete;
    // False when the file cannot be opened, or the anchored name finds no memory.
    bool open(const char* name, UINT style) {
        OFSTRUCT info{};
        if (IsRootedName(name)) {
            file_ = OpenFile(name, &info, style);
            return file_ != HFILE_ERROR;
        }
        const size_t prefix = sizeof CurrentFolderPrefix - 1;
        const size_t n = std::strlen(name);
        LockedGlobalBlock anchored(prefix + n + 1);
        if (anchored.chars() == nullptr) return false;
        std::memcpy(anchored.chars(), CurrentFolderPrefix, prefix);
        std::memcpy(anchored.chars() + prefix, name, n + 1);
        file_ = OpenFile(anchored.chars(), &info, style);
        return file_ != HFILE_ERROR;
    }
    HFILE get() const { return file_; }

private:
    HFILE file_ = HFILE_ERROR;
};

}  // namespace tav
