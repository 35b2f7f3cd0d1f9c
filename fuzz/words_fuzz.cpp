// Feeds arbitrary words, texts, names and lines to the word search, the trimmed
// comparison and the property matching. Besides what the sanitizers catch (a read past
// either text), it checks the results against what they promise.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "text/property.h"
#include "text/word_compare.h"

using namespace tav;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 6) return 0;
    uint32_t options;
    std::memcpy(&options, data, 4);
    const int32_t occurrence = static_cast<int8_t>(data[4]);
    const size_t split = data[5];
    data += 6;
    size -= 6;
    const size_t cut = size == 0 ? 0 : split % (size + 1);
    // Exact-sized copies, so that ASan sees a read one past either end.
    std::vector<uint8_t> first(data, data + cut);
    std::vector<uint8_t> second(data + cut, data + size);
    const int32_t n1 = static_cast<int32_t>(first.size());
    const int32_t n2 = static_cast<int32_t>(second.size());

    if (ValidOccurrence(occurrence)) {
        const int32_t at = SearchWord(first.data(), n1, second.data(), n2, occurrence, options);
        if (at < 0 || at > n2 + 1) std::abort();
    }

    const int32_t mode = static_cast<int32_t>(options >> 8);
    const bool same = TrimmedEqual(first.data(), n1, second.data(), n2, 0);
    if (same != TrimmedEqual(second.data(), n2, first.data(), n1, 0)) std::abort();
    if (!TrimmedEqual(first.data(), n1, first.data(), n1, mode)) std::abort();
    if (same && !TrimmedEqual(first.data(), n1, second.data(), n2, mode)) std::abort();

    const int32_t property = MatchProperty(first.data(), n1, second.data(), n2);
    if (property > n2 || property < -n2) std::abort();
    if (property > 1 && second[property - 1] != '=') std::abort();
    return 0;
}
