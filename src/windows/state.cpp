// Acting on the host's windows; the host carries out each action itself. None returns a value.
//   HSELECTWIN(window)                   brings it forward and makes it current
//   HSENDBHIND(window)                   sends it behind the others
//   HSHOWWIN(window), HHIDEWIN(window)   shows it, hides it
//   HCLOSEWIN(window)                    closes it; 0 closes the current window
#include "bridge/args.h"
#include "bridge/commands.h"
#include "bridge/host_services.h"

namespace tav {

namespace {

// The window's type letter is tested, the count is not: the signature requires the window,
// and a host that sends the count 0 with the record filled still means that window.
void ActOnPositive(ArgBlock* args, WindowAction action) {
    if (const uint32_t w = WindowOr(args->arg(1), 0); w != 0) ActOnWindow(w, action);
}

}  // namespace

void TAV_FASTCALL HSELECTWIN(ArgBlock* args) { ActOnPositive(args, ActionSelect); }
void TAV_FASTCALL HSENDBHIND(ArgBlock* args) { ActOnPositive(args, ActionSendBehind); }
void TAV_FASTCALL HSHOWWIN(ArgBlock* args) { ActOnPositive(args, ActionShow); }
void TAV_FASTCALL HHIDEWIN(ArgBlock* args) { ActOnPositive(args, ActionHide); }

// A negative number or a value of another type still reaches the host, as window 0,
// which the host handles its own way.
void TAV_FASTCALL HCLOSEWIN(ArgBlock* args) {
    const int32_t given = IntegerOr(args->arg(1), -1);
    const uint32_t w = given > 0 ? static_cast<uint32_t>(given) : 0;
    ActOnWindow(given == 0 ? CurrentWindow() : w, ActionClose);
}

}  // namespace tav
