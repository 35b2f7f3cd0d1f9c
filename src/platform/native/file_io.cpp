#include "platform/native/file_io.h"

#include "platform/native/errors.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstring>
#include <map>
#include <string>

namespace {

struct OpenEntry {
    dev_t device;
    ino_t inode;
    bool exclusive;
};

// The sharing modes of the files open now, by descriptor.
std::map<int, OpenEntry>& OpenFiles() {
    static std::map<int, OpenEntry> files;
    return files;
}

int readFault = 0;
int writeFault = 0;
int seekFault = 0;
std::string searchFolder;

UINT Failed(DWORD code) {
    SetLastError(code);
    return static_cast<UINT>(HFILE_ERROR);
}

bool FaultDue(int& counter) {
    if (counter == 0) return false;
    return --counter == 0;
}

// OpenFile's reasons: a missing folder on the way is a missing file too.
DWORD ErrorFrom(int err) {
    switch (err) {
    case ENOENT:
    case ENOTDIR: return ERROR_FILE_NOT_FOUND;
    default: return ERROR_ACCESS_DENIED;
    }
}

bool StartsWith(const char* text, const char* start) { return std::strncmp(text, start, std::strlen(start)) == 0; }

// The full name, as Windows keeps it in the OFSTRUCT: a leading "./" names the current
// folder and adds nothing.
std::string FullName(const char* fileName) {
    if (fileName[0] == '/') return fileName;
    while (StartsWith(fileName, "./")) fileName += 2;
    char here[PATH_MAX];
    if (getcwd(here, sizeof here) == nullptr) return fileName;
    return std::string(here) + "/" + fileName;
}

// Where OpenFile finds a file: a relative name that does not start with "./" or "../" and
// is not in the current folder is looked for in the search folder too, as Windows looks in
// its own folders.
std::string Located(const char* fileName) {
    if (searchFolder.empty() || fileName[0] == '/' || StartsWith(fileName, "./") || StartsWith(fileName, "../"))
        return fileName;
    struct stat st;
    if (stat(fileName, &st) == 0) return fileName;
    std::string there = searchFolder + "/" + fileName;
    return stat(there.c_str(), &st) == 0 ? there : fileName;
}

}  // namespace

HFILE OpenFile(LPCSTR fileName, LPOFSTRUCT info, UINT style) {
    if (info != nullptr) {
        std::memset(info, 0, sizeof *info);
        info->cBytes = sizeof *info;
    }
    auto fail = [info](DWORD code) {
        if (info != nullptr) info->nErrCode = static_cast<WORD>(code);
        SetLastError(code);
        return HFILE_ERROR;
    };
    if (fileName == nullptr || *fileName == 0) return fail(ERROR_FILE_NOT_FOUND);
    const std::string path = Located(fileName);
    // The full name must fit the OFSTRUCT, or the file cannot be opened this way.
    const std::string full = FullName(path.c_str());
    if (full.size() >= OFS_MAXPATHNAME) return fail(ERROR_PATH_NOT_FOUND);
    if (info != nullptr) std::memcpy(info->szPathName, full.c_str(), full.size() + 1);

    int flags = (style & 3) == OF_WRITE ? O_WRONLY : (style & 3) == OF_READWRITE ? O_RDWR : O_RDONLY;
    int fd = open(path.c_str(), flags | O_CLOEXEC);
    if (fd < 0) return fail(ErrorFrom(errno));
    struct stat st;
    if (fstat(fd, &st) != 0 || S_ISDIR(st.st_mode)) {
        close(fd);
        return fail(ERROR_ACCESS_DENIED);
    }
    bool exclusive = (style & 0x70) == OF_SHARE_EXCLUSIVE;
    for (const auto& [other, entry] : OpenFiles()) {
        if (entry.device == st.st_dev && entry.inode == st.st_ino && (entry.exclusive || exclusive)) {
            close(fd);
            return fail(ERROR_SHARING_VIOLATION);
        }
    }
    OpenFiles()[fd] = OpenEntry{st.st_dev, st.st_ino, exclusive};
    return fd;
}

UINT _lread(HFILE file, LPVOID buffer, UINT bytes) {
    if (OpenFiles().count(file) == 0) return Failed(ERROR_INVALID_HANDLE);
    if (FaultDue(readFault)) return Failed(ERROR_READ_FAULT);
    ssize_t got = read(file, buffer, bytes);
    return got < 0 ? Failed(NativeErrorFromErrno(errno)) : static_cast<UINT>(got);
}

UINT _lwrite(HFILE file, LPCSTR buffer, UINT bytes) {
    if (OpenFiles().count(file) == 0) return Failed(ERROR_INVALID_HANDLE);
    if (FaultDue(writeFault)) return Failed(ERROR_WRITE_FAULT);
    ssize_t put = write(file, buffer, bytes);
    return put < 0 ? Failed(NativeErrorFromErrno(errno)) : static_cast<UINT>(put);
}

LONG _llseek(HFILE file, LONG offset, int origin) {
    if (OpenFiles().count(file) == 0) return static_cast<LONG>(Failed(ERROR_INVALID_HANDLE));
    if (FaultDue(seekFault)) return static_cast<LONG>(Failed(ERROR_SEEK));
    int whence = origin == FILE_END ? SEEK_END : origin == FILE_CURRENT ? SEEK_CUR : SEEK_SET;
    off_t at = lseek(file, offset, whence);
    if (at < 0) return static_cast<LONG>(Failed(NativeErrorFromErrno(errno)));
    return at > LONG_MAX ? static_cast<LONG>(Failed(ERROR_INVALID_PARAMETER)) : static_cast<LONG>(at);
}

HFILE _lclose(HFILE file) {
    auto it = OpenFiles().find(file);
    if (it == OpenFiles().end()) return HFILE_ERROR;
    OpenFiles().erase(it);
    return close(file) == 0 ? 0 : HFILE_ERROR;
}

int _chmod(const char* fileName, int mode) {
    struct stat st;
    if (fileName == nullptr) return static_cast<int>(Failed(ERROR_INVALID_PARAMETER));
    if (stat(fileName, &st) != 0) return static_cast<int>(Failed(NativeErrorFromErrno(errno)));
    // Windows knows one attribute, read-only; on this machine it is the write bits.
    mode_t bits = st.st_mode & 07777;
    bits = (mode & _S_IWRITE) != 0 ? (bits | S_IWUSR) : (bits & ~static_cast<mode_t>(S_IWUSR | S_IWGRP | S_IWOTH));
    return chmod(fileName, bits) == 0 ? 0 : static_cast<int>(Failed(NativeErrorFromErrno(errno)));
}

void NativeSetSearchFolder(const char* folder) { searchFolder = folder != nullptr ? folder : ""; }
void NativeFailReadAfter(int nth) { readFault = nth; }
void NativeFailWriteAfter(int nth) { writeFault = nth; }
void NativeFailSeekAfter(int nth) { seekFault = nth; }
int NativeOpenFileCount() { return static_cast<int>(OpenFiles().size()); }
