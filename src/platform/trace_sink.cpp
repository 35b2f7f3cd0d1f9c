/*
 * Gives the trace its output, its clock and its error texts. Output and clock have one version per
 * platform, while the error functions are common and call the Win32 names that platform/win32.h
 * supplies. Elapsed time is the difference of two TraceTicks values divided by
 * TraceTicksPerSecond. SaveSystemError has to run before any other call that may change the error
 * state, and RestoreSystemError after the last one.
 */
#include "platform/trace_sink.h"

#include <cerrno>

#include "platform/win32.h"

#if !TAV_PLATFORM_WINDOWS
#include <time.h>
#include <unistd.h>
#endif

namespace tav::platform {

#if TAV_PLATFORM_WINDOWS

// The length goes unused because OutputDebugStringA reads up to the terminator.
void WriteTraceLine(const char* line, size_t) { OutputDebugStringA(line); }

uint64_t TraceTicks() {
    LARGE_INTEGER now;
    QueryPerformanceCounter(&now);
    return static_cast<uint64_t>(now.QuadPart);
}

uint64_t TraceTicksPerSecond() {
    // Fixed at boot: asked once.
    static uint64_t perSecond = [] {
        LARGE_INTEGER f;
        // Falls back to 1, so that dividing by the result is never a division by zero.
        return QueryPerformanceFrequency(&f) && f.QuadPart > 0 ? static_cast<uint64_t>(f.QuadPart) : 1;
    }();
    return perSecond;
}

#else

// Tries again only when a signal interrupted the call; after any other error the line is dropped,
// so tracing cannot hang on a closed stream.
void WriteTraceLine(const char* line, size_t length) {
    // Lines are far shorter than a pipe's atomic write: one write arrives whole.
    while (write(STDERR_FILENO, line, length) < 0 && errno == EINTR) {
    }
}

uint64_t TraceTicks() {
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    // Seconds are widened before the multiplication, which would overflow a 32-bit time_t: 2 s and
    // 5 ns give 2000000005.
    return static_cast<uint64_t>(now.tv_sec) * 1000000000u + static_cast<uint64_t>(now.tv_nsec);
}

uint64_t TraceTicksPerSecond() { return 1000000000u; }

#endif

// Braced initialisers run left to right, so the last error is read first.
SystemErrorState SaveSystemError() { return SystemErrorState{GetLastError(), errno}; }

void RestoreSystemError(const SystemErrorState& state) {
    SetLastError(state.lastError);
    // Set last, so that nothing SetLastError does can disturb it.
    errno = state.runtimeError;
}

uint32_t LastDialogError() { return CommDlgExtendedError(); }

const char* DialogErrorName(uint32_t code) {
    switch (code) {
    case 0x0000: return "(cancelled)";
    case 0x0001: return "CDERR_STRUCTSIZE";
    case 0x0002: return "CDERR_INITIALIZATION";
    case 0x0003: return "CDERR_NOTEMPLATE";
    case 0x0004: return "CDERR_NOHINSTANCE";
    case 0x0005: return "CDERR_LOADSTRFAILURE";
    case 0x0006: return "CDERR_FINDRESFAILURE";
    case 0x0007: return "CDERR_LOADRESFAILURE";
    case 0x0008: return "CDERR_LOCKRESFAILURE";
    case 0x0009: return "CDERR_MEMALLOCFAILURE";
    case 0x000A: return "CDERR_MEMLOCKFAILURE";
    case 0x000B: return "CDERR_NOHOOK";
    case 0x000C: return "CDERR_REGISTERMSGFAIL";
    case 0xFFFF: return "CDERR_DIALOGFAILURE";
    case 0x1001: return "PDERR_SETUPFAILURE";
    case 0x1002: return "PDERR_PARSEFAILURE";
    case 0x1003: return "PDERR_RETDEFFAILURE";
    case 0x1004: return "PDERR_LOADDRVFAILURE";
    case 0x1005: return "PDERR_GETDEVMODEFAIL";
    case 0x1006: return "PDERR_INITFAILURE";
    case 0x1007: return "PDERR_NODEVICES";
    case 0x1008: return "PDERR_NODEFAULTPRN";
    case 0x1009: return "PDERR_DNDMMISMATCH";
    case 0x100A: return "PDERR_CREATEICFAILURE";
    case 0x100B: return "PDERR_PRINTERNOTFOUND";
    case 0x100C: return "PDERR_DEFAULTDIFFERENT";
    default: return "";
    }
}

size_t SystemErrorText(uint32_t code, char* out, size_t size) {
    if (size == 0) return 0;
    out[0] = 0;
    // One byte holds only the terminator, which is already in place.
    if (size < 2) return 0;
    // Inserts are ignored because no arguments are passed: a "%1" in a message stays as text.
    DWORD n = FormatMessageA(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr, code, 0, out,
                             static_cast<DWORD>(size), nullptr);
    if (n == 0 || n >= size) {
        out[0] = 0;
        return 0;
    }
    // One line: breaks inside become spaces, the line end and trailing blanks go.
    for (DWORD i = 0; i < n; ++i)
        if (out[i] == '\r' || out[i] == '\n' || out[i] == '\t') out[i] = ' ';
    while (n > 0 && out[n - 1] == ' ') --n;
    // "Access denied." plus its line end is 16 characters; the two breaks became blanks and were
    // trimmed, leaving 14. A message of blanks alone ends as 0.
    out[n] = 0;
    return n;
}

}  // namespace tav::platform
