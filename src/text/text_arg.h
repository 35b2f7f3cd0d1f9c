// How a text command gets at a text argument (a character value read in place, a memory
// variable's loaded copy, or a table field's contents read through its channel), and how
// it hands its result back. Every text command goes through this one procedure.
#pragma once

#include <array>
#include <cstdint>

#include "bridge/abi.h"
#include "bridge/handles.h"

namespace tav {

enum class TextSource : uint8_t { NoText, InPlace, FieldCopy, VariableCopy };

// One resolved text argument. The guard releases whatever it holds when it goes, so that
// an error unwinding from a host service leaves nothing locked or allocated.
struct TextArg {
    TextSource source = TextSource::NoText;
    const uint8_t* bytes = nullptr;  // not terminated; valid until the release
    int32_t length = 0;
    MemHandle argHandle = 0;  // the argument's own value (InPlace)
    MemHandle ownHandle = 0;  // the copy the command owns (FieldCopy, VariableCopy)

    TextArg() = default;
    ~TextArg();
    TextArg(const TextArg&) = delete;
    TextArg& operator=(const TextArg&) = delete;
};

// Resolves argument k (counted from 1). True when it gave a text, possibly empty; false for
// no text, in which case pendingError says whether that was a failure.
bool ResolveTextArg(ArgBlock* args, int k, TextArg& arg, int32_t& pendingError);

// Releases what `arg` holds; afterwards it holds nothing.
void ReleaseTextArg(TextArg& arg);

// A text result under construction: type C, every other field zero, its block (if any)
// locked while it is written and until it has been handed over.
class TextResult {
public:
    TextResult();
    ~TextResult();
    TextResult(const TextResult&) = delete;
    TextResult& operator=(const TextResult&) = delete;

    // A block of n bytes for the result, or null with pendingError 182 when none can be had.
    uint8_t* allocate(uint32_t n, int32_t& pendingError);
    // The result as a plain copy of n bytes (nothing for n = 0).
    void assign(const uint8_t* bytes, uint32_t n, int32_t& pendingError);

    HostValue& value() { return value_; }
    MemHandle handle() const { return owned_.get(); }
    void freeBlock();

private:
    HostValue value_;
    OwnedHandle owned_;
    LockedHandle lock_;
};

// The first half of a text command's end: hands the result over when no error is
// pending (the empty text when nothing was built), then frees the result's block.
void ReturnText(TextResult& result, int32_t pendingError);

// The whole end of a text command, in the order the host expects: the result (text,
// integer or logical), the release of the text arguments (the first one first), then the
// pending error, if any, is raised. An error means no value reaches the host.
void FinishText(TextResult& result, int32_t pendingError, TextArg& first, TextArg* second = nullptr);
void FinishInteger(int32_t value, int32_t pendingError, TextArg& first, TextArg* second = nullptr);
void FinishLogical(bool value, int32_t pendingError, TextArg& first, TextArg* second = nullptr);

// --- blank sets --------------------------------------------------------------------
// Bytes are compared as signed 8-bit values: every entry is below 128, so bytes 128 to
// 255 never match. The order of the entries matters: commands scan a table from an index
// above 0, or up to a count below its length, to leave members out.

inline constexpr uint16_t SpaceTabBlanks[] = {' ', '\t', '\r', '\n', '\v', '\f', 26, 0};
inline constexpr uint16_t SpaceLineBlanks[] = {' ', '\r', '\n', '\t', '\v', '\f', 26, 0};
inline constexpr uint16_t ZeroBlanks[] = {'0', ' ', '\r', '\n', '\t', '\v', '\f', 26, 0};
inline constexpr uint8_t DelimiterChars[] = {',', ';', '\r', '\n', '\v', '\f', 26, 0, ' ', '\t'};
inline constexpr uint32_t SignChars[] = {'.', '-', '+'};

// True when `byte` equals one of entries first .. count-1 of the table.
template <typename Entry, size_t N>
constexpr bool InBlankSet(const Entry (&table)[N], int first, int count, uint8_t byte) {
    const int value = static_cast<int8_t>(byte);
    for (int i = first; i < count && i < static_cast<int>(N); ++i)
        if (static_cast<int>(table[i]) == value) return true;
    return false;
}

// The same test as a 256-entry class table built at compile time, for the hot loops.
class ByteSet {
public:
    template <typename Entry, size_t N>
    static constexpr ByteSet Of(const Entry (&table)[N], int first, int count) {
        ByteSet set;
        for (int b = 0; b < 256; ++b) set.member_[b] = InBlankSet(table, first, count, static_cast<uint8_t>(b));
        return set;
    }
    constexpr ByteSet With(uint8_t byte) const {
        ByteSet set = *this;
        set.member_[byte] = true;
        return set;
    }
    constexpr bool operator()(uint8_t byte) const { return member_[byte]; }

private:
    std::array<bool, 256> member_{};
};

// ASCII-only case folding; bytes 128 to 255 are left as they are.
constexpr uint8_t UpperAscii(uint8_t b) { return b >= 'a' && b <= 'z' ? static_cast<uint8_t>(b - 32) : b; }
constexpr uint8_t LowerAscii(uint8_t b) { return b >= 'A' && b <= 'Z' ? static_cast<uint8_t>(b + 32) : b; }

}  // namespace tav
