// TAVRIN(windowChoice, windowTitle, copies, enlargement, fileName): prints one of the
// host's windows, or the whole screen, as the display shows it, on the default printer;
// or writes the picture to a bitmap file. The outcome is a result code, never an error.
#include <cstring>
#include <optional>

#include "bridge/commands.h"
#include "bridge/services.h"
#include "bridge/system_guards.h"
#include "print/bitmap_file.h"
#include "print/capture.h"
#include "print/dib.h"
#include "print/print_job.h"
#include "print/print_layout.h"
#include "print/printer.h"

namespace tav {

namespace {

enum TavrinResult : int32_t {
    TavrinDone = 0,
    TavrinBadArgument = 1,
    TavrinNoWindow = 2,
    TavrinNoImage = 3,
    TavrinNoPrinter = 4,
    TavrinNotPrinted = 5,
    TavrinFileNotWritten = 6,
};

constexpr char CommandTitle[] = "Command";
constexpr char DefaultBitmapFile[] = ".\\bitmap.bmp";
constexpr int MinCopies = -9;
constexpr int MaxCopies = 1000;

// The printer context TAVRIN opens for itself, deleted on every way out. A context that
// OPENDC left in the slot is only let go: a variable may still hold it and use it.
class PrinterSlot {
public:
    PrinterSlot() { PrinterContext = nullptr; }
    ~PrinterSlot() {
        if (PrinterContext != nullptr) DeleteDC(PrinterContext);
        PrinterContext = nullptr;
    }
    PrinterSlot(const PrinterSlot&) = delete;
    PrinterSlot& operator=(const PrinterSlot&) = delete;
};

// What one call holds until its exit steps; the members go in reverse order: the printer
// context first, then the image, then the file name's lock.
struct TavrinCall {
    std::optional<TerminatedText> fileName;
    GlobalBlock dib;
    GlobalLockGuard dibLock;
    PrinterSlot printer;
    uint32_t sentBehind = 0;  // the window titled "Command", when it was sent behind
};

bool isInteger(const ArgRecord& r) { return r.type == 'I'; }

uint32_t lookupWindow(const char* title) { return CallService(ServiceLookupWindow, title, 0); }

// The current window, stepping past the window titled "Command" (sent behind the others).
uint32_t currentWindow(TavrinCall& call) {
    uint32_t window = CallService(ServiceGetCurrentWindow, 0);
    char title[TitleBufferSize] = {};
    CallService(ServiceGetWindowTitle, window, title, 3);
    title[TitleBufferSize - 1] = 0;
    if (std::strcmp(title, CommandTitle) == 0) {
        CallService(ServiceWindowCommand, window, ActionSendBehind);
        call.sentBehind = window;
        window = CallService(ServiceGetCurrentWindow, 0);
    }
    return window;
}

int32_t printPicture(TavrinCall& call, const RECT& rect, int copies, double enlargement) {
    PrinterContext = SelectPrinter(0);
    if (PrinterContext == nullptr) return TavrinNoPrinter;
    if (copies < 0) return TavrinDone;
    const int pageWidth = GetDeviceCaps(PrinterContext, HORZRES);
    const int pageHeight = GetDeviceCaps(PrinterContext, VERTRES);
    if (pageWidth <= 0 || pageHeight <= 0) return TavrinNoPrinter;

    // The window's full size sets the scale, even where the display shows only part of it.
    const int imageWidth = rect.right - rect.left;
    const int imageHeight = rect.bottom - rect.top;
    const PrintScale scale =
        ChoosePrintScale(GetDeviceCaps(PrinterContext, LOGPIXELSX), GetDeviceCaps(PrinterContext, LOGPIXELSY),
                         pageWidth, pageHeight, imageWidth, imageHeight, enlargement);
    const RECT place = PlaceOnPage(pageWidth, pageHeight, imageWidth, imageHeight, scale);

    // Taken now, before the progress dialog comes up, so that it never shows in the picture.
    call.dib.reset(CaptureToDib(rect));
    if (!call.dib) return TavrinNoImage;
    const auto* header = static_cast<const BITMAPINFOHEADER*>(call.dibLock.lock(call.dib.get()));
    if (header == nullptr) return TavrinNoImage;
    return PrintDibPages(PrinterContext, header, DibPixels(header), place, copies) == 0 ? TavrinDone
                                                                                          : TavrinNotPrinted;
}

int32_t run(ArgBlock* args, TavrinCall& call) {
    const int windowChoice = args->has(1) && isInteger(args->arg(1)) ? args->arg(1).value.intValue : 0;

    int copies = 1;
    if (args->has(3)) {
        const ArgRecord& r = args->arg(3);
        if (!isInteger(r) || r.value.intValue < MinCopies || r.value.intValue > MaxCopies) return TavrinBadArgument;
        copies = r.value.intValue;
    }
    double enlargement = 0;
    if (args->has(4)) {
        if (args->arg(4).type != 'N') return TavrinBadArgument;
        enlargement = args->arg(4).value.realValue;
    }
    if (args->has(5)) {
        if (args->arg(5).type != 'C') return TavrinBadArgument;
        call.fileName.emplace(args->arg(5).value);
        if (!call.fileName->ok()) return TavrinNoImage;
    }

    uint32_t window = 0;
    switch (windowChoice) {
    case 0:
        break;
    case 1:
        window = currentWindow(call);
        break;
    case 2: {
        if (!args->has(2) || args->arg(2).type != 'C') return TavrinBadArgument;
        if (args->arg(2).value.length == 0) break;
        TerminatedText title(args->arg(2).value);
        if (!title.ok()) return TavrinNoImage;
        window = lookupWindow(title.c_str());
        break;
    }
    case -1:
        window = CallService(ServiceLookupWindow, static_cast<const char*>(nullptr), 1);
        break;
    case -2:
        window = lookupWindow(CommandTitle);
        break;
    case -3:
        window = lookupWindow("Debug");
        break;
    case -4:
        window = lookupWindow("Trace");
        break;
    default:
        return TavrinBadArgument;
    }

    RECT rect{0, 0, 0, 0};
    if (windowChoice == 0) {
        rect.right = GetSystemMetrics(SM_CXSCREEN);
        rect.bottom = GetSystemMetrics(SM_CYSCREEN);
    } else {
        if (window == 0) return TavrinNoWindow;
        auto hwnd = reinterpret_cast<HWND>(static_cast<uintptr_t>(CallService(ServiceGetSystemWindow, window)));
        // A handle the system does not know as a window is no window either.
        if (hwnd == nullptr || !GetWindowRect(hwnd, &rect)) return TavrinNoWindow;
    }

    if (copies == 0) {
        call.dib.reset(CaptureToDib(rect));
        if (!call.dib) return TavrinNoImage;
        const char* path = call.fileName ? call.fileName->c_str() : DefaultBitmapFile;
        return WriteBitmapFile(call.dib.get(), path) == BitmapWritten ? TavrinDone : TavrinFileNotWritten;
    }
    return printPicture(call, rect, copies, enlargement);
}

}  // namespace

void TAV_FASTCALL TAVRIN(ArgBlock* args) {
    int32_t result;
    uint32_t sentBehind;
    {
        TavrinCall call;
        result = run(args, call);
        sentBehind = call.sentBehind;
    }
    if (sentBehind != 0) CallService(ServiceWindowCommand, sentBehind, ActionSelect);
    ReturnInteger(result);
}

}  // namespace tav
