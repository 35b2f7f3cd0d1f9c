#include <cstring>

#include "bridge/commands.h"
#include "bridge/services.h"
#include "text/text_arg.h"

namespace tav {

namespace {

enum AppendOption : uint32_t {
    BreakBefore = 1,         // a line break between a non-empty old text and the addition
    BreakAfter = 2,          // a line break after the addition
    CarriageReturnOnly = 4,  // the line break is CR alone
};

constexpr uint8_t LineBreak[] = {'\r', '\n'};

bool IsCharacterType(char type) { return type == 'C' || type == 'V'; }

// A field addition, sized and positioned but not read: its bytes go straight into the
// grown value, so they need no block of their own.
struct FieldAddition {
    uint32_t channel = 0;
    int32_t size = 0;
};

// Finds where the field's contents lie and seeks there. Answers an error number, or 0;
// `size` stays 0 for a field with empty contents.
int32_t LocateField(HostRef& ref, FieldAddition& field) {
    field.channel = CallService(ServiceGetAreaChannel, static_cast<int32_t>(ref.where));
    const int32_t position = Signed(CallService(ServiceGetFieldOffset, &ref));
    if (position < 0) return ErrorFromAnswer(position);
    const int32_t size = Signed(CallService(ServiceGetFieldLength, &ref));
    if (size <= 0) return 0;
    CallService(ServiceSeekChannel, field.channel, position, 0);
    field.size = size;
    return 0;
}

// The whole command but the raise: every guard is gone when it returns, so the error
// it answers can be raised with nothing held.
int32_t AppendText(ArgBlock* args) {
    const uint32_t options = args->has(3) ? static_cast<uint32_t>(args->arg(3).value.intValue) : 0;
    const uint32_t breakLength = (options & CarriageReturnOnly) ? 1 : 2;

    int32_t pendingError = 0;
    TextArg addition;
    FieldAddition field;
    ArgRecord& added = args->arg(2);
    const bool fromField = added.type == 'R' && added.ref.where >= 1;
    if (!fromField) {
        if (!ResolveTextArg(args, 2, addition, pendingError)) {
            // A variable that holds no text cannot be appended; a value of another type
            // is simply nothing to append.
            if (pendingError == 0 && added.type == 'R') return ErrorWrongType;
            return pendingError;
        }
        if (addition.length == 0) return 0;
    }

    ArgRecord& target = args->arg(1);
    if (target.type != 'R' || target.ref.where >= 1) return ErrorWrongType;
    HostValue value = ZeroValue();
    value.handle = 0;
    const int32_t loaded = Signed(CallService(ServiceLoadReference, &target.ref, &value));
    if (loaded < 0) return ErrorFromAnswer(loaded);
    OwnedHandle owned(value.handle);
    if (!IsCharacterType(value.type)) return ErrorWrongType;

    if (fromField) {
        if (int32_t error = LocateField(added.ref, field)) return error;
        if (field.size == 0) return 0;
    }
    const uint32_t additionLength = fromField ? static_cast<uint32_t>(field.size) : static_cast<uint32_t>(addition.length);

    const uint32_t oldLength = value.length;
    const bool before = (options & BreakBefore) && oldLength > 0;
    const bool after = (options & BreakAfter) != 0;
    const uint64_t newLength = uint64_t{oldLength} + additionLength + (before ? breakLength : 0) + (after ? breakLength : 0);
    if (newLength > 0xFFFFFFFFu) return ErrorNoMemory;

    if (!owned) {
        // An empty value may come without a block; it then gets one of its own.
        owned.reset(AllocHandle(static_cast<uint32_t>(newLength)));
        if (!owned) return ErrorNoMemory;
        value.handle = owned.get();
    } else if (ResizeHandle(value.handle, static_cast<uint32_t>(newLength)) == 0) {
        return ErrorNoMemory;
    }

    LockedHandle lock(value.handle);
    uint8_t* out = lock.data() + oldLength;
    if (before) {
        std::memcpy(out, LineBreak, breakLength);
        out += breakLength;
    }
    if (fromField) {
        const int32_t read = Signed(CallService(ServiceReadChannel, field.channel, out, field.size, 1));
        if (read != field.size) return ErrorNoMemory;
    } else {
        std::memcpy(out, addition.bytes, additionLength);
    }
    out += additionLength;
    if (after) std::memcpy(out, LineBreak, breakLength);

    value.length = static_cast<uint32_t>(newLength);
    // The host answers a negative number when it refused the value: the variable kept
    // its old text, and the caller must hear of it.
    const int32_t stored = Signed(CallService(ServiceStoreReference, &target.ref, &value));
    if (stored < 0) return ErrorFromAnswer(stored);
    return 0;
}

}  // namespace

void TAV_FASTCALL ADDS2TOS1(ArgBlock* args) {
    if (const int32_t error = AppendText(args)) RaiseError(error);
}

}  // namespace tav
