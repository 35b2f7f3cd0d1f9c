// The mouse cursor through the system, and the host's answer whether a name is known.
#include "bridge/commands.h"
#include "bridge/handles.h"
#include "bridge/services.h"
#include "platform/win32.h"
#include "windows/geometry.h"

namespace tav {

void TAV_FASTCALL SHOWCURSOR(ArgBlock*) { ReturnInteger(ShowCursor(TRUE)); }

void TAV_FASTCALL HIDECURSOR(ArgBlock*) { ReturnInteger(ShowCursor(FALSE)); }

void TAV_FASTCALL SETCURSOR(ArgBlock* args) {
    int32_t n = args->has(1) && IsInteger(args->arg(1)) ? args->arg(1).value.intValue : 0;
    SetCursor(LoadCursorA(nullptr, n == 1 ? IDC_WAIT : IDC_ARROW));
}

namespace {

constexpr int32_t LowestArea = -1;
constexpr int32_t HighestArea = 32767;

enum class Lookup { Answered, OutOfRange, NoMemory };

// Asks the host about the name in the given area (or the default one); `found` holds
// its yes or no. The reference the host builds is not wanted, only whether it could.
Lookup LookUpName(ArgBlock* args, bool& found) {
    TerminatedText name(args->arg(1).value);
    if (!name.ok()) return Lookup::NoMemory;
    int32_t area = 0;
    if (args->has(2)) {
        const ArgRecord& given = args->arg(2);
        if (!IsInteger(given) || given.value.intValue < LowestArea || given.value.intValue > HighestArea)
            return Lookup::OutOfRange;
        area = given.value.intValue;
    }
    int32_t index = Signed(CallService(ServiceFindName, name.c_str()));
    if (index >= 0) {
        uint8_t ref[ResolvedRefSize] = {};
        found = CallService(ServiceResolveName, static_cast<uint32_t>(index), area, ref) != 0;
    }
    return Lookup::Answered;
}

}  // namespace

void TAV_FASTCALL VARORFIELD(ArgBlock* args) {
    bool found = false;
    if (LookUpName(args, found) == Lookup::NoMemory) RaiseError(ErrorNoMemory);
    ReturnInteger(found ? 1 : 0);
}

}  // namespace tav
