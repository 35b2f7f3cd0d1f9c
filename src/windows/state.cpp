// Acting on the host's windows: the host carries out each action itself.
#include "bridge/commands.h"
#include "bridge/services.h"
#include "windows/geometry.h"

namespace tav {

namespace {

void ActOnPositive(ArgBlock* args, uint32_t action) {
    const ArgRecord& given = args->arg(1);
    if (IsInteger(given) && given.value.intValue > 0)
        CallService(ServiceWindowCommand, static_cast<uint32_t>(given.value.intValue), action);
}

}  // namespace

void TAV_FASTCALL HSELECTWIN(ArgBlock* args) { ActOnPositive(args, ActionSelect); }
void TAV_FASTCALL HSENDBHIND(ArgBlock* args) { ActOnPositive(args, ActionSendBehind); }
void TAV_FASTCALL HSHOWWIN(ArgBlock* args) { ActOnPositive(args, ActionShow); }
void TAV_FASTCALL HHIDEWIN(ArgBlock* args) { ActOnPositive(args, ActionHide); }

// 0 closes the current window; a negative number or a value of another type still
// reaches the host, as window 0, which it answers its own way.
void TAV_FASTCALL HCLOSEWIN(ArgBlock* args) {
    const ArgRecord& given = args->arg(1);
    uint32_t w = 0;
    if (IsInteger(given)) {
        int32_t n = given.value.intValue;
        if (n == 0)
            w = CurrentWindow();
        else if (n > 0)
            w = static_cast<uint32_t>(n);
    }
    CallService(ServiceWindowCommand, w, ActionClose);
}

}  // namespace tav
