// The stack protector's guard of src/platform/stack_guard.cpp, as a program and a DLL built
// with it see it (built with -fstack-protector-strong and linked with that source):
//
//   stack_guard.exe guard               prints this program's guard, in hex
//   stack_guard.exe dll DLL RVA         loads DLL and prints the word at RVA in it, in hex (the
//                                       DLL's guard, whose RVA its symbols give)
//   stack_guard.exe overrun BYTES       writes BYTES bytes into a buffer of 16 in a function that
//                                       checks the guard, with every kind of handler the program
//                                       can set up in place: a vectored handler, the unhandled
//                                       filter and, for the C++ runtime, a catch of everything
//
// After an overrun the process must end at once with STATUS_STACK_BUFFER_OVERRUN (0xC0000409),
// none of the handlers called and nothing printed after "overrunning".
#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

extern "C" uintptr_t __stack_chk_guard;

namespace {

LONG CALLBACK Vectored(EXCEPTION_POINTERS* info) {
    std::printf("vectored handler: %08lx\n", info->ExceptionRecord->ExceptionCode);
    std::fflush(stdout);
    return EXCEPTION_CONTINUE_SEARCH;
}

LONG WINAPI Unhandled(EXCEPTION_POINTERS* info) {
    std::printf("unhandled filter: %08lx\n", info->ExceptionRecord->ExceptionCode);
    std::fflush(stdout);
    return EXCEPTION_CONTINUE_SEARCH;
}

// The bytes come through a volatile, so that the compiler cannot see the overrun coming.
volatile size_t OverrunBytes = 0;

__attribute__((noinline)) int Overrun() {
    char buffer[16];
    std::memset(buffer, 'A', OverrunBytes);
    return buffer[OverrunBytes / 2];
}

}  // namespace

int main(int argc, char** argv) {
    if (argc == 2 && std::strcmp(argv[1], "guard") == 0) {
        std::printf("%08lx\n", static_cast<unsigned long>(__stack_chk_guard));
        return 0;
    }
    if (argc == 4 && std::strcmp(argv[1], "dll") == 0) {
        HMODULE dll = LoadLibraryA(argv[2]);
        if (dll == nullptr) {
            std::printf("cannot load %s: error %lu\n", argv[2], GetLastError());
            return 1;
        }
        const auto rva = std::strtoul(argv[3], nullptr, 16);
        std::printf("%08lx\n", *reinterpret_cast<const unsigned long*>(reinterpret_cast<const char*>(dll) + rva));
        return 0;
    }
    if (argc == 3 && std::strcmp(argv[1], "overrun") == 0) {
        OverrunBytes = std::strtoul(argv[2], nullptr, 10);
        AddVectoredExceptionHandler(1, Vectored);
        SetUnhandledExceptionFilter(Unhandled);
        std::printf("overrunning\n");
        std::fflush(stdout);
        try {
            const int got = Overrun();
            std::printf("returned %d\n", got);
        } catch (...) {
            std::printf("caught\n");
        }
        std::fflush(stdout);
        return 0;
    }
    std::fprintf(stderr, "usage: stack_guard.exe guard | dll DLL RVA | overrun BYTES\n");
    return 2;
}
