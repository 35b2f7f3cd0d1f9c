// Window printing: the picture of one of the host's windows, or of the whole screen, as the
// display shows it. The outcome is a result code, never a host error.
//   TAVRIN([windowChoice [, windowTitle [, copies [, enlargement [, fileName]]]]])
//                  0 when done, or why not (1 to 6): the picture printed on the default
//                  printer, or written to a bitmap file
#include <cstring>
#include <optional>

#include "bridge/args.h"
#include "bridge/commands.h"
#include "bridge/host_services.h"
#include "bridge/services.h"
#include "bridge/system_guards.h"
#include "bridge/trace.h"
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

// The printer context TAVRIN opens for itself, deleted on every way out. One that OPENDC
// left in the slot is forgotten, not deleted: a variable may still hold it.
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

// What one call holds until its exit steps. The members go in reverse order: the printer
// context, the image's lock, the image, then the file name.
struct TavrinCall {
    std::optional<TerminatedText> fileName;
    GlobalBlock dib;
    GlobalLockGuard dibLock;
    PrinterSlot printer;
    uint32_t sentBehind = 0;  // the window titled "Command", when it was sent behind
};

// The current window, stepping past the window titled "Command": that one is sent behind
// the others (and selected again when the command ends) and the next one is taken.
uint32_t CurrentWindowPastCommand(TavrinCall& call) {
    uint32_t window = CurrentWindow();
    char title[TitleBufferSize];
    ReadWindowTitle(window, title);
    if (std::strcmp(title, CommandTitle) == 0) {
        ActOnWindow(window, ActionSendBehind);
        call.sentBehind = window;
        window = CurrentWindow();
    }
    return window;
}

// What the arguments ask for, once each has been checked.
struct TavrinRequest {
    int windowChoice = 0;
    int copies = 1;  // 0: the bitmap file; below 0: only the printer is looked for
    double enlargement = 0;
};

// Reads arguments 1, 3, 4 and 5, in that order (ChooseWindow reads the title, argument 2,
// when the choice needs it); the file name becomes a terminated string here.
int32_t ReadArguments(ArgBlock* args, TavrinCall& call, TavrinRequest& request) {
    request.windowChoice = IntegerArgOr(args, 1, 0);
    const std::optional<int32_t> copies = CheckedIntegerArgWithin(args, 3, MinCopies, MaxCopies, 1);
    if (!copies) return TavrinBadArgument;
    request.copies = *copies;
    const std::optional<double> enlargement = CheckedNumberArg(args, 4, 0);
    if (!enlargement) return TavrinBadArgument;
    request.enlargement = *enlargement;
    // An empty name stays empty: no file can be made of it, and the default is not taken.
    switch (TakeNameArg(args, 5, call.fileName, EmptyName::Taken)) {
    case NameRead::Taken:
    case NameRead::NotPassed: return TavrinDone;
    case NameRead::NoMemory: return TavrinNoImage;
    default: return TavrinBadArgument;
    }
}

// The window the choice names: 0 the whole screen (no window), 1 the current one, 2 the
// one titled by argument 2, -1 the main window, -2 to -4 the host's own windows.
int32_t ChooseWindow(ArgBlock* args, TavrinCall& call, int windowChoice, uint32_t& window) {
    window = 0;
    switch (windowChoice) {
    case 0: return TavrinDone;
    case 1: window = CurrentWindowPastCommand(call); return TavrinDone;
    case 2: {
        std::optional<TerminatedText> title;
        switch (TakeNameArg(args, 2, title)) {
        case NameRead::Taken: window = WindowTitled(title->c_str()); return TavrinDone;
        case NameRead::Empty: return TavrinDone;  // no window bears an empty title
        case NameRead::NoMemory: return TavrinNoImage;
        case NameRead::NotPassed:
        case NameRead::WrongType: return TavrinBadArgument;
        }
        return TavrinBadArgument;
    }
    case -1: window = MainWindow(); return TavrinDone;
    case -2: window = WindowTitled(CommandTitle); return TavrinDone;
    case -3: window = WindowTitled("Debug"); return TavrinDone;
    case -4: window = WindowTitled("Trace"); return TavrinDone;
    default: return TavrinBadArgument;
    }
}

