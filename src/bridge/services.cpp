#include "bridge/services.h"

#include <cstring>

#include "bridge/trace.h"

namespace tav {

// Null while no request runs; a nested request sets its own and then restores the outer one.
const void* UnwindTarget = nullptr;

uint32_t detail::Call(ServiceCall& call) {
    call.status = 0;
    Host.callback(&call);
    if ((call.code == ServiceRaiseError || call.code == ServiceRaiseErrorAlt) && UnwindTarget != nullptr) {
        TAV_TRACE_HOST_ERROR(static_cast<int32_t>(call.param0));
        throw HostUnwind{};
    }
    return call.param0;
}

void ReturnValue(const HostValue* value) {
    TAV_TRACE_RESULT(value);
    CallService(ServiceReturnValue, value);
}

void ReturnInteger(int32_t value, int16_t width) {
    HostValue v = ZeroValue();
    v.type = 'I';
    v.width = width;
    v.intValue = value;
    ReturnValue(&v);
}

void ReturnLogical(uint32_t flag) {
    HostValue v = ZeroValue();
    v.type = 'L';
    // A logical travels in the length field, as 1 or 0, not in the integer.
    v.length = flag != 0 ? 1 : 0;
    ReturnValue(&v);
}

void ReturnString(const char* text) {
    size_t length = std::strlen(text);
    uint8_t* data = nullptr;
    // Allocated locked, written, unlocked: the block goes to the host unlocked.
    MemHandle h = AllocLockedHandle(static_cast<uint32_t>(length + 1), data);
    if (h == 0) return;
    {
        LockedHandle block;
        block.adopt(h, data);
        // The terminator is copied but not counted: "abc" fills 4 bytes and has length 3.
        std::memcpy(block.data(), text, length + 1);
    }
    HostValue v = ZeroValue();
    v.type = 'H';
    v.width = 0;
    v.length = static_cast<uint32_t>(length);
    v.handle = h;
    ReturnValue(&v);
}

// The block stays with the caller's guard, which still frees it.
void ReturnCopiedText(const OwnedHandle& block, uint32_t length) {
    HostValue v = ZeroValue();
    v.type = 'C';
    v.length = length;
    v.handle = block.get();
    ReturnValue(&v);
}

void ReturnArgumentText(const HostValue& argument) { ReturnValue(&argument); }

void RaiseError(int32_t number) {
    TAV_TRACE_RAISE(number);
    CallService(ServiceRaiseError, number);
    // A host that lets the error pass still must not see the command go on.
    throw HostUnwind{};
}

HostValue IntegerValue(int32_t value) {
    HostValue v = ZeroValue();
    v.type = 'I';
    v.width = IntegerWidth;
    v.intValue = value;
    return v;
}

}  // namespace tav
