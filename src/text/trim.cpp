// Trimming and line joining: the commands (CTRIM's scan is inline in trim.h).
//   CTRIM(text [, flags])   the text without its leading and trailing blanks, as the flags ask
//   TO1LINE(text)           the lines joined: every CR becomes "; ", every LF goes
#include "text/trim.h"

#include "bridge/args.h"
#include "bridge/commands.h"
#include "bridge/services.h"
#include "text/engine/byte_sets.h"
#include "text/engine/kernels.h"
#include "text/span_result.h"

namespace tav {

namespace {

// Each hands its command's result over while the text is held, and answers the pending
// error, which the command raises once the text is released.
int32_t HandOverTrimmed(ArgBlock* args) {
    int32_t pendingError = 0;
    TextArg text;
    TextResult result;
    if (ResolveText(args->arg(1), text, pendingError) && text.length > 0) {
        const int32_t flags = RawIntegerArgOr(args, 2, 0);
        AssignSpan(result, text.bytes, CtrimSpan(text.bytes, text.length, flags), CtrimCase(flags), pendingError);
    }
    ReturnText(result, pendingError);
    return pendingError;
}

int32_t HandOverJoined(ArgBlock* args) {
    int32_t pendingError = 0;
    TextArg text;
    TextResult result;
    if (ResolveText(args->arg(1), text, pendingError) && text.length > 0) {
        // A text of line feeds only joins to nothing: its block is still asked for, so a
        // host out of blocks hears of it the same way whatever the text.
        const uint32_t length = JoinedSize(text.bytes, text.length);
        if (uint8_t* out = result.allocate(length, pendingError)) JoinLineBreaks(text.bytes, text.length, out, length);
    }
    ReturnText(result, pendingError);
    return pendingError;
}

}  // namespace

void TAV_FASTCALL CTRIM(ArgBlock* args) {
    if (const int32_t error = HandOverTrimmed(args)) RaiseError(error);
}

void TAV_FASTCALL TO1LINE(ArgBlock* args) {
    if (const int32_t error = HandOverJoined(args)) RaiseError(error);
}

}  // namespace tav
