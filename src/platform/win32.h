// The one place that knows which platform the library is built for. Everything else
// includes this header and calls the Win32 names as Win32 spells them. The native build
// gets them from our own small shim (src/platform/native): what a machine without a
// display or printer can serve.
#pragma once

#if defined(_WIN32)
#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>
#include <commdlg.h>
#include <io.h>
#include <sys/stat.h>
#include <winspool.h>
#define TAV_PLATFORM_WINDOWS 1
#else
#include "platform/native/shim.h"
#define TAV_PLATFORM_WINDOWS 0
#endif

namespace tav {

// File names as the platform spells them: whether a name starts from a root or a drive
// (on Windows a backslash or slash, which also starts "\\server", or "X:"; natively a
// slash), and how a name is said to lie in the current folder.
#if TAV_PLATFORM_WINDOWS
inline bool IsRootedName(const char* name) {
    return name[0] == '\\' || name[0] == '/' || (name[0] != 0 && name[1] == ':');
}
inline constexpr char CurrentFolderPrefix[] = ".\\";
#else
inline bool IsRootedName(const char* name) { return name[0] == '/'; }
inline constexpr char CurrentFolderPrefix[] = "./";
#endif

}  // namespace tav
