// Reading a command's argument records. Each reader says by its name what it looks at:
//
//   ...Arg(args, n, ...)    an argument the signature makes optional: it counts only when the
//                           count says it was passed (argument n, counted from 1)
//   ...Of(record)           a record the signature requires: read whatever the count says
//   Raw...                  the record's integer word, whatever its type letter
//   the others              only a record of the type letter they name counts
//
//   IntegerArg(args, n, absent)      an I argument's integer; `absent` when it was not passed
//                                    or has another type
//   RawIntegerArg(args, n, absent)   the integer word of a passed argument, whatever its type
//   IntegerArgWithin(args, n, low, high, absent)
//                                    an I argument from low to high; `absent` when not passed,
//                                    nothing when it has another type or lies outside
//   NumberArg(args, n, absent)       an N argument's number; the same
//   ReferenceArg(args, n)            an R argument's reference; null when not passed or not R
//   IntegerOf(record)                a required record's integer when it is an I
//   WindowOf(record)                 a required window number: a positive I, else 0
//   RawInteger(record), RawCurrency(record)   a required record's words, whatever its type
//   TakeName(record, name)           a C argument made a terminated string on its own block
//   RecordText(value)                a C or V record's bytes, read in place
//
// Options that are sums of bits are mostly read raw and numbers that mean something (a
// window, a count, a start) tested, but each command reads as its own reference says:
// docs/house.md names the commands that differ from that rule.
#pragma once

#include <optional>

#include "bridge/abi.h"
#include "bridge/handles.h"

namespace tav {

// --- type letters ------------------------------------------------------------------

// Character text: C, or V, which is laid out the same way.
inline bool IsText(const ArgRecord& r) { return r.type == 'C' || r.type == 'V'; }
inline bool IsText(const HostValue& v) { return v.type == 'C' || v.type == 'V'; }
// Character text of type C alone, for the commands that refuse a V.
inline bool IsCharacter(const ArgRecord& r) { return r.type == 'C'; }
inline bool IsInteger(const ArgRecord& r) { return r.type == 'I'; }
inline bool IsNumber(const ArgRecord& r) { return r.type == 'N'; }
inline bool IsReference(const ArgRecord& r) { return r.type == 'R'; }
// A reference to a memory variable, or to a field of the table open in work area `where`.
inline bool IsVariableRef(const ArgRecord& r) { return r.type == 'R' && r.ref.where < 1; }
inline bool IsFieldRef(const ArgRecord& r) { return r.type == 'R' && r.ref.where >= 1; }

// --- required records ------------------------------------------------------------------

inline int32_t RawInteger(const ArgRecord& r) { return r.value.intValue; }
// The 64-bit word at offset 20, where a Y value keeps its scaled integer.
inline int64_t RawCurrency(const ArgRecord& r) { return r.value.currencyValue; }

inline std::optional<int32_t> IntegerOf(const ArgRecord& r) {
    return IsInteger(r) ? std::optional<int32_t>(RawInteger(r)) : std::nullopt;
}

// A window the host numbers: a positive integer; 0 (no window) for anything else.
inline uint32_t WindowOf(const ArgRecord& r) {
    return IsInteger(r) && RawInteger(r) > 0 ? static_cast<uint32_t>(RawInteger(r)) : 0;
}

// --- optional arguments ------------------------------------------------------------------

inline int32_t RawIntegerArg(ArgBlock* args, int n, int32_t absent) {
    return args->has(n) ? RawInteger(args->arg(n)) : absent;
}

inline int32_t IntegerArg(ArgBlock* args, int n, int32_t absent) {
    return args->has(n) && IsInteger(args->arg(n)) ? RawInteger(args->arg(n)) : absent;
}

inline std::optional<int32_t> IntegerArgWithin(ArgBlock* args, int n, int32_t low, int32_t high, int32_t absent) {
    if (!args->has(n)) return absent;
    const ArgRecord& r = args->arg(n);
    if (!IsInteger(r) || RawInteger(r) < low || RawInteger(r) > high) return std::nullopt;
    return RawInteger(r);
}

inline std::optional<double> NumberArg(ArgBlock* args, int n, double absent) {
    if (!args->has(n)) return absent;
    const ArgRecord& r = args->arg(n);
    if (!IsNumber(r)) return std::nullopt;
    const double number = r.value.realValue;  // a copy: the record's field may lie unaligned
    return number;
}

inline HostRef* ReferenceArg(ArgBlock* args, int n) {
    return args->has(n) && IsReference(args->arg(n)) ? &args->arg(n).ref : nullptr;
}

// --- texts -------------------------------------------------------------------------

// A C or V argument of at least one byte.
inline bool IsNonEmptyTextArg(ArgBlock* args, int n) {
    return args->has(n) && IsText(args->arg(n)) && args->arg(n).value.length > 0;
}

// A name of a file, a printer or a window: a C argument (a V is the wrong type) made a
// terminated string on its own block, which keeps the byte it grew by. Its length is the
// record's, whatever the block holds beyond it.
enum class NameRead { Taken, WrongType, Empty, NoMemory };
enum class EmptyName { Refused, Taken };

inline NameRead TakeName(const ArgRecord& r, std::optional<TerminatedText>& name, EmptyName empty = EmptyName::Refused) {
    if (!IsCharacter(r)) return NameRead::WrongType;
    // Refused before its block is touched: the block does not grow for it.
    if (empty == EmptyName::Refused && r.value.length == 0) return NameRead::Empty;
    name.emplace(r.value);
    return name->ok() ? NameRead::Taken : NameRead::NoMemory;
}

// The bytes of a C or V value where they lie, its block locked while the guard lives.
class RecordText {
public:
    explicit RecordText(const HostValue& value) : lock_(value.handle), length_(value.length) {}
    uint8_t* bytes() const { return lock_.data(); }
    uint32_t length() const { return length_; }
    void unlock() { lock_.unlock(); }

private:
    LockedHandle lock_;
    uint32_t length_;
};

}  // namespace tav
