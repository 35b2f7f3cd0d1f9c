// Loads the library at run time and finds its one entry point.
#pragma once

#include <string>

#include "bridge/abi.h"

namespace tavhost {

class Library {
public:
    Library() = default;
    ~Library();
    Library(const Library&) = delete;
    Library& operator=(const Library&) = delete;

    // The library's file beside this executable.
    static std::string DefaultPath();
    // False with a message when the file cannot be loaded or has no entry point.
    bool load(const std::string& path, std::string& error);
    DispatchFunction dispatch() const { return dispatch_; }

private:
    void* module_ = nullptr;
    DispatchFunction dispatch_ = nullptr;
};

}  // namespace tavhost
