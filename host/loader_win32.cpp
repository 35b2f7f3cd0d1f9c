/*
 * Loads the DLL, looks up its entry point and frees the module in the destructor, so the dispatch
 * pointer must not outlive the Library object. A failed load is reported with the error number
 * and, if there is one, the system's message.
 */
#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>

#include "loader.h"

namespace tavhost {

namespace {

// The number alone tells a user nothing: the system's own words go beside it, on one line.
std::string SystemMessage(DWORD code) {
    char text[512];
    // No arguments are passed, so placeholders such as %1 in a message must be left as they are.
    DWORD n = FormatMessageA(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr, code, 0, text,
                             sizeof text, nullptr);
    if (n == 0 || n >= sizeof text) return "";
    for (DWORD i = 0; i < n; ++i)
        if (text[i] == '\r' || text[i] == '\n') text[i] = ' ';
    while (n > 0 && text[n - 1] == ' ') --n;
    return std::string(text, n);
}

}  // namespace

Library::~Library() {
    if (module_ != nullptr) FreeLibrary(static_cast<HMODULE>(module_));
}

std::string Library::DefaultPath() {
    char self[MAX_PATH];
    DWORD n = GetModuleFileNameA(nullptr, self, MAX_PATH);
    // A path that was cut short returns the full buffer size. It is treated like a failure: the
    // path is empty and the folder becomes ".".
    std::string path(self, n < MAX_PATH ? n : 0);
    size_t slash = path.find_last_of("\\/");
    return (slash == std::string::npos ? std::string(".") : path.substr(0, slash)) + "\\tavrin.dll";
}

bool Library::load(const std::string& path, std::string& error) {
    HMODULE module = LoadLibraryA(path.c_str());
    if (module == nullptr) {
        // Read first, since later calls may overwrite the thread's last error.
        const DWORD code = GetLastError();
        const std::string words = SystemMessage(code);
        error = "cannot load " + path + " (error " + std::to_string(code) + (words.empty() ? "" : ": " + words) + ")";
        return false;
    }
    module_ = module;
    // The fast-call export with one pointer argument.
    dispatch_ = reinterpret_cast<DispatchFunction>(reinterpret_cast<void*>(GetProcAddress(module, "@DispatchAPI@4")));
    if (dispatch_ == nullptr) {
        error = path + " has no @DispatchAPI@4";
        return false;
    }
    return true;
}

}  // namespace tavhost
