#include "text/text_arg.h"

#include <cstring>

#include "bridge/services.h"

namespace tav {

namespace {

bool IsCharacterType(char type) { return type == 'C' || type == 'V'; }

bool ResolveVariable(HostRef& ref, TextArg& arg, int32_t& pendingError) {
    HostValue loaded = ZeroValue();
    loaded.handle = 0;
    int32_t status = Signed(CallService(ServiceLoadReference, &ref, &loaded));
    if (status < 0) {
        pendingError = ErrorFromAnswer(status);
        return false;
    }
    if (!IsCharacterType(loaded.type)) {
        FreeHandle(loaded.handle);  // a copy the host may have made is ours to drop
        return false;
    }
    arg.source = TextSource::VariableCopy;
    arg.ownHandle = loaded.handle;
    LockHandle(arg.ownHandle);
    arg.bytes = HandlePointer(arg.ownHandle);
    arg.length = static_cast<int32_t>(loaded.length);
    return true;
}

bool ResolveField(HostRef& ref, TextArg& arg, int32_t& pendingError) {
    uint32_t channel = CallService(ServiceGetAreaChannel, static_cast<int32_t>(ref.where));
    int32_t position = Signed(CallService(ServiceGetFieldOffset, &ref));
    if (position < 0) {
        pendingError = ErrorFromAnswer(position);
        return false;
    }
    int32_t size = Signed(CallService(ServiceGetFieldLength, &ref));
    if (size <= 0) return false;
    CallService(ServiceSeekChannel, channel, position, 0);
    arg.source = TextSource::FieldCopy;
    arg.ownHandle = AllocHandle(static_cast<uint32_t>(size));
    if (arg.ownHandle == 0) {
        pendingError = ErrorNoMemory;
        return false;
    }
    LockHandle(arg.ownHandle);
    uint8_t* buffer = HandlePointer(arg.ownHandle);
    arg.bytes = buffer;
    int32_t read = Signed(CallService(ServiceReadChannel, channel, buffer, size, 1));
    if (read != size) {
        pendingError = ErrorNoMemory;
        return false;
    }
    arg.length = size;
    return true;
}

}  // namespace

TextArg::~TextArg() { ReleaseTextArg(*this); }

bool ResolveTextArg(ArgBlock* args, int k, TextArg& arg, int32_t& pendingError) {
    ArgRecord& record = args->arg(k);
    switch (record.type) {
    case 'C':
    case 'V': {
        HostValue& value = record.value;
        arg.source = TextSource::InPlace;
        arg.argHandle = value.handle;
        LockHandle(value.handle);
        arg.bytes = HandlePointer(value.handle);
        arg.length = static_cast<int32_t>(value.length);
        return true;
    }
    case 'R':
        if (record.ref.where < 1) return ResolveVariable(record.ref, arg, pendingError);
        return ResolveField(record.ref, arg, pendingError);
    default:
        return false;
    }
}

void ReleaseTextArg(TextArg& arg) {
    switch (arg.source) {
    case TextSource::NoText:
        break;
    case TextSource::InPlace:
        UnlockHandle(arg.argHandle);
        break;
    case TextSource::FieldCopy:
    case TextSource::VariableCopy:
        UnlockHandle(arg.ownHandle);
        FreeHandle(arg.ownHandle);
        break;
    }
    arg.source = TextSource::NoText;
    arg.bytes = nullptr;
    arg.length = 0;
    arg.argHandle = 0;
    arg.ownHandle = 0;
}

TextResult::TextResult() : value_(ZeroValue()) { value_.type = 'C'; }

TextResult::~TextResult() { freeBlock(); }

uint8_t* TextResult::allocate(uint32_t n, int32_t& pendingError) {
    freeBlock();
    MemHandle h = AllocHandle(n);
    if (h == 0) {
        pendingError = ErrorNoMemory;
        return nullptr;
    }
    owned_.reset(h);
    lock_.lock(h);
    value_.length = n;
    value_.handle = h;
    return lock_.data();
}

void TextResult::assign(const uint8_t* bytes, uint32_t n, int32_t& pendingError) {
    if (n == 0) return;
    if (uint8_t* out = allocate(n, pendingError)) std::memcpy(out, bytes, n);
}

void TextResult::freeBlock() {
    lock_.unlock();
    owned_.reset();
    value_.length = 0;
    value_.handle = 0;
}

void ReturnText(TextResult& result, int32_t pendingError) {
    if (pendingError == 0) ReturnValue(&result.value());
    result.freeBlock();
}

namespace {

void ReleaseAndRaise(int32_t pendingError, TextArg& first, TextArg* second) {
    ReleaseTextArg(first);
    if (second != nullptr) ReleaseTextArg(*second);
    if (pendingError != 0) RaiseError(pendingError);
}

}  // namespace

void FinishText(TextResult& result, int32_t pendingError, TextArg& first, TextArg* second) {
    ReturnText(result, pendingError);
    ReleaseAndRaise(pendingError, first, second);
}

void FinishInteger(int32_t value, int32_t pendingError, TextArg& first, TextArg* second) {
    ReleaseAndRaise(pendingError, first, second);
    ReturnInteger(value);
}

void FinishLogical(bool value, int32_t pendingError, TextArg& first, TextArg* second) {
    ReleaseAndRaise(pendingError, first, second);
    ReturnLogical(value ? 1 : 0);
}

}  // namespace tav
