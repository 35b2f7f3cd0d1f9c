// Trimming and line joining: the trim's scan, and the commands.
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

constexpr ByteClass CarriageReturn = ClassOf(ByteSet{'\r'});

}  // namespace

TextSpan CtrimSpan(const uint8_t* t, int32_t n, int32_t flags) {
    if (n <= 0) return {};
    int32_t start = 0;
    if ((flags & CtrimNoLeading) == 0) {
        // The leading trim of flags 8 exactly (so without zeros) leaves spaces and TABs.
        const ByteClass& skip = flags == CtrimKeepLeadingSpaceTab ? LineBlankClass
                                : (flags & CtrimSkipZeros)        ? BlankOrZeroClass
                                                                  : BlankClass;
        start = FindNotIn(t, n, skip);
        if (start == n) return {};
    }

    int32_t end = n - 1;
    if ((flags & CtrimNoTrailing) == 0) {
        // Nothing below `start` can end the text: those bytes were skipped as blanks, and
        // where zeros were skipped too, the byte at `start` is no blank and stops the scan.
        const int32_t last = FindLastNotIn(t + start, n - start, BlankClass);
        if (last < 0) return {};
        end = start + last;

        if (flags & CtrimFirstLine) {
            const int32_t cr = start + FindIn(t + start, end - start, CarriageReturn);
            if (cr < end) {
                // Only the first CR counts: blanks alone before it leave the end where it is.
                const int32_t before = FindLastNotIn(t + start, cr - start, BlankClass);
                if (before >= 0) end = start + before;
            }
        }
    }
    return SpanFromTo(start, end);
}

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
