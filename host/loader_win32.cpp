#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>

#include "loader.h"

namespace tavhost {

Library::~Library() {
    if (module_ != nullptr) FreeLibrary(static_cast<HMODULE>(module_));
}

std::string Library::DefaultPath() {
    char self[MAX_PATH];
    DWORD n = GetModuleFileNameA(nullptr, self, MAX_PATH);
    std::string path(self, n < MAX_PATH ? n : 0);
    size_t slash = path.find_last_of("\\/");
    return (slash == std::string::npos ? std::string(".") : path.substr(0, slash)) + "\\tavrin.dll";
}

bool Library::load(const std::string& path, std::string& error) {
    HMODULE module = LoadLibraryA(path.c_str());
    if (module == nullptr) {
        error = "cannot load " + path + " (error " + std::to_string(GetLastError()) + ")";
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
