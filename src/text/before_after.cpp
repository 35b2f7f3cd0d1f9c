// Cutting a text at the first occurrence of a search text: the commands (their scans are in
// before_after_spans.h).
//   BEFOREATC(search, text [, flags])   the trimmed text before it
//   AFTERATC(search, text [, flags])    the trimmed text after it
#include "text/before_after.h"

#include "bridge/args.h"
#include "bridge/commands.h"
#include "bridge/services.h"
#include "text/before_after_spans.h"
#include "text/span_result.h"

namespace tav {

namespace {

using SpanOf = TextSpan (*)(const uint8_t*, int32_t, const uint8_t*, int32_t, int32_t);

// The search text is argument 1, the text cut is argument 2; when argument 1 gives no
// text, argument 2 is never looked at. The result is handed over while both are held; the
// pending error is answered, and raised once they are released.
int32_t HandOverCut(ArgBlock* args, SpanOf spanOf) {
    int32_t pendingError = 0;
    TextArg search;
    TextArg text;
    TextResult result;
    if (ResolveText(args->arg(1), search, pendingError) && ResolveText(args->arg(2), text, pendingError)) {
        const int32_t flags = RawIntegerArgOr(args, 3, 0);
        const TextSpan span = spanOf(search.bytes, search.length, text.bytes, text.length, flags);
        AssignSpan(result, text.bytes, span, CutCase(flags), pendingError);
    }
    ReturnText(result, pendingError);
    return pendingError;
}

void Cut(ArgBlock* args, SpanOf spanOf) {
    if (const int32_t error = HandOverCut(args, spanOf)) RaiseError(error);
}

}  // namespace

void TAV_FASTCALL BEFOREATC(ArgBlock* args) { Cut(args, BeforeSpan); }

void TAV_FASTCALL AFTERATC(ArgBlock* args) { Cut(args, AfterSpan); }

}  // namespace tav