// The rectangle of the screen to take: the whole screen, or the window's full rectangle.
int32_t PictureRect(int windowChoice, uint32_t window, RECT& rect) {
    rect = RECT{0, 0, 0, 0};
    if (windowChoice == 0) {
        rect.right = GetSystemMetrics(SM_CXSCREEN);
        rect.bottom = GetSystemMetrics(SM_CYSCREEN);
        return TavrinDone;
    }
    if (window == 0) return TavrinNoWindow;
    auto hwnd = reinterpret_cast<HWND>(static_cast<uintptr_t>(SystemWindow(window)));
    // A handle the system does not know as a window is no window either.
    if (hwnd == nullptr || TAV_FAILED(!GetWindowRect(hwnd, &rect), "GetWindowRect", trace::Number("window", window),
                                      trace::Handle("handle", hwnd)))
        return TavrinNoWindow;
    return TavrinDone;
}

int32_t WritePicture(TavrinCall& call, const RECT& rect) {
    call.dib.reset(CaptureToDib(rect));
    if (!call.dib) return TavrinNoImage;
    const char* path = call.fileName ? call.fileName->c_str() : DefaultBitmapFile;
    return WriteBitmapFile(call.dib.get(), path) == BitmapWritten ? TavrinDone : TavrinFileNotWritten;
}

int32_t PrintPicture(TavrinCall& call, const RECT& rect, int copies, double enlargement) {
    PrinterContext = SelectPrinter(0);
    if (PrinterContext == nullptr) return TavrinNoPrinter;
    if (copies < 0) return TavrinDone;
    const int pageWidth = GetDeviceCaps(PrinterContext, HORZRES);
    const int pageHeight = GetDeviceCaps(PrinterContext, VERTRES);
    if (TAV_FAILED(pageWidth <= 0 || pageHeight <= 0, "GetDeviceCaps", trace::Text("printer", PrinterDeviceName),
                   trace::Note("page size"), trace::Number("width", pageWidth), trace::Number("height", pageHeight)))
        return TavrinNoPrinter;

    // The window's full size sets the scale, even where the display shows only part of it.
    const int imageWidth = rect.right - rect.left;
    const int imageHeight = rect.bottom - rect.top;
    const double scale = ChoosePrintScale(GetDeviceCaps(PrinterContext, LOGPIXELSX),
                                          GetDeviceCaps(PrinterContext, LOGPIXELSY), pageWidth, pageHeight, imageWidth,
                                          imageHeight, enlargement);
    const RECT place = PlaceOnPage(pageWidth, pageHeight, imageWidth, imageHeight, scale);

    // Taken now, before the progress dialog comes up, so that it never shows in the picture.
    call.dib.reset(CaptureToDib(rect));
    if (!call.dib) return TavrinNoImage;
    const auto* header = static_cast<const BITMAPINFOHEADER*>(call.dibLock.lock(call.dib.get()));
    if (header == nullptr) return TavrinNoImage;
    return PrintDibPages(PrinterContext, header, DibPixels(header), place, copies) == 0 ? TavrinDone : TavrinNotPrinted;
}

int32_t Run(ArgBlock* args, TavrinCall& call) {
    TavrinRequest request;
    if (int32_t result = ReadArguments(args, call, request); result != TavrinDone) return result;
    uint32_t window = 0;
    if (int32_t result = ChooseWindow(args, call, request.windowChoice, window); result != TavrinDone) return result;
    RECT rect;
    if (int32_t result = PictureRect(request.windowChoice, window, rect); result != TavrinDone) return result;
    if (request.copies == 0) return WritePicture(call, rect);
    return PrintPicture(call, rect, request.copies, request.enlargement);
}

}  // namespace

void TAV_FASTCALL TAVRIN(ArgBlock* args) {
    int32_t result;
    uint32_t sentBehind;
    {
        TavrinCall call;
        result = Run(args, call);
        sentBehind = call.sentBehind;
    }
    if (sentBehind != 0) ActOnWindow(sentBehind, ActionSelect);
    ReturnInteger(result);
}

}  // namespace tav
