// How a text command reads a text argument (a character value in place, a memory
// variable's loaded copy, or a table field's contents) and hands its result back. Three
// commands tell a text's form with the same FormOf but read it their own way: ITHCHAR reads
// the one byte it needs, ADDS2TOS1 reads a field straight into the grown variable, and the
// cipher (files/) works on its text where it lies.
#pragma once

#include <cstdint>

#include "bridge/abi.h"
#include "bridge/args.h"
#include "bridge/handles.h"
#include "bridge/services.h"

namespace tav {

enum class TextSource : uint8_t { NoText, InPlace, FieldCopy, VariableCopy };

// One resolved text argument. The guard releases what it holds when it goes, so an error
// that unwinds from a host service leaves nothing locked or allocated.
struct TextArg {
    TextSource source = TextSource::NoText;
    const uint8_t* bytes = nullptr;  // not terminated; valid until the release
    int32_t length = 0;
    MemHandle argHandle = 0;  // the argument's own value (InPlace)
    MemHandle ownHandle = 0;  // the copy the command owns (FieldCopy, VariableCopy)

    TextArg() = default;
    ~TextArg();
    TextArg(const TextArg&) = delete;
    TextArg& operator=(const TextArg&) = delete;
};

// Resolves a text argument by its form (FormOf reads a required record whatever the count
// says). True for a text: a C or V value or a variable's text, possibly empty, or a field's
// contents of one byte or more. False for no text (an empty field, a variable that holds
// something else, a record of another type) and for a failure, which sets pendingError.
bool ResolveText(const RecordForm& form, TextArg& arg, int32_t& pendingError);
inline bool ResolveText(ArgRecord& record, TextArg& arg, int32_t& pendingError) {
    return ResolveText(FormOf(record), arg, pendingError);
}

// A text result under construction: its block, when it has one, is the command's and stays
// locked while it is written and until the host has taken its copy (ReturnCopiedText).
class TextResult {
public:
    TextResult() = default;
    ~TextResult() { freeBlock(); }
    TextResult(const TextResult&) = delete;
    TextResult& operator=(const TextResult&) = delete;

    // A block of n bytes for the result, or null with pendingError 182 when none can be had.
    uint8_t* allocate(uint32_t n, int32_t& pendingError);
    void freeBlock();

private:
    friend void ReturnText(TextResult& result, int32_t pendingError);
    OwnedHandle owned_;
    LockedHandle lock_;
    uint32_t length_ = 0;
};

// How a text command ends, so that nothing is held at a raise. Its work runs in a function
// that holds the texts (and the result) in guards and returns the pending error. A text
// result is handed over in that function (ReturnText), before the texts go. An integer
// result is returned by ReturnIntegerOf after the function has returned, and only when
// there is no error to raise:
//
//     int32_t TokenCount(ArgBlock* args, int32_t& count);   // resolves, counts, returns the error
//     void TOKENCOUNT(ArgBlock* args) { ReturnIntegerOf(TokenCount, args); }

// Hands a text result over when no error is pending (the empty text, type C without a block,
// when nothing was built), then frees its block.
void ReturnText(TextResult& result, int32_t pendingError);

// Runs `work`, which returns the pending error and sets the integer; raises the error, or
// returns the integer when there is none.
template <typename Work>
void ReturnIntegerOf(Work work, ArgBlock* args) {
    int32_t result = 0;
    if (const int32_t error = work(args, result)) RaiseError(error);
    ReturnInteger(result);
}

}  // namespace tav
