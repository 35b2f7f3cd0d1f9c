// Finding a word in a text, ignoring ASCII case, in time linear in the text whatever the two
// hold. A vector filter proposes the candidates (where the word's first byte, and for a whole
// match its last byte, stand); a direct comparison measures how much of the word each one
// matches. Once those comparisons have cost a few times the text passed over (long runs of one
// byte, dense near-matches), the search measures on the word's Z-array instead, which reads
// each text byte about once. Its plain twins are those of the commands that use it
// (plain::BeforeSpan and plain::SearchWord, in text/twins/).
#pragma once

#include <cstdint>

#include "text/engine/kernels.h"

namespace tav {

class WordMatcher {
public:
    // How many bytes the direct comparisons may cost before the search turns to the
    // Z-array, besides 8 for every byte passed over.
    static constexpr uint32_t Allowance = 4096;

    // The word w[0 .. m-1] (m >= 1) in the text t[0 .. n-1]; both stay where they are.
    // Tests give a smaller allowance to reach the Z-array on short texts.
    WordMatcher(const uint8_t* w, int32_t m, const uint8_t* t, int32_t n, uint32_t allowance = Allowance);
    ~WordMatcher();
    WordMatcher(const WordMatcher&) = delete;
    WordMatcher& operator=(const WordMatcher&) = delete;

    // The first candidate in [from, last] for a whole match: the word's first byte at i and
    // its last at i + m - 1 (last + m - 1 must lie in the text); -1 when there is none. With
    // a class `before`, only where the byte before i is in it, or i is 0.
    int32_t nextWhole(int32_t from, int32_t last, const ByteClass* before = nullptr) const;
    // The first i in [from, last] where the word's first byte stands; -1 when there is none.
    int32_t nextFirstByte(int32_t from, int32_t last, const ByteClass* before = nullptr) const;
    // How many leading bytes of the word match the text from i on (at most the bytes left
    // in the text). Each call's i must lie above the last call's.
    int32_t matchedLength(int32_t i);

    // The first i in [from, last] where the whole word matches; -1 when there is none.
    int32_t findWhole(int32_t from, int32_t last);

private:
    void startZ();

    const uint8_t* w_;
    int32_t m_;
    const uint8_t* t_;
    int32_t n_;
    FoldedByte first_;
    FoldedByte lastByte_;
    // The direct comparisons' cost so far, and where the search began.
    uint64_t work_ = 0;
    uint32_t allowance_;
    int32_t origin_ = -1;
    // The Z-array of the word's first zLength_ bytes (their lengths of match with the word
    // itself), once the search has turned to it; and the window [zLeft_, zRight_) of the
    // text known to match the word's beginning.
    int32_t* z_ = nullptr;
    int32_t zLength_ = 0;
    int32_t zLeft_ = 0;
    int32_t zRight_ = 0;
};

}  // namespace tav
