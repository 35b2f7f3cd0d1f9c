#include "text/engine/word_matcher.h"

#include <new>

namespace tav {

WordMatcher::WordMatcher(const uint8_t* w, int32_t m, const uint8_t* t, int32_t n, uint32_t allowance)
    : w_(w),
      m_(m),
      t_(t),
      n_(n),
      first_(FoldedByte::Of(w[0])),
      lastByte_(FoldedByte::Of(w[m - 1])),
      allowance_(allowance) {}

WordMatcher::~WordMatcher() { delete[] z_; }

int32_t WordMatcher::nextWhole(int32_t from, int32_t last, const ByteClass* before) const {
    return FindPair(t_, from, last, first_, lastByte_, m_ - 1, before);
}

int32_t WordMatcher::nextFirstByte(int32_t from, int32_t last, const ByteClass* before) const {
    return FindPair(t_, from, last, first_, first_, 0, before);
}

void WordMatcher::startZ() {
    // No match is longer than the text, so the word's first n bytes are all it takes.
    const int32_t length = m_ < n_ ? m_ : n_;
    int32_t* z = new (std::nothrow) int32_t[length > 0 ? length : 1];
    if (z == nullptr) {
        // Without the memory the comparisons go on directly: slower, the same results.
        origin_ = INT32_MIN;
        return;
    }
    z[0] = length;
    int32_t left = 0, right = 0;
    for (int32_t k = 1; k < length; ++k) {
        int32_t v = 0;
        if (k < right) v = right - k < z[k - left] ? right - k : z[k - left];
        while (k + v < length && SameIgnoringCase(w_[v], w_[k + v])) ++v;
        z[k] = v;
        if (k + v > right) {
            left = k;
            right = k + v;
        }
    }
    z_ = z;
    zLength_ = length;
    zLeft_ = zRight_ = 0;
}

int32_t WordMatcher::matchedLength(int32_t i) {
    const int32_t room = n_ - i;
    const int32_t limit = m_ < room ? m_ : room;
    if (z_ == nullptr) {
        if (origin_ == -1) origin_ = i;
        const int32_t k = CommonLengthIgnoringCase(w_, t_ + i, limit);
        if (origin_ != INT32_MIN) {
            // A comparison costs its bytes and a call; once the comparisons have cost more
            // than a few times the text passed over, the rest goes by the Z-array.
            work_ += static_cast<uint64_t>(k) + 16;
            if (work_ > 8 * static_cast<uint64_t>(i - origin_) + allowance_) startZ();
        }
        return k;
    }
    int32_t k = 0;
    if (i < zRight_) {
        // text[zLeft_ .. zRight_) is the word's beginning, so text[i ..] starts as the word
        // does from i - zLeft_: the Z-array says how far that agrees with the word itself.
        const int32_t known = zRight_ - i;
        const int32_t z = z_[i - zLeft_];
        if (z < known) return z;
        k = known;
    }
    k += CommonLengthIgnoringCase(w_ + k, t_ + i + k, limit - k);
    zLeft_ = i;
    zRight_ = i + k;
    return k;
}

int32_t WordMatcher::findWhole(int32_t from, int32_t last) {
    while (from <= last) {
        const int32_t i = nextWhole(from, last);
        if (i < 0) return -1;
        if (matchedLength(i) == m_) return i;
        from = i + 1;
    }
    return -1;
}

}  // namespace tav
