// ENCRYPT and DECRYPT share one handler: the transformation is its own inverse, so the
// handler need not know which name was called.
#include "files/cipher.h"

#include <cstring>

#include "bridge/commands.h"
#include "bridge/handles.h"
#include "bridge/services.h"

namespace tav {

using namespace cipher;

void ApplyCipher(const char* key, uint8_t* text, uint32_t n) {
    const size_t k = strnlen(key, MaxKeyBytes);
    if (k < MinKeyBytes) return;

    int32_t sum = SeedStart;
    for (size_t p = 0; p < k; ++p) sum += static_cast<int32_t>(p) + static_cast<int8_t>(key[p]);
    while (sum < SeedFloor) sum *= SeedGrowth;

    // The stream depends on the key and on n only, so both directions compute the same.
    // The step is worked in 64 bits: for texts below 2 GB it is the 32-bit value.
    int32_t b = ((sum / SeedDivisor - SeedAdjust) % KeyModulus) + KeyShift;
    const int64_t length = n;
    const uint8_t first = static_cast<uint8_t>(key[0]);
    for (uint32_t i = 0; i < n; ++i) {
        b = static_cast<int32_t>((b + static_cast<int64_t>(i) - length - StepOffset) % KeyModulus) + KeyShift;
        const uint8_t x = text[i] ^ static_cast<uint8_t>(b) ^ first;
        if (x != 0) text[i] = x;
    }
}

namespace {

// The key as a terminated string of at most 32 bytes. The signature lets only a
// character value through.
void CopyKey(const HostValue& value, char (&key)[MaxKeyBytes + 1]) {
    key[0] = 0;
    LockedHandle block(value.handle);
    if (block.data() == nullptr) return;
    uint32_t n = value.length < MaxKeyBytes ? value.length : MaxKeyBytes;
    std::memcpy(key, block.data(), n);
    key[n] = 0;
}

// A field's contents, read into a block of the command's own and returned transformed;
// the field itself is not written. Answers the error to raise, 0 for none.
int32_t CipherField(HostRef& ref, const char* key) {
    uint32_t channel = CallService(ServiceGetAreaChannel, static_cast<int32_t>(ref.where));
    int32_t position = Signed(CallService(ServiceGetFieldOffset, &ref));
    if (position < 0) return ErrorFromAnswer(position);
    int32_t size = Signed(CallService(ServiceGetFieldLength, &ref));
    uint32_t n = size > 0 ? static_cast<uint32_t>(size) : 0;
    CallService(ServiceSeekChannel, channel, position, 0);

    OwnedHandle owned(AllocHandle(n));
    if (!owned) return ErrorNoMemory;
    LockedHandle block(owned.get());
    if (Signed(CallService(ServiceReadChannel, channel, block.data(), n, 1)) != static_cast<int32_t>(n))
        return ErrorNoMemory;
    ApplyCipher(key, block.data(), n);
    HostValue result = ZeroValue();
    result.type = 'C';
    result.length = n;
    result.handle = owned.get();
    ReturnValue(&result);
    return 0;
}

// A memory variable: changed in place, stored back, and returned.
int32_t CipherVariable(HostRef& ref, const char* key) {
    HostValue value = ZeroValue();
    int32_t answer = Signed(CallService(ServiceLoadReference, &ref, &value));
    if (answer < 0) return ErrorFromAnswer(answer);
    OwnedHandle owned(value.handle);  // the loaded copy is ours, whatever its type
    if (value.type != 'C' && value.type != 'V') return ErrorWrongType;
    LockedHandle block(value.handle);
    ApplyCipher(key, block.data(), value.length);
    answer = Signed(CallService(ServiceStoreReference, &ref, &value));
    if (answer < 0) return ErrorFromAnswer(answer);
    ReturnValue(&value);
    return 0;
}

int32_t Cipher(ArgBlock* args) {
    char key[MaxKeyBytes + 1];
    CopyKey(args->arg(2).value, key);

    ArgRecord& text = args->arg(1);
    switch (text.type) {
    case 'C':
    case 'V': {
        LockedHandle block(text.value.handle);
        ApplyCipher(key, block.data(), text.value.length);
        block.unlock();
        ReturnValue(&text.value);
        return 0;
    }
    case 'R':
        return text.ref.where >= 1 ? CipherField(text.ref, key) : CipherVariable(text.ref, key);
    default:
        return ErrorWrongType;
    }
}

}  // namespace

void TAV_FASTCALL TextCipher(ArgBlock* args) {
    if (int32_t error = Cipher(args); error != 0) RaiseError(error);
}

}  // namespace tav
