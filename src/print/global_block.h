// Guards for movable global memory that a print routine obtains itself (images, palettes
// being built, the Print dialog's blocks): freed, or unlocked, on every way out.
#pragma once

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

}  // namespace tav
