// Native stand-ins: the classic file calls (OpenFile and the _l family) and _chmod.
// The handle-based file calls (CreateFileA, WriteFile) are in file_write.h.
#pragma once

#include "platform/native/types.h"

using HFILE = int;
constexpr HFILE HFILE_ERROR = -1;

constexpr UINT OF_READ = 0x0000;
constexpr UINT OF_WRITE = 0x0001;
constexpr UINT OF_READWRITE = 0x0002;
constexpr UINT OF_SHARE_COMPAT = 0x0000;
constexpr UINT OF_SHARE_EXCLUSIVE = 0x0010;

constexpr int FILE_BEGIN = 0;
constexpr int FILE_CURRENT = 1;
constexpr int FILE_END = 2;

constexpr int OFS_MAXPATHNAME = 128;

struct OFSTRUCT {
    BYTE cBytes;
    BYTE fFixedDisk;
    WORD nErrCode;
    WORD Reserved1;
    WORD Reserved2;
    char szPathName[OFS_MAXPATHNAME];
};
using LPOFSTRUCT = OFSTRUCT*;

// Opens an existing file; never creates one. OF_SHARE_EXCLUSIVE fails while the file is
// open through another HFILE of this process, and any open fails while an exclusive one
// lasts, as Windows' sharing rules would have it. Directories are refused, and so are
// names whose full form does not fit the OFSTRUCT's 128 bytes. A relative name that does
// not start with "./" or "../" is looked for in the current folder, then in the search
// folder that a test may set, as Windows looks further in its own folders.
HFILE OpenFile(LPCSTR fileName, LPOFSTRUCT info, UINT style);
UINT _lread(HFILE file, LPVOID buffer, UINT bytes);
UINT _lwrite(HFILE file, LPCSTR buffer, UINT bytes);
LONG _llseek(HFILE file, LONG offset, int origin);
HFILE _lclose(HFILE file);

// The run-time library's permission change: the only flag that counts is write.
constexpr int _S_IREAD = 0x0100;
constexpr int _S_IWRITE = 0x0080;
int _chmod(const char* fileName, int mode);

// Test hook: the folder OpenFile searches after the current one, as Windows searches the
// system and Windows folders; null: none (at start).
void NativeSetSearchFolder(const char* folder);
// Test hooks: the nth _lread, _lwrite or _llseek from now (1 = the next) fails as a failing
// disk would; 0 turns the fault off.
void NativeFailReadAfter(int nth);
void NativeFailWriteAfter(int nth);
void NativeFailSeekAfter(int nth);
// The number of HFILEs open now, so that a test sees every path close what it opened.
int NativeOpenFileCount();
