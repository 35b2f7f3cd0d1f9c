// Native stand-ins: creating and writing a file through a system handle (kernel32's
// CreateFileA, WriteFile, CloseHandle), on POSIX descriptors.
#pragma once

#include "platform/native/types.h"

constexpr DWORD GENERIC_WRITE = 0x40000000;
constexpr DWORD CREATE_ALWAYS = 2;
constexpr DWORD FILE_ATTRIBUTE_NORMAL = 0x00000080;
constexpr DWORD FILE_FLAG_SEQUENTIAL_SCAN = 0x08000000;

HANDLE CreateFileA(LPCSTR name, DWORD access, DWORD share, void* security, DWORD disposition, DWORD flags,
                   HANDLE templateFile);
BOOL WriteFile(HANDLE file, LPCVOID buffer, DWORD bytes, DWORD* written, void* overlapped);
// Test hook: the nth WriteFile from now (1 = the next) lets at most `kept` bytes through and
// fails as a full disk would (kept 0: a write refused outright); 0 turns the fault off.
void NativeFailWriteFileAfter(int nth, DWORD kept = 0);
BOOL CloseHandle(HANDLE object);
