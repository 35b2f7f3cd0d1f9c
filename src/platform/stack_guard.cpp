// The stack protector's guard, and what ends the process when a check of it fails, for the
// Windows images (natively the C library has its own). -fstack-protector-strong keeps the
// guard's value between a function's buffers and its saved return address, and compares it
// on the way out: a write past a buffer that reached the return address changed it.
//
// The toolchain's own runtime for this (libssp) draws the value from CryptGenRandom, which
// would add advapi32.dll to the images' imports, and on a failed check raises an exception
// that the host's handlers see. With these defined here, libssp's guard and failure functions
// are never linked. The fortified memory and string calls (_FORTIFY_SOURCE) end in __chk_fail,
// here too. This file imports only GetCurrentThreadId, GetModuleHandleA and GetProcAddress,
// which the C runtime imports already, and looks the rest up when the process starts.
#include <cstdint>
#include <x86intrin.h>

#include "platform/win32.h"

extern "C" {
// A value of its own until the C runtime's first initializers run (see below); no function of
// ours has started before then.
uintptr_t __stack_chk_guard = 0x6d3c1e95;
[[noreturn]] void __stack_chk_fail();
[[noreturn]] void __chk_fail();
}

namespace {

using TerminateProcessFunction = BOOL(WINAPI*)(HANDLE, UINT);
TerminateProcessFunction Terminate = nullptr;
bool FastFailAvailable = false;

constexpr DWORD FastFailFeature = 23;            // PF_FASTFAIL_AVAILABLE
constexpr unsigned FastFailStackCookie = 2;      // FAST_FAIL_STACK_COOKIE_CHECK_FAILURE
constexpr unsigned FastFailRangeCheck = 8;       // FAST_FAIL_RANGE_CHECK_FAILURE
constexpr UINT StackBufferOverrun = 0xC0000409;  // STATUS_STACK_BUFFER_OVERRUN
const HANDLE ThisProcess = reinterpret_cast<HANDLE>(static_cast<intptr_t>(-1));

// Spreads every bit of the input over the whole word (the finaliser of MurmurHash3).
uint32_t Mix(uint32_t x) {
    x ^= x >> 16;
    x *= 0x85ebca6bu;
    x ^= x >> 13;
    x *= 0xc2b2ae35u;
    return x ^ (x >> 16);
}

template <typename Function>
Function SystemFunction(HMODULE module, const char* name) {
    return reinterpret_cast<Function>(reinterpret_cast<void (*)()>(GetProcAddress(module, name)));
}

// Changes the guard, so it must not check it itself. The value comes from what differs from one
// process to the next without a system call the images do not import already: the processor's
// time stamp counter, where ASLR put the stack and the image, and the thread.
__attribute__((no_stack_protector)) int SetUpGuard() {
    const uint64_t ticks = __rdtsc();
    const auto stack = reinterpret_cast<uintptr_t>(__builtin_frame_address(0));
    const auto image = reinterpret_cast<uintptr_t>(&__stack_chk_guard);
    uint32_t guard = Mix(static_cast<uint32_t>(ticks)) ^ static_cast<uint32_t>(ticks >> 32);
    guard = Mix(guard ^ static_cast<uint32_t>(stack)) ^ Mix(static_cast<uint32_t>(image) ^ GetCurrentThreadId());
    __stack_chk_guard = guard != 0 ? guard : 0x6d3c1e95;
    // Found now, while the process is sound: the failure path calls nothing it must look up.
    if (HMODULE kernel = GetModuleHandleA("kernel32.dll")) {
        const auto present = SystemFunction<BOOL(WINAPI*)(DWORD)>(kernel, "IsProcessorFeaturePresent");
        FastFailAvailable = present != nullptr && present(FastFailFeature);
        Terminate = SystemFunction<TerminateProcessFunction>(kernel, "TerminateProcess");
    }
    return 0;
}

// Nothing more of the process may run: no handler of the host's, no unwinding through frames
// whose contents are no longer what they were. Windows 8 and later end the process at once on
// the fast-fail interrupt and report it; older ones end it through TerminateProcess.
[[noreturn]] __attribute__((no_stack_protector)) void EndProcess(unsigned reason) {
    if (FastFailAvailable) __asm__ volatile("int $0x29" : : "c"(reason) : "memory");
    if (Terminate != nullptr) Terminate(ThisProcess, StackBufferOverrun);
    for (;;) __builtin_trap();
}

}  // namespace

// The C runtime calls the initializers in .CRT$XI* (between its own .CRT$XIA and .CRT$XIZ)
// before every constructor and before DllMain or main, in the DLL and in the program alike.
namespace {
__attribute__((section(".CRT$XIB"), used)) int (*SetUpStackGuard)() = SetUpGuard;
}

extern "C" __attribute__((no_stack_protector)) void __stack_chk_fail() { EndProcess(FastFailStackCookie); }
extern "C" __attribute__((no_stack_protector)) void __chk_fail() { EndProcess(FastFailRangeCheck); }
