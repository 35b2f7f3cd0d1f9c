// Reading a command's argument records. A reader's name says three things:
//
//   the count     ...Arg(args, n, ...) reads an optional argument: only when the count says
//                 it was passed (argument n, counted from 1). A reader given a record reads a
//                 required one, whatever the count says.
//   the letter    Raw... reads the record whatever its type letter; the others read only a
//                 record of the letter they name.
//   a failure     what a record not passed, or of another letter, gives:
//                   ...Or(..., fallback)  the fallback, for either
//                   ...OrNull             null, for either
//                   Checked...            `absent` when not passed; nothing (an empty
//                                         optional) when passed with another letter or out
//                                         of range: the command handles that its own way
//                   Raw...                no failure: the word as it lies
//                   TakeName, FormOf      an outcome for every case, in their enums
//
//   RawIntegerArgOr(args, n, absent)           the integer word of a passed argument
//   IntegerArgOr(args, n, fallback)            an I argument's integer
//   WindowArgOr(args, n, fallback)             an I argument above 0, as a window number
//   ReferenceArgOrNull(args, n)                an R argument's reference
//   NonEmptyTextArgOrNull(args, n)             a C or V argument of one byte or more
//   CheckedIntegerArg(args, n, absent)         an I argument's integer
//   CheckedIntegerArgWithin(args, n, low, high, absent)
//                                              the same, from low to high
//   CheckedNumberArg(args, n, absent)          an N argument's number
//   TakeNameArg(args, n, name, empty)          TakeName of a passed argument
//   FormOfArg(args, n)                         FormOf of a passed argument
//
//   RawInteger(record), RawCurrency(record)    a required record's words
//   RawValue(record), RawReference(record)     a required record as a value, as a reference
//   IntegerOr(record, fallback)                an I record's integer
//   WindowOr(record, fallback)                 an I record above 0, as a window number
//   TakeName(record, name, empty)              a C record made a terminated string
//   FormOf(record)                             what the record holds: a C or V text, a
//                                              variable, a field, or anything else
//
//   Passed(args, n)                            the count alone, for a command whose answer
//                                              is about the count itself (ADDFILEA2B)
//   RecordText(value)                          a C or V value's bytes, read in place
//
// Options that are sums of bits are mostly read raw, and numbers that mean something (a
// window, a count, a start) tested; docs/house.md names the commands that differ.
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

// --- the count ----------------------------------------------------------------------

inline bool Passed(const ArgBlock* args, int n) { return args->has(n); }

// --- required records ------------------------------------------------------------------

inline int32_t RawInteger(const ArgRecord& r) { return r.value.intValue; }
// The 64-bit word at offset 20, where a Y value keeps its scaled integer.
inline int64_t RawCurrency(const ArgRecord& r) { return r.value.currencyValue; }
inline const HostValue& RawValue(const ArgRecord& r) { return r.value; }
// A record the host is left to check: service 29 is given it as it is.
inline HostRef& RawReference(ArgRecord& r) { return r.ref; }

inline int32_t IntegerOr(const ArgRecord& r, int32_t fallback) { return IsInteger(r) ? RawInteger(r) : fallback; }

// A window the host numbers: a positive integer.
inline uint32_t WindowOr(const ArgRecord& r, uint32_t fallback) {
    return IsInteger(r) && RawInteger(r) > 0 ? static_cast<uint32_t>(RawInteger(r)) : fallback;
}

// What a record holds, for the commands that take a text in any of its forms. Only the
// member of its kind is set; NotPassed comes from FormOfArg alone.
struct RecordForm {
    enum Kind : uint8_t { NotPassed, Text, Variable, Field, Other };
    Kind kind = Other;
    HostValue* text = nullptr;  // Text: the C or V value, read in place
    HostRef* ref = nullptr;     // Variable, Field: the reference

    bool emptyText() const { return kind == Text && text->length == 0; }
};

// Out of line (args.cpp): every text command calls it, and one copy keeps the DLL smaller.
RecordForm FormOf(ArgRecord& r);

// A name of a file, a printer or a window: a C record (a V is the wrong type) made a
// terminated string on its own block, which keeps the byte it grew by. The name ends at the
// record's length, whatever the block holds beyond it.
enum class NameRead { Taken, NotPassed, WrongType, Empty, NoMemory };
enum class EmptyName { Refused, Taken };

inline NameRead TakeName(const ArgRecord& r, std::optional<TerminatedText>& name,
                         EmptyName empty = EmptyName::Refused) {
    if (!IsCharacter(r)) return NameRead::WrongType;
    // Refused before its block is touched: the block does not grow for it.
    if (empty == EmptyName::Refused && r.value.length == 0) return NameRead::Empty;
    name.emplace(r.value);
    return name->ok() ? NameRead::Taken : NameRead::NoMemory;
}

// --- optional arguments ------------------------------------------------------------------

inline int32_t RawIntegerArgOr(ArgBlock* args, int n, int32_t absent) {
    return Passed(args, n) ? RawInteger(args->arg(n)) : absent;
}

inline int32_t IntegerArgOr(ArgBlock* args, int n, int32_t fallback) {
    return Passed(args, n) ? IntegerOr(args->arg(n), fallback) : fallback;
}

inline uint32_t WindowArgOr(ArgBlock* args, int n, uint32_t fallback) {
    return Passed(args, n) ? WindowOr(args->arg(n), fallback) : fallback;
}

inline HostRef* ReferenceArgOrNull(ArgBlock* args, int n) {
    return Passed(args, n) && IsReference(args->arg(n)) ? &args->arg(n).ref : nullptr;
}

inline const HostValue* NonEmptyTextArgOrNull(ArgBlock* args, int n) {
    if (!Passed(args, n)) return nullptr;
    const ArgRecord& r = args->arg(n);
    return IsText(r) && r.value.length > 0 ? &r.value : nullptr;
}

inline std::optional<int32_t> CheckedIntegerArgWithin(ArgBlock* args, int n, int32_t low, int32_t high,
                                                      int32_t absent) {
    if (!Passed(args, n)) return absent;
    const ArgRecord& r = args->arg(n);
    if (!IsInteger(r) || RawInteger(r) < low || RawInteger(r) > high) return std::nullopt;
    return RawInteger(r);
}

inline std::optional<int32_t> CheckedIntegerArg(ArgBlock* args, int n, int32_t absent) {
    return CheckedIntegerArgWithin(args, n, INT32_MIN, INT32_MAX, absent);
}

inline std::optional<double> CheckedNumberArg(ArgBlock* args, int n, double absent) {
    if (!Passed(args, n)) return absent;
    const ArgRecord& r = args->arg(n);
    if (!IsNumber(r)) return std::nullopt;
    const double number = r.value.realValue;  // a copy: the record's field may lie unaligned
    return number;
}

inline NameRead TakeNameArg(ArgBlock* args, int n, std::optional<TerminatedText>& name,
                            EmptyName empty = EmptyName::Refused) {
    return Passed(args, n) ? TakeName(args->arg(n), name, empty) : NameRead::NotPassed;
}

inline RecordForm FormOfArg(ArgBlock* args, int n) {
    return Passed(args, n) ? FormOf(args->arg(n)) : RecordForm{RecordForm::NotPassed};
}

// --- texts in place --------------------------------------------------------------------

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
