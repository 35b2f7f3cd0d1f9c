// Scratch folders and files for the tests of the file and printing commands, the folder a
// test works in, and the folder the stand-in's OpenFile searches.
#pragma once

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>

#include "platform/win32.h"

namespace filetest {

class ScratchFolder {
public:
    ScratchFolder() {
        char pattern[] = "/tmp/tavrin-files-XXXXXX";
        const char* made = mkdtemp(pattern);
        path_ = made != nullptr ? made : "";
    }
    ~ScratchFolder() {
        if (!path_.empty()) std::system(("rm -rf '" + path_ + "'").c_str());
    }
    ScratchFolder(const ScratchFolder&) = delete;
    ScratchFolder& operator=(const ScratchFolder&) = delete;

    const std::string& path() const { return path_; }
    std::string file(const std::string& name) const { return path_ + "/" + name; }

private:
    std::string path_;
};

// The process works in `path` while this lives, then where it worked before.
class InFolder {
public:
    explicit InFolder(const std::string& path) {
        char here[4096];
        before_ = getcwd(here, sizeof here) != nullptr ? here : "/";
        EXPECT_EQ(chdir(path.c_str()), 0) << path;
    }
    ~InFolder() { EXPECT_EQ(chdir(before_.c_str()), 0) << before_; }
    InFolder(const InFolder&) = delete;
    InFolder& operator=(const InFolder&) = delete;

private:
    std::string before_;
};

// The stand-in's OpenFile looks in `path` after the current folder while this lives, as
// Windows looks in its system and Windows folders.
class SearchedFolder {
public:
    explicit SearchedFolder(const std::string& path) { NativeSetSearchFolder(path.c_str()); }
    ~SearchedFolder() { NativeSetSearchFolder(nullptr); }
    SearchedFolder(const SearchedFolder&) = delete;
    SearchedFolder& operator=(const SearchedFolder&) = delete;
};

inline void WriteFile(const std::string& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

inline bool Exists(const std::string& path) {
    struct stat st;
    return stat(path.c_str(), &st) == 0;
}

inline std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Every byte value, several pieces' worth.
inline std::string AllBytes(size_t n) {
    std::string s(n, 0);
    for (size_t i = 0; i < n; ++i) s[i] = static_cast<char>((i * 7 + i / 256) & 0xFF);
    return s;
}

}  // namespace filetest
