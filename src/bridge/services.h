// Asking the host for services, handing back results, and raising host errors.
#pragma once

#include <type_traits>

#include "bridge/abi.h"
#include "bridge/handles.h"

namespace tav {

// Thrown when the host raises an error, by CallService and by RaiseError. The innermost
// DispatchAPI catches it, so it never reaches a host frame.
struct HostUnwind {};

// The innermost running request: a raised error unwinds to it. Null outside every request
// (a test calling a service directly), where an error code from the host unwinds nothing.
extern const void* UnwindTarget;

namespace detail {
template <typename T>
uint32_t Word(T value) {
    if constexpr (std::is_pointer_v<T>) return Address(value);
    else return static_cast<uint32_t>(value);
}
uint32_t Call(ServiceCall& call);
}  // namespace detail

// Calls host service `code` with up to five 32-bit arguments (addresses allowed) and
// returns param0. While a request runs, a call after which the host left code 83 or 84
// in the record does not return: it unwinds.
template <typename... Args>
uint32_t CallService(Service code, Args... args) {
    static_assert(sizeof...(Args) <= 5, "a service takes at most five arguments");
    ServiceCall call{};
    uint32_t words[5] = {};
    int i = 0;
    ((words[i++] = detail::Word(args)), ...);
    (void)i;
    call.param0 = words[0];
    call.param1 = words[1];
    call.param2 = words[2];
    call.param3 = words[3];
    call.param4 = words[4];
    call.code = code;
    return detail::Call(call);
}

// A service answer read as the signed number the host meant.
inline int32_t Signed(uint32_t answer) { return static_cast<int32_t>(answer); }
// The host error number meant by a negative service answer (negated without overflow).
inline int32_t ErrorFromAnswer(int32_t answer) { return static_cast<int32_t>(0u - static_cast<uint32_t>(answer)); }

constexpr int16_t IntegerWidth = 10;

// --- results --------------------------------------------------------------------------
// A command hands back at most one value, through service 11; the host copies what it
// needs during the call. The operation says who owns a text's block afterwards:
//
//   ReturnString        a new block that the host takes over (type H)
//   ReturnCopiedText    a block that stays the command's: the guard that holds it frees it
//                       once the host has taken its copy (type C)
//   ReturnArgumentText  an argument's own record handed back: its block stays the host's
//   ReturnLoadedValue   a variable's loaded value handed back: its copy stays the command's
//                       (bridge/host_services.h)
//
// A text command's result under construction is a TextResult (text/text_arg.h).

void ReturnValue(const HostValue* value);
void ReturnInteger(int32_t value, int16_t width = IntegerWidth);
void ReturnLogical(uint32_t flag);
// Nothing is returned, and no error raised, when no block can be had.
void ReturnString(const char* text);
void ReturnCopiedText(const OwnedHandle& block, uint32_t length);
void ReturnArgumentText(const HostValue& argument);

// Raises host error `number` (service 83) and leaves the command. The host meets the error
// inside that call, so a command releases what it holds before it raises.
[[noreturn]] void RaiseError(int32_t number);

// Every value the library builds starts cleared to zero.
inline HostValue ZeroValue() { return HostValue{}; }
// An integer value of display width 10, as the library stores one through a reference.
HostValue IntegerValue(int32_t value);

}  // namespace tav
