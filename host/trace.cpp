/*
 * Turns a recorded service call into one line of text: code, name, decoded arguments and outcome.
 * The arguments are already a finished text in brackets, so nothing here reads the library's
 * memory.
 */
#include "trace.h"

#include "bridge/abi.h"

namespace tavhost {

const char* ServiceName(int32_t code) {
    switch (code) {
    case tav::ServiceReturnValue: return "ReturnValue";
    case tav::ServiceGetAreaChannel: return "GetAreaChannel";
    case tav::ServiceGetFieldOffset: return "GetFieldOffset";
    case tav::ServiceGetFieldLength: return "GetFieldLength";
    case tav::ServiceStoreReference: return "StoreReference";
    case tav::ServiceLoadReference: return "LoadReference";
    case tav::ServiceReadChannel: return "ReadChannel";
    case tav::ServiceSeekChannel: return "SeekChannel";
    case tav::ServiceGetWindowEdge: return "GetWindowEdge";
    case tav::ServiceWindowCommand: return "WindowCommand";
    case tav::ServiceGetCurrentWindow: return "GetCurrentWindow";
    case tav::ServiceGetWindowTitle: return "GetWindowTitle";
    case tav::ServiceGetWindowCursor: return "GetWindowCursor";
    case tav::ServiceGetMousePosition: return "GetMousePosition";
    case tav::ServiceRaiseError: return "RaiseError";
    // Both raise codes share a name, and the number in front of it in the trace line tells them
    // apart.
    case tav::ServiceRaiseErrorAlt: return "RaiseError";
    case tav::ServiceResolveName: return "ResolveName";
    case tav::ServiceFindName: return "FindName";
    case tav::ServiceGetSystemWindow: return "GetSystemWindow";
    case tav::ServiceLookupWindow: return "LookupWindow";
    default: return "?";
    }
}

std::string TraceEntry::describe() const {
    std::string out = std::to_string(code) + " " + ServiceName(code) + arguments;
    // Raised is tested first, so such an entry shows no answer.
    if (raised) return out + " -> raised";
    // The signed form lets an answer of 0xFFFFFFFF read as -1.
    if (answered) return out + " -> " + std::to_string(signedAnswer());
    return out;
}

}  // namespace tavhost
