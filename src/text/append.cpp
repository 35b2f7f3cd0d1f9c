// Appending to a memory variable's text, and the command.
//   ADDS2TOS1(@variable, addition [, options])   nothing; the addition is appended to the
//                                                variable's text, with line breaks on request
// The addition is resolved like any text argument, but a field's contents are read straight
// into the grown value.
#include <cstring>
#include <optional>

#include "bridge/args.h"
#include "bridge/commands.h"
#include "bridge/host_services.h"
#include "bridge/services.h"
#include "text/engine/kernels.h"
#include "text/text_arg.h"

namespace tav {

namespace {

enum AppendOption : uint32_t {
    BreakBefore = 1,         // a line break between a non-empty old text and the addition
    BreakAfter = 2,          // a line break after the addition
    CarriageReturnOnly = 4,  // the line break is CR alone
};

constexpr uint8_t LineBreak[] = {'\r', '\n'};

// The whole command but the raise: every guard is gone when it returns, so its error
// can be raised with nothing held.
int32_t AppendText(ArgBlock* args) {
    const uint32_t options = static_cast<uint32_t>(RawIntegerArgOr(args, 3, 0));
    const uint32_t breakLength = (options & CarriageReturnOnly) ? 1 : 2;

    int32_t pendingError = 0;
    TextArg addition;
    const RecordForm added = FormOf(args->arg(2));
    const bool fromField = added.kind == RecordForm::Field;
    if (!fromField) {
        if (!ResolveText(added, addition, pendingError)) {
            // A variable that holds no text cannot be appended; a value of another type
            // is simply nothing to append.
            if (pendingError == 0 && added.kind == RecordForm::Variable) return ErrorWrongType;
            return pendingError;
        }
        if (addition.length == 0) return 0;
    }

    const RecordForm target = FormOf(args->arg(1));
    if (target.kind != RecordForm::Variable) return ErrorWrongType;
    LoadedVariable loaded(*target.ref);
    if (loaded.error() != 0) return loaded.error();
    if (!loaded.isText()) return ErrorWrongType;
    HostValue& value = loaded.value();

    // A field is located once the target is known to take it; its bytes go straight into
    // the grown value, so they need no block of their own.
    std::optional<FieldContents> field;
    if (fromField) {
        field.emplace(*added.ref);
        if (field->error() != 0) return field->error();
        if (field->size() == 0) return 0;
        field->seek();
    }
    const uint32_t additionLength = fromField ? field->size() : static_cast<uint32_t>(addition.length);

    const uint32_t oldLength = value.length;
    const bool before = (options & BreakBefore) && oldLength > 0;
    const bool after = (options & BreakAfter) != 0;
    const uint64_t newLength = uint64_t{oldLength} + additionLength + (before ? breakLength : 0) +
                               (after ? breakLength : 0);
    if (newLength > 0xFFFFFFFFu) return ErrorNoMemory;

    OwnedHandle fresh;
    if (!loaded.copy()) {
        // An empty value may come without a block; it then gets one of its own.
        fresh.reset(AllocHandle(static_cast<uint32_t>(newLength)));
        if (!fresh) return ErrorNoMemory;
        value.handle = fresh.get();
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
        if (!field->read(out, additionLength)) return ErrorNoMemory;
    } else {
        CopyBytes(out, addition.bytes, static_cast<int32_t>(additionLength));
    }
    out += additionLength;
    if (after) std::memcpy(out, LineBreak, breakLength);

    value.length = static_cast<uint32_t>(newLength);
    // A refused store leaves the variable its old text, and its error is raised.
    return StoreValue(*target.ref, value);
}

}  // namespace

void TAV_FASTCALL ADDS2TOS1(ArgBlock* args) {
    if (const int32_t error = AppendText(args)) RaiseError(error);
}

}  // namespace tav
