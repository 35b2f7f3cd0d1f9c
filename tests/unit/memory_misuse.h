// The native stand-in reports a misuse of global memory (a block resized or freed while
// locked, or unlocked when not locked: platform/native/memory.h); in the tests each one
// fails the running test. A test that misuses a block on purpose holds an ExpectMisuses
// while it does, which collects them instead.
#pragma once

#include <vector>

#include "platform/win32.h"

namespace tavtest {

class ExpectMisuses {
public:
    ExpectMisuses();
    ~ExpectMisuses();
    ExpectMisuses(const ExpectMisuses&) = delete;
    ExpectMisuses& operator=(const ExpectMisuses&) = delete;

    const std::vector<NativeMemoryMisuse>& seen() const { return seen_; }

private:
    friend void CollectMisuse(NativeMemoryMisuse misuse, HGLOBAL mem, UINT lockCount);
    std::vector<NativeMemoryMisuse> seen_;
    ExpectMisuses* outer_;
};

}  // namespace tavtest
