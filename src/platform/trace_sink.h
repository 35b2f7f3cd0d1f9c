// What the diagnostic library needs of the platform: where its lines go, a clock, and the
// system's error state and texts. Compiled into the diagnostic library only.
#pragma once

#include <cstddef>
#include <cstdint>

namespace tav::platform {

// Writes one finished line, its line end included, in one call: OutputDebugStringA on
// Windows, standard error natively. `line` is terminated; `length` leaves the terminator out.
void WriteTraceLine(const char* line, size_t length);

// A monotonic count of ticks, and how many of them make a second.
uint64_t TraceTicks();
uint64_t TraceTicksPerSecond();

// The thread's error state (GetLastError and the C runtime's errno), kept before the trace's
// own calls and put back after them, so that a command reads what it would have read.
struct SystemErrorState {
    uint32_t lastError;
    int runtimeError;
};
SystemErrorState SaveSystemError();
void RestoreSystemError(const SystemErrorState& state);

// Why the last common dialog failed (CommDlgExtendedError); 0 when the user cancelled it.
uint32_t LastDialogError();
// The platform's name of such a code ("PDERR_NODEFAULTPRN"), "(cancelled)" for 0, "" for
// one it does not name.
const char* DialogErrorName(uint32_t code);

// The system's message for error `code` (FormatMessageA) in `out`, on one line, without its
// line end. Returns its length; 0 when the system has none, or none that fits `size` bytes.
size_t SystemErrorText(uint32_t code, char* out, size_t size);

}  // namespace tav::platform
