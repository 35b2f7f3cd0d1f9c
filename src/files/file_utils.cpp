// File utilities: appending one file to another, and making a file read-only or
// writable again. Each returns a status code and never raises a host error.
//   ADDFILEA2B(source, target)   appends the source file's bytes to the target file
//   SETFILE_R(file)              makes the file read-only
//   SETFILE_RW(file)             makes it writable again
#include <cstring>

#include "bridge/args.h"
#include "bridge/commands.h"
#include "bridge/handles.h"
#include "bridge/services.h"
#include "bridge/system_guards.h"
#include "bridge/trace.h"
#include "platform/win32.h"

namespace tav {

namespace {

enum AppendStatus : int32_t {
    AppendDone = 0,
    AppendTooFewArguments = 11,
    AppendSourceNotText = 12,
    AppendTargetNotText = 13,
    AppendEmptyName = -2,
    AppendNoMemory = -3,
    AppendNoSource = -4,
    AppendNoTarget = -5,
    AppendReadFailed = -6,
    AppendWriteFailed = -7,
};

enum PermissionStatus : int32_t {
    PermissionSet = 0,
    PermissionNoName = 1,
    PermissionRefused = 2,
    PermissionNoMemory = 3,
};

constexpr size_t NameBufferSize = 256;
constexpr SIZE_T TransferSize = 2048;

// The name as a string of at most 255 bytes, in a buffer of the command's own; the
// argument's block is unlocked again before the files are touched. A name is empty when
// nothing comes before its first NUL, whatever its length.
int32_t CopyName(const ArgRecord& record, int32_t notText, char (&buffer)[NameBufferSize]) {
    std::optional<TerminatedText> name;
    switch (TakeName(record, name, EmptyName::Taken)) {
    case NameRead::Taken: break;
    case NameRead::NoMemory: return AppendNoMemory;
    default: return notText;
    }
    const size_t n = strnlen(name->c_str(), NameBufferSize - 1);
    std::memcpy(buffer, name->c_str(), n);
    buffer[n] = 0;
    return n == 0 ? AppendEmptyName : AppendDone;
}

int32_t AppendFile(ArgBlock* args) {
    // The count is tested before either name is read: its status comes first.
    if (!Passed(args, 2)) return AppendTooFewArguments;
    char sourceName[NameBufferSize];
    if (int32_t status = CopyName(args->arg(1), AppendSourceNotText, sourceName); status != AppendDone) return status;
    char targetName[NameBufferSize];
    if (int32_t status = CopyName(args->arg(2), AppendTargetNotText, targetName); status != AppendDone) return status;

    LockedGlobalBlock buffer(TransferSize);
    if (buffer.chars() == nullptr) return AppendNoMemory;
    OpenedFile source;
    OpenedFile target;
    if (!source.open(sourceName, OF_READ)) return AppendNoSource;
    // OF_WRITE never creates the file; exclusive sharing also keeps a file from being
    // appended to itself, which would never end.
    if (!target.open(targetName, OF_WRITE | OF_SHARE_EXCLUSIVE)) return AppendNoTarget;
    // Writing anywhere but at the end would overwrite the target's contents.
    if (TAV_FAILED(_llseek(target.get(), 0, FILE_END) == HFILE_ERROR, "_llseek", trace::Text("file", targetName)))
        return AppendWriteFailed;
    for (;;) {
        UINT n = _lread(source.get(), buffer.chars(), static_cast<UINT>(TransferSize));
        if (TAV_FAILED(n == static_cast<UINT>(HFILE_ERROR), "_lread", trace::Text("file", sourceName),
                       trace::Number("bytes", TransferSize)))
            return AppendReadFailed;
        if (n == 0) return AppendDone;
        // A short write loses the rest of the piece: it is a failed write too.
        if (TAV_FAILED(_lwrite(target.get(), buffer.chars(), n) != n, "_lwrite", trace::Text("file", targetName),
                       trace::Number("bytes", n)))
            return AppendWriteFailed;
    }
}

int32_t SetPermissions(ArgBlock* args, int mode) {
    std::optional<TerminatedText> name;
    switch (TakeNameArg(args, 1, name, EmptyName::Taken)) {
    case NameRead::Taken: break;
    case NameRead::NoMemory: return PermissionNoMemory;
    default: return PermissionNoName;  // not passed, or not a C
    }
    if (TAV_FAILED(_chmod(name->c_str(), mode) != 0, "_chmod", trace::Text("file", name->c_str()),
                   trace::Note((mode & _S_IWRITE) != 0 ? "writable" : "read-only")))
        return PermissionRefused;
    return PermissionSet;
}

}  // namespace

void TAV_FASTCALL ADDFILEA2B(ArgBlock* args) { ReturnInteger(AppendFile(args)); }

void TAV_FASTCALL SETFILE_R(ArgBlock* args) { ReturnInteger(SetPermissions(args, _S_IREAD)); }

void TAV_FASTCALL SETFILE_RW(ArgBlock* args) { ReturnInteger(SetPermissions(args, _S_IREAD | _S_IWRITE)); }

}  // namespace tav
