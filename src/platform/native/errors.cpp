/*
 * Keeps a last-error code in one static variable and turns codes into text. A call that fails
 * stores its code with SetLastError, after NativeErrorFromErrno where the cause was an errno, and
 * the caller reads it back with GetLastError and may have FormatMessageA word it. Nothing here
 * clears the code on success, so it is worth reading only after a failure.
 */
#include "platform/native/errors.h"

#include <cerrno>
#include <cstring>

namespace {

constexpr DWORD ErrorInsufficientBuffer = 122;
constexpr DWORD ErrorMessageNotFound = 317;

DWORD lastError = ERROR_SUCCESS;

const char* MessageOf(DWORD code) {
    switch (code) {
    case ERROR_SUCCESS: return "Success.";
    case ERROR_FILE_NOT_FOUND: return "File not found.";
    case ERROR_PATH_NOT_FOUND: return "Path not found.";
    case ERROR_ACCESS_DENIED: return "Access denied.";
    case ERROR_INVALID_HANDLE: return "Invalid handle.";
    case ERROR_NOT_ENOUGH_MEMORY: return "Not enough memory.";
    case ERROR_SEEK: return "Seek error.";
    case ERROR_WRITE_FAULT: return "Write fault.";
    case ERROR_READ_FAULT: return "Read fault.";
    case ERROR_GEN_FAILURE: return "General failure.";
    case ERROR_SHARING_VIOLATION: return "Sharing violation.";
    case ERROR_NOT_SUPPORTED: return "Request not supported.";
    case ERROR_INVALID_PARAMETER: return "Invalid parameter.";
    case ERROR_DISK_FULL: return "Disk full.";
    case ERROR_INVALID_WINDOW_HANDLE: return "Invalid window handle.";
    case ERROR_INVALID_PRINTER_NAME: return "Invalid printer name.";
    default: return nullptr;
    }
}

}  // namespace

DWORD GetLastError() { return lastError; }
void SetLastError(DWORD code) { lastError = code; }

DWORD NativeErrorFromErrno(int err) {
    switch (err) {
    case ENOENT: return ERROR_FILE_NOT_FOUND;
    case ENOTDIR:
    case ENAMETOOLONG: return ERROR_PATH_NOT_FOUND;
    case ENOMEM: return ERROR_NOT_ENOUGH_MEMORY;
    case ENOSPC: return ERROR_DISK_FULL;
    case EBADF: return ERROR_INVALID_HANDLE;
    case EIO: return ERROR_GEN_FAILURE;
    // EACCES and every other errno without a case of its own ends here.
    default: return ERROR_ACCESS_DENIED;
    }
}

DWORD FormatMessageA(DWORD flags, LPCVOID, DWORD messageId, DWORD, LPSTR buffer, DWORD size, va_list*) {
    // Without the system flag no text is looked up, so even a known code fails as message not
    // found.
    const char* text = (flags & FORMAT_MESSAGE_FROM_SYSTEM) != 0 ? MessageOf(messageId) : nullptr;
    if (text == nullptr || buffer == nullptr) {
        SetLastError(text == nullptr ? ErrorMessageNotFound : ERROR_INVALID_PARAMETER);
        return 0;
    }
    const size_t n = std::strlen(text);
    // The 3 are CR, LF and the terminator: "Success." has 8 characters, so it needs a size of 11
    // and answers 10.
    if (n + 3 > size) {
        SetLastError(ErrorInsufficientBuffer);
        return 0;
    }
    std::memcpy(buffer, text, n);
    std::memcpy(buffer + n, "\r\n", 3);
    return static_cast<DWORD>(n + 2);
}
