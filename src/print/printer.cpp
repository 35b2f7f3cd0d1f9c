#include "print/printer.h"

#include "bridge/commands.h"
#include "bridge/services.h"
#include "bridge/system_guards.h"

namespace tav {

HDC PrinterContext = nullptr;
char PrinterDeviceName[DeviceNameSize] = {};
char PrinterPortName[PortNameSize] = {};

static_assert(sizeof(PRINTDLGA) == 66, "the Print dialog's record, packed as the platform lays it out");
static_assert(sizeof(DEVNAMES) == 8);

void RecordPrinterNames(const char* device, const char* port) {
    lstrcpynA(PrinterDeviceName, device, sizeof PrinterDeviceName);
    if (lstrcmpiA(device, port) == 0)
        lstrcpynA(PrinterPortName, "net:", sizeof PrinterPortName);
    else
        lstrcpynA(PrinterPortName, port, sizeof PrinterPortName);
}

HDC SelectPrinter(int showDialog) {
    PRINTDLGA dialog{};
    dialog.lStructSize = sizeof dialog;
    dialog.Flags = showDialog != 0 ? PD_RETURNDC : PD_RETURNDC | PD_RETURNDEFAULT;
    BOOL chosen = PrintDlgA(&dialog);
    // The dialog's blocks are ours whatever it answered; only the names are kept.
    GlobalBlock devMode(dialog.hDevMode);
    GlobalBlock devNames(dialog.hDevNames);
    if (!chosen || dialog.hDC == nullptr) return nullptr;
    GlobalLockGuard lock(devNames.get());
    if (const auto* names = static_cast<const DEVNAMES*>(lock.data())) {
        const char* base = static_cast<const char*>(lock.data());
        RecordPrinterNames(base + names->wDeviceOffset, base + names->wOutputOffset);
    }
    return dialog.hDC;
}

// OPENDC(showDialog, @contextVar): opens a printer context and keeps it in the library.
void TAV_FASTCALL OPENDC(ArgBlock* args) {
    const int showDialog = args->has(1) && args->arg(1).type == 'I' ? args->arg(1).value.intValue : 0;
    PrinterContext = SelectPrinter(showDialog);
    if (!args->has(2) || args->arg(2).type != 'R') return;

    HostRef& ref = args->arg(2).ref;
    int32_t error = 0;
    {
        HostValue value = ZeroValue();
        int32_t answer = Signed(CallService(ServiceLoadReference, &ref, &value));
        if (answer < 0) {
            error = ErrorFromAnswer(answer);
        } else {
            // The loaded copy of a text is ours; it goes once the variable holds the number.
            OwnedHandle loadedText(value.type == 'C' || value.type == 'V' ? value.handle : 0);
            value.type = 'I';
            value.width = IntegerWidth;
            value.length = 0;
            value.intValue = static_cast<int32_t>(reinterpret_cast<intptr_t>(PrinterContext));
            answer = Signed(CallService(ServiceStoreReference, &ref, &value));
            if (answer < 0) error = ErrorFromAnswer(answer);
        }
    }
    if (error != 0) RaiseError(error);
}

// CLOSEDC(): deletes the context the library holds; always -1.
void TAV_FASTCALL CLOSEDC(ArgBlock*) {
    if (PrinterContext != nullptr) {
        DeleteDC(PrinterContext);
        PrinterContext = nullptr;
    }
    ReturnInteger(-1);
}

}  // namespace tav
