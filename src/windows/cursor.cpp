// The mouse cursor, through the system, and whether a name is known to the host.
//   SHOWCURSOR(), HIDECURSOR()   the system's display count afterwards
//   SETCURSOR([shape])           1: the hourglass; anything else: the arrow
//   VARORFIELD(name [, area])    1 when the name denotes a variable or a field there, else 0
#include "bridge/args.h"
#include "bridge/commands.h"
#include "bridge/handles.h"
#include "bridge/host_services.h"
#include "bridge/services.h"
#include "bridge/trace.h"
#include "platform/win32.h"

namespace tav {

void TAV_FASTCALL SHOWCURSOR(ArgBlock*) { ReturnInteger(ShowCursor(TRUE)); }

void TAV_FASTCALL HIDECURSOR(ArgBlock*) { ReturnInteger(ShowCursor(FALSE)); }

void TAV_FASTCALL SETCURSOR(ArgBlock* args) {
    const LPCSTR shape = IntegerArgOr(args, 1, 0) == 1 ? IDC_WAIT : IDC_ARROW;
    const HCURSOR cursor = LoadCursorA(nullptr, shape);
    TAV_REFUSED_IF(cursor == nullptr, "LoadCursorA", trace::Number("cursor", reinterpret_cast<uintptr_t>(shape)));
    SetCursor(cursor);
}

namespace {

constexpr int32_t LowestArea = -1;
constexpr int32_t HighestArea = 32767;

// Asks the host whether the name is known in the area (by default 0). `found` stays false
// for an area out of range or not an I. False when the name's block could not grow for its
// terminator. The name's type letter is the host's to check.
bool LookUpName(ArgBlock* args, bool& found) {
    TerminatedText name(RawValue(args->arg(1)));
    if (!name.ok()) return false;
    const std::optional<int32_t> area = CheckedIntegerArgWithin(args, 2, LowestArea, HighestArea, 0);
    if (!area) return true;
    const int32_t index = FindName(name.c_str());
    if (index >= 0) found = NameResolves(static_cast<uint32_t>(index), *area);
    return true;
}

}  // namespace

void TAV_FASTCALL VARORFIELD(ArgBlock* args) {
    bool found = false;
    if (!LookUpName(args, found)) RaiseError(ErrorNoMemory);
    ReturnInteger(found ? 1 : 0);
}

}  // namespace tav
