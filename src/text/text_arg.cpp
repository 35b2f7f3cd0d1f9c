#include "text/text_arg.h"

#include "bridge/args.h"
#include "bridge/host_services.h"
#include "bridge/services.h"

namespace tav {

namespace {

bool ResolveVariable(HostRef& ref, TextArg& arg, int32_t& pendingError) {
    LoadedVariable loaded(ref);
    if (loaded.error() != 0) {
        pendingError = loaded.error();
        return false;
    }
    // A value of another type is no text; the guard drops any block that came with it.
    if (!loaded.isText()) return false;
    arg.source = TextSource::VariableCopy;
    arg.length = static_cast<int32_t>(loaded.value().length);
    // From here the block is arg's to free, no longer the loader's.
    arg.ownHandle = loaded.release();
    arg.bytes = LockHandle(arg.ownHandle);
    return true;
}

bool ResolveField(HostRef& ref, TextArg& arg, int32_t& pendingError) {
    FieldContents field(ref);
    if (field.error() != 0) {
        pendingError = field.error();
        return false;
    }
    // An empty field is no text and no error, unlike an empty character value, which resolves with
    // length 0: ATDELIM answers 0 for the first and -1 for the second.
    if (field.size() == 0) return false;
    field.seek();
    arg.source = TextSource::FieldCopy;
    arg.ownHandle = AllocHandle(field.size());
    if (arg.ownHandle == 0) {
        pendingError = ErrorNoMemory;
        return false;
    }
    uint8_t* buffer = LockHandle(arg.ownHandle);
    arg.bytes = buffer;
    // The buffer is already recorded in arg, so after a failed read the guard still unlocks and
    // frees it.
    if (!field.read(buffer, field.size())) {
        pendingError = ErrorNoMemory;
        return false;
    }
    arg.length = static_cast<int32_t>(field.size());
    return true;
}

// Releases what `arg` holds; afterwards it holds nothing.
void ReleaseTextArg(TextArg& arg) {
    switch (arg.source) {
    case TextSource::NoText: break;
    case TextSource::InPlace: UnlockHandle(arg.argHandle); break;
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

}  // namespace

TextArg::~TextArg() { ReleaseTextArg(*this); }

bool ResolveText(const RecordForm& form, TextArg& arg, int32_t& pendingError) {
    switch (form.kind) {
    case RecordForm::Text:
        arg.source = TextSource::InPlace;
        arg.argHandle = form.text->handle;
        arg.bytes = LockHandle(form.text->handle);
        arg.length = static_cast<int32_t>(form.text->length);
        return true;
    case RecordForm::Variable: return ResolveVariable(*form.ref, arg, pendingError);
    case RecordForm::Field: return ResolveField(*form.ref, arg, pendingError);
    default: return false;
    }
}

uint8_t* TextResult::allocate(uint32_t n, int32_t& pendingError) {
    // A second call drops the earlier block first.
    freeBlock();
    uint8_t* data = nullptr;
    MemHandle h = AllocLockedHandle(n, data);
    if (h == 0) {
        pendingError = ErrorNoMemory;
        return nullptr;
    }
    owned_.reset(h);
    lock_.adopt(h, data);
    length_ = n;
    return lock_.data();
}

void TextResult::freeBlock() {
    // The lock goes before the block it points into.
    lock_.unlock();
    owned_.reset();
    length_ = 0;
}

void ReturnText(TextResult& result, int32_t pendingError) {
    if (pendingError == 0) ReturnCopiedText(result.owned_, result.length_);
    result.freeBlock();
}

}  // namespace tav
