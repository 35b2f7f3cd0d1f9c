// Native kernel32 file writing on POSIX descriptors. A handle carries its descriptor.
#include "platform/native/file_write.h"

#include "platform/native/errors.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace {

HANDLE HandleOf(int fd) { return reinterpret_cast<HANDLE>(static_cast<intptr_t>(fd)); }
int DescriptorOf(HANDLE h) { return static_cast<int>(reinterpret_cast<intptr_t>(h)); }

HANDLE NotCreated(DWORD code) {
    SetLastError(code);
    return INVALID_HANDLE_VALUE;
}

}  // namespace

HANDLE CreateFileA(LPCSTR name, DWORD access, DWORD share, void*, DWORD disposition, DWORD, HANDLE) {
    // What the library asks for: a new or emptied file, written only, shared with nobody.
    if (name == nullptr || access != GENERIC_WRITE || disposition != CREATE_ALWAYS)
        return NotCreated(ERROR_INVALID_PARAMETER);
    int fd = open(name, O_WRONLY | O_CREAT | O_CLOEXEC, 0666);
    if (fd < 0) return NotCreated(NativeErrorFromErrno(errno));
    // Truncate only once the file is ours: a file that another holder keeps locked stays intact.
    if (share == 0 && flock(fd, LOCK_EX | LOCK_NB) != 0) {
        close(fd);
        return NotCreated(ERROR_SHARING_VIOLATION);
    }
    if (ftruncate(fd, 0) != 0) {
        const DWORD code = NativeErrorFromErrno(errno);
        close(fd);
        return NotCreated(code);
    }
    return HandleOf(fd);
}

namespace {

// NativeFailWriteFileAfter's fault: the calls to go until it, and what it lets through.
int writeFileFault = 0;
DWORD writeFileFaultKept = 0;

}  // namespace

void NativeFailWriteFileAfter(int nth, DWORD kept) {
    writeFileFault = nth;
    writeFileFaultKept = kept;
}

BOOL WriteFile(HANDLE file, LPCVOID buffer, DWORD bytes, DWORD* written, void*) {
    if (written != nullptr) *written = 0;
    if (file == INVALID_HANDLE_VALUE) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    if (buffer == nullptr && bytes != 0) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    const bool faulted = writeFileFault != 0 && --writeFileFault == 0;
    const DWORD room = faulted && writeFileFaultKept < bytes ? writeFileFaultKept : bytes;
    const auto* p = static_cast<const unsigned char*>(buffer);
    DWORD done = 0;
    while (done < room) {
        ssize_t n = write(DescriptorOf(file), p + done, room - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            // A write that takes nothing has met the end of the space.
            SetLastError(n == 0 ? ERROR_DISK_FULL : NativeErrorFromErrno(errno));
            break;
        }
        done += static_cast<DWORD>(n);
    }
    if (written != nullptr) *written = done;
    if (faulted) {
        SetLastError(ERROR_DISK_FULL);
        return FALSE;
    }
    return done == bytes;
}

BOOL CloseHandle(HANDLE object) {
    if (object == INVALID_HANDLE_VALUE) return FALSE;
    return close(DescriptorOf(object)) == 0;
}
