// Choosing a printer, and the commands that hold a printer context for the host.
//   OPENDC([showDialog [, @contextVar]])   opens the default printer (or the one picked in the
//                                          Print dialog) and keeps its context; nothing returned
//   CLOSEDC()                              deletes the context the library holds; -1
#include "print/printer.h"

#include "bridge/args.h"
#include "bridge/commands.h"
#include "bridge/host_services.h"
#include "bridge/services.h"
#include "bridge/system_guards.h"
#include "bridge/trace.h"

namespace tav {

HDC PrinterContext = nullptr;
char PrinterDeviceName[DeviceNameSize] = {};
char PrinterPortName[PortNameSize] = {};

static_assert(sizeof(PRINTDLGA) == 66, "the Print dialog's record, packed as the platform lays it out");
static_assert(sizeof(DEVNAMES) == 8);

void RecordPrinterNames(const char* device, const char* port) {
    lstrcpynA(PrinterDeviceName, device, sizeof PrinterDeviceName);
    if (lstrcmpiA(device, port) == 0) lstrcpynA(PrinterPortName, "net:", sizeof PrinterPortName);
    else lstrcpynA(PrinterPortName, port, sizeof PrinterPortName);
}

HDC SelectPrinter(int showDialog) {
    PRINTDLGA dialog{};
    dialog.lStructSize = sizeof dialog;
    dialog.Flags = showDialog != 0 ? PD_RETURNDC : PD_RETURNDC | PD_RETURNDEFAULT;
    BOOL chosen = PrintDlgA(&dialog);
    // The dialog's blocks are ours whatever it returned; only the names are kept.
    GlobalBlock devMode(dialog.hDevMode);
    GlobalBlock devNames(dialog.hDevNames);
    if (TAV_FAILED(!chosen || dialog.hDC == nullptr, "PrintDlgA",
                   trace::Note(showDialog != 0 ? "the dialog" : "default printer"), trace::DialogError()))
        return nullptr;
    GlobalLockGuard lock(devNames.get());
    if (const auto* names = static_cast<const DEVNAMES*>(lock.data())) {
        const char* base = static_cast<const char*>(lock.data());
        RecordPrinterNames(base + names->wDeviceOffset, base + names->wOutputOffset);
    }
    return dialog.hDC;
}

namespace {

// The context goes into the variable as a number, in the record its value was loaded into.
int32_t StoreContext(HostRef& ref) {
    LoadedVariable loaded(ref);
    if (loaded.error() != 0) return loaded.error();
    // The copy of a text is ours, and goes once the variable holds the number; a block
    // that came with a value of another type is left alone.
    if (!loaded.isText()) loaded.release();
    HostValue& value = loaded.value();
    value.type = 'I';
    value.width = IntegerWidth;
    value.length = 0;
    value.intValue = static_cast<int32_t>(reinterpret_cast<intptr_t>(PrinterContext));
    return StoreValue(ref, value);
}

}  // namespace

void TAV_FASTCALL OPENDC(ArgBlock* args) {
    PrinterContext = SelectPrinter(IntegerArgOr(args, 1, 0));
    HostRef* variable = ReferenceArgOrNull(args, 2);
    if (variable == nullptr) return;
    if (const int32_t error = StoreContext(*variable)) RaiseError(error);
}

void TAV_FASTCALL CLOSEDC(ArgBlock*) {
    if (PrinterContext != nullptr) {
        DeleteDC(PrinterContext);
        PrinterContext = nullptr;
    }
    ReturnInteger(-1);
}

}  // namespace tav
