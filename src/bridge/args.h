// Reading a command's argument records. Every command reads its arguments through these,
// and each reader says by its name whether it tests the record's type letter:
//
//   IntegerArg(args, n, absent)     the integer of an I argument; `absent` when the argument
//                                   was not passed or has another type
//   RawIntegerArg(args, n, absent)  the record's integer word whatever its type letter;
//                                   `absent` only when the argument was not passed
//   RawInteger(record)              the same word of a record the host always passes
//
// Commands whose options are sums of bits read them raw, as the host's programs have always
// passed them; commands that give a number a meaning (a window, a count, a start) test it.
// Arguments are counted from 1, as the commands name them.
#pragma once

#include "bridge/abi.h"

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

// --- integers ----------------------------------------------------------------------

inline int32_t RawInteger(const ArgRecord& r) { return r.value.intValue; }

inline int32_t RawIntegerArg(ArgBlock* args, int n, int32_t absent) {
    return args->has(n) ? RawInteger(args->arg(n)) : absent;
}

inline int32_t IntegerArg(ArgBlock* args, int n, int32_t absent) {
    return args->has(n) && IsInteger(args->arg(n)) ? RawInteger(args->arg(n)) : absent;
}

// --- texts -------------------------------------------------------------------------

// A C or V argument of at least one byte.
inline bool IsNonEmptyTextArg(ArgBlock* args, int n) {
    return args->has(n) && IsText(args->arg(n)) && args->arg(n).value.length > 0;
}

}  // namespace tav
