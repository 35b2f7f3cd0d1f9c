// A text placed in a mapping of its own, so that a scan that reads past it fails in every
// build: the page after the text cannot be read. Under the address sanitizer a read of the
// bytes between the text and that page fails too, and so does a read before the text, except
// in the 8-byte granule the text starts in. The page before the mapping's bytes cannot be
// read either.
#pragma once

#include <sanitizer/asan_interface.h>
#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace tavtest {

class GuardedText {
public:
    static constexpr size_t Guard = 64;  // readable bytes at least, before the text

    // The text `alignment` bytes past a 32-byte boundary, its end as near the unreadable
    // page as that allows: against it for one alignment in 32, the one a loop over all
    // 32 alignments always meets.
    GuardedText(const void* bytes, size_t n, size_t alignment) { place(bytes, n, alignment % 32); }
    GuardedText(const std::string& text, size_t alignment) : GuardedText(text.data(), text.size(), alignment) {}
    // The text's last byte against the unreadable page.
    explicit GuardedText(const std::string& text) : GuardedText(text, (32 - text.size() % 32) % 32) {}
    ~GuardedText() {
        ASAN_UNPOISON_MEMORY_REGION(map_ + page_, size_ - 2 * page_);
        Mappings().push_back({map_, size_});
    }
    GuardedText(const GuardedText&) = delete;
    GuardedText& operator=(const GuardedText&) = delete;

    const uint8_t* data() const { return text_; }
    int32_t size() const { return length_; }

private:
    struct Mapping {
        uint8_t* map;
        size_t size;
    };
    // Mappings given back, kept for the next texts: the tests place tens of thousands, and
    // three system calls for each would cost more than the scans.
    static std::vector<Mapping>& Mappings() {
        static std::vector<Mapping> kept;
        return kept;
    }

    void place(const void* bytes, size_t n, size_t alignment) {
        page_ = static_cast<size_t>(sysconf(_SC_PAGESIZE));
        const size_t inside = (Guard + 32 + n + page_ - 1) / page_ * page_;
        size_ = inside + 2 * page_;
        std::vector<Mapping>& kept = Mappings();
        const auto same = std::find_if(kept.begin(), kept.end(), [&](const Mapping& m) { return m.size == size_; });
        if (same != kept.end()) {
            map_ = same->map;
            kept.erase(same);
        } else {
            void* map = mmap(nullptr, size_, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
            if (map == MAP_FAILED) std::abort();
            map_ = static_cast<uint8_t*>(map);
            if (mprotect(map_, page_, PROT_NONE) != 0 || mprotect(map_ + page_ + inside, page_, PROT_NONE) != 0)
                std::abort();
        }
        uint8_t* const end = map_ + page_ + inside;
        const size_t slack = (reinterpret_cast<uintptr_t>(end) - n - alignment) % 32;
        text_ = end - slack - n;
        length_ = static_cast<int32_t>(n);
        if (n > 0) std::memcpy(text_, bytes, n);
        ASAN_POISON_MEMORY_REGION(map_ + page_, static_cast<size_t>(text_ - (map_ + page_)));
        ASAN_POISON_MEMORY_REGION(text_ + n, slack);
    }

    uint8_t* map_ = nullptr;
    size_t size_ = 0;
    size_t page_ = 0;
    uint8_t* text_ = nullptr;
    int32_t length_ = 0;
};

}  // namespace tavtest
