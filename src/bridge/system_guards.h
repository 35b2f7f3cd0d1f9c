// Guards for the system objects a command obtains itself (movable global memory, files
// opened by name): freed, unlocked or closed on every way out. OpenFile is called here
// alone, so the rule of which folder a relative name means is here too (OpenedFile).
#pragma once

#include <cstring>

#include "bridge/trace.h"
#include "platform/win32.h"

namespace tav {

// One system object, closed when the guard goes unless it was released. `Kind` gives its
// Handle type, the value that holds none, and the call that closes it. Files, printers and
// global memory are held this way; the capture (print/capture.cpp) deletes its contexts and
// bitmaps by hand, between system calls that never raise.
template <typename Kind>
class SystemHandle {
public:
    using Handle = typename Kind::Handle;

    SystemHandle() = default;
    explicit SystemHandle(Handle h) : handle_(h) {}
    ~SystemHandle() { reset(); }
    SystemHandle(const SystemHandle&) = delete;
    SystemHandle& operator=(const SystemHandle&) = delete;

    void reset(Handle h = Kind::none()) {
        if (Kind::holds(handle_)) Kind::close(handle_);
        handle_ = h;
    }
    Handle release() {
        Handle h = handle_;
        handle_ = Kind::none();
        return h;
    }
    Handle get() const { return handle_; }
    explicit operator bool() const { return Kind::holds(handle_); }

private:
    Handle handle_ = Kind::none();
};

struct GlobalMemory {
    using Handle = HGLOBAL;
    static HGLOBAL none() { return nullptr; }
    static bool holds(HGLOBAL h) { return h != nullptr; }
    static void close(HGLOBAL h) { GlobalFree(h); }
};
using GlobalBlock = SystemHandle<GlobalMemory>;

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
        TAV_REFUSED_IF(!block_, "GlobalAlloc", trace::Number("bytes", bytes));
        lock_.lock(block_.get());
    }
    // Null when the block could not be had.
    uint8_t* bytes() const { return static_cast<uint8_t*>(lock_.data()); }
    char* chars() const { return static_cast<char*>(lock_.data()); }

private:
    GlobalBlock block_;  // declared first: unlocked before it is freed
    GlobalLockGuard lock_;
};

struct OpenFileNumber {
    using Handle = HFILE;
    static HFILE none() { return HFILE_ERROR; }
    static bool holds(HFILE f) { return f != HFILE_ERROR; }
    static void close(HFILE f) { _lclose(f); }
};

// A file opened by name with OpenFile, closed when the guard goes.
//
// OpenFile looks for a relative name ("notes.txt", "sub\notes.txt") in the program's
// folder, the current folder, the system and Windows folders and along PATH, and opens the
// first it finds. To a user such a name means the current folder, so it is opened as
// ".\name", which OpenFile looks for there alone. The full name OpenFile forms, and its
// limit of 127 bytes, are the same either way. The anchored copy is a block of its own, so
// a name of any length reaches OpenFile whole.
class OpenedFile {
public:
    // False when the file cannot be opened, or the anchored name finds no memory.
    bool open(const char* name, UINT style) {
        OFSTRUCT info{};
        if (IsRootedName(name)) {
            file_.reset(OpenFile(name, &info, style));
            TAV_REFUSED_IF(!file_, "OpenFile", trace::Text("file", name),
                           trace::Note(style == OF_READ ? "to read" : "to write"));
            return static_cast<bool>(file_);
        }
        const size_t prefix = sizeof CurrentFolderPrefix - 1;
        const size_t n = std::strlen(name);
        LockedGlobalBlock anchored(prefix + n + 1);
        if (anchored.chars() == nullptr) return false;
        std::memcpy(anchored.chars(), CurrentFolderPrefix, prefix);
        std::memcpy(anchored.chars() + prefix, name, n + 1);
        file_.reset(OpenFile(anchored.chars(), &info, style));
        TAV_REFUSED_IF(!file_, "OpenFile", trace::Text("file", name),
                       trace::Note(style == OF_READ ? "to read" : "to write"), trace::Note("in the current folder"));
        return static_cast<bool>(file_);
    }
    HFILE get() const { return file_.get(); }

private:
    SystemHandle<OpenFileNumber> file_;
};

}  // namespace tav
