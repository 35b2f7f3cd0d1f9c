// The text cipher, and the commands that apply it.
//   ENCRYPT(text, key), DECRYPT(text, key)   the text transformed; a variable's text is also
//                                            stored back, a field is only read
// Both share one handler: the transformation is its own inverse, so the handler need not
// know which name was called.
#include "files/cipher.h"

#include <cstring>

#include "bridge/args.h"
#include "bridge/commands.h"
#include "bridge/handles.h"
#include "bridge/host_services.h"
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

// The key as a terminated string of at most 32 bytes. Its type letter is not tested: the
// signature lets only a character value through.
void CopyKey(const HostValue& value, char (&key)[MaxKeyBytes + 1]) {
    key[0] = 0;
    const RecordText given(value);
    if (given.bytes() == nullptr) return;
    const uint32_t n = given.length() < MaxKeyBytes ? given.length() : MaxKeyBytes;
    std::memcpy(key, given.bytes(), n);
    key[n] = 0;
}

// A field's contents, read into a block of the command's own and returned transformed;
// the field itself is not written. Returns the error to raise, 0 for none.
int32_t CipherField(HostRef& ref, const char* key) {
    FieldContents field(ref);
    if (field.error() != 0) return field.error();
    const uint32_t n = field.size();
    field.seek();

    OwnedHandle owned(AllocHandle(n));
    if (!owned) return ErrorNoMemory;
    LockedHandle block(owned.get());
    if (!field.read(block.data(), n)) return ErrorNoMemory;
    ApplyCipher(key, block.data(), n);
    ReturnCopiedText(owned, n);
    return 0;
}

// A memory variable: changed in place, stored back, and returned.
int32_t CipherVariable(HostRef& ref, const char* key) {
    LoadedVariable loaded(ref);
    if (loaded.error() != 0) return loaded.error();
    if (!loaded.isText()) return ErrorWrongType;
    HostValue& value = loaded.value();
    LockedHandle block(value.handle);
    ApplyCipher(key, block.data(), value.length);
    if (int32_t error = StoreValue(ref, value)) return error;
    ReturnLoadedValue(loaded);
    return 0;
}

int32_t Cipher(ArgBlock* args) {
    char key[MaxKeyBytes + 1];
    CopyKey(RawValue(args->arg(2)), key);

    const RecordForm given = FormOf(args->arg(1));
    switch (given.kind) {
    case RecordForm::Text: {
        RecordText bytes(*given.text);
        ApplyCipher(key, bytes.bytes(), bytes.length());
        bytes.unlock();
        ReturnArgumentText(*given.text);
        return 0;
    }
    case RecordForm::Field: return CipherField(*given.ref, key);
    case RecordForm::Variable: return CipherVariable(*given.ref, key);
    default: return ErrorWrongType;
    }
}

}  // namespace

void TAV_FASTCALL TextCipher(ArgBlock* args) {
    if (int32_t error = Cipher(args); error != 0) RaiseError(error);
}

}  // namespace tav
