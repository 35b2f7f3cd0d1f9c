// The diagnostic build's trace. This header alone tests TAV_TRACE; the sources use its macros.
// Built with TAV_TRACE=1, the library writes a line for each command call (its number, name,
// argument types and text lengths, result or error, time), and one where a system call
// refused: what the call was given and the system's reason. Lines carry no text contents,
// keys or variable values. In the product build (TAV_TRACE=0) every macro is empty or passes
// its condition through, and its other arguments are never compiled.
#pragma once

#if TAV_TRACE

#include <cstdint>
#include <initializer_list>

#include "bridge/abi.h"

namespace tav::trace {

// What a refusal line tells of the call, beside the system's reason. Texts are names (of a
// file, printer or port), never contents.
struct Detail {
    enum class Kind : uint8_t { Text, Number, Handle, Note, DialogError };
    Kind kind;
    const char* label;
    const char* text;
    int64_t number;
};
inline Detail Text(const char* label, const char* text) { return {Detail::Kind::Text, label, text, 0}; }
inline Detail Number(const char* label, int64_t number) { return {Detail::Kind::Number, label, nullptr, number}; }
// A system handle, in hexadecimal as the system's tools show it.
inline Detail Handle(const char* label, const void* handle) {
    return {Detail::Kind::Handle, label, nullptr, static_cast<int64_t>(reinterpret_cast<uintptr_t>(handle))};
}
inline Detail Note(const char* words) { return {Detail::Kind::Note, words, nullptr, 0}; }
// The common dialogs keep their reason apart: the line gives it in place of GetLastError's.
inline Detail DialogError() { return {Detail::Kind::DialogError, nullptr, nullptr, 0}; }

// One command call (request 1), until the handler returns or unwinds; its line is written
// then. Calls nest when a host service runs another command.
class CommandScope {
public:
    explicit CommandScope(const HostCall* call);
    ~CommandScope();
    CommandScope(const CommandScope&) = delete;
    CommandScope& operator=(const CommandScope&) = delete;

    static constexpr int ShownArguments = 8;
    enum class Error : uint8_t { None, Raised, FromHost };

    CommandScope* outer;
    const void* handler;
    const char* name;
    uint32_t number;
    int uncaught;
    uint64_t startTicks;
    int16_t argCount;
    char argTypes[ShownArguments];
    uint32_t argLengths[ShownArguments];
    int results = 0;
    HostValue result{};
    Error error = Error::None;
    int32_t errorNumber = 0;
};

// The result operations and the error unwinding report here.
void Result(const HostValue* value);
void Raised(int32_t number);
void HostError(int32_t number);

// Keeps the system's error state as the refused call left it. Refused writes the line with
// it, puts it back, and returns true.
void KeepSystemError();
bool Refused(const char* call, std::initializer_list<Detail> details);

}  // namespace tav::trace

#define TAV_TRACE_COMMAND(call) ::tav::trace::CommandScope tavTraceCommand(call)
#define TAV_TRACE_RESULT(value) ::tav::trace::Result(value)
#define TAV_TRACE_RAISE(number) ::tav::trace::Raised(number)
#define TAV_TRACE_HOST_ERROR(number) ::tav::trace::HostError(number)
// `failed`, evaluated once; when true, the refusal line of system call `call` is written
// first, with the details given (trace::Text, Number, Handle, Note, DialogError).
// For a condition that decides what the command does next: an if's, never a ternary's,
// so that the condition stays in sight.
#define TAV_FAILED(failed, call, ...) \
    ((failed) ? (::tav::trace::KeepSystemError(), ::tav::trace::Refused(call, {__VA_ARGS__})) : false)
// The same as a statement of its own, where the command's next step does not hang on it:
// `failed` must have no side effects, for the product build does not evaluate it.
#define TAV_REFUSED_IF(failed, call, ...) ((void)TAV_FAILED(failed, call, __VA_ARGS__))

#else

#define TAV_TRACE_COMMAND(call) ((void)0)
#define TAV_TRACE_RESULT(value) ((void)0)
#define TAV_TRACE_RAISE(number) ((void)0)
#define TAV_TRACE_HOST_ERROR(number) ((void)0)
#define TAV_FAILED(failed, call, ...) (failed)
#define TAV_REFUSED_IF(failed, call, ...) ((void)0)

#endif
