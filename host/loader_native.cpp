/*
 * Opens the shared library with dlopen, finds its entry point and keeps both until the destructor
 * closes the library. The dispatch pointer is therefore usable only while the Library object
 * lives. The default path is the executable's own folder, or the current one if that cannot be
 * read.
 */
#include <dlfcn.h>
#include <unistd.h>

#include <climits>

#include "loader.h"

namespace tavhost {

Library::~Library() {
    if (module_ != nullptr) dlclose(module_);
}

std::string Library::DefaultPath() {
    char self[PATH_MAX];
    // readlink adds no terminating null, so the string is built from the returned length.
    ssize_t n = readlink("/proc/self/exe", self, sizeof self - 1);
    std::string dir = ".";
    if (n > 0) {
        std::string path(self, static_cast<size_t>(n));
        size_t slash = path.rfind('/');
        if (slash != std::string::npos) dir = path.substr(0, slash);
    }
    return dir + "/libtavrin.so";
}

bool Library::load(const std::string& path, std::string& error) {
    // A bare name would send dlopen searching the system's folders instead of here.
    std::string file = path.find('/') == std::string::npos ? "./" + path : path;
    module_ = dlopen(file.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (module_ == nullptr) {
        const char* why = dlerror();
        error = why ? why : "cannot load " + path;
        return false;
    }
    dispatch_ = reinterpret_cast<DispatchFunction>(dlsym(module_, "DispatchAPI"));
    if (dispatch_ == nullptr) {
        error = path + " has no DispatchAPI";
        return false;
    }
    return true;
}

}  // namespace tavhost
