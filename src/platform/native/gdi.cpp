// Native gdi32: no display, and a printer only while a test installs one.
#include "platform/native/gdi.h"

#include "platform/native/errors.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <string>

#include "platform/native/display.h"

// A context holds nothing but its tag. The job's state lives in the one PrinterState, so all open
// contexts share its page number, log and abort procedure.
struct NativeDC {
    uint32_t magic;
};

namespace {

constexpr uint32_t PrinterMagic = 0x50724463;  // "cDrP"

struct PrinterState {
    bool installed = false;
    NativePrinter printer;
    // Own copies of the names, since the pointers in printer belong to whoever installed it and
    // need not last.
    std::string device;
    std::string port;
    std::string log;
    // Raised by PrintDlgA and lowered by DeleteDC. Installing a printer leaves it alone, so a
    // context that an earlier job left open still shows.
    int openContexts = 0;
    // Counts from 1 within a document, which lets 0 in the printer's fault fields mean that no
    // page is meant.
    int page = 0;
    bool dropped = false;  // the abort procedure cancelled the document
    ABORTPROC abortProc = nullptr;
};

PrinterState& State() {
    static PrinterState s;
    return s;
}

// Kept apart from the last error. After PrintDlgA answers FALSE, 0 here means that the user
// cancelled.
DWORD dialogError = 0;

bool IsPrinter(HDC dc) { return dc != nullptr && dc->magic == PrinterMagic; }

void Note(const char* format, ...) __attribute__((format(printf, 1, 2)));
void Note(const char* format, ...) {
    // A longer entry is cut to 255 characters; the line end is added afterwards, so it is never
    // lost.
    char line[256];
    va_list args;
    va_start(args, format);
    std::vsnprintf(line, sizeof line, format, args);
    va_end(args);
    State().log += line;
    State().log += '\n';
}

// Packs the DEVNAMES header and three terminated strings, driver, device and port, into one
// movable block. Offsets count from the start of the block: with the device "P1" the device name
// lies 7 bytes after the driver name, and the port 3 bytes after that. Answers null if the block
// cannot be allocated.
HGLOBAL DevNamesBlock(const std::string& device, const std::string& port) {
    static const char driver[] = "native";
    // sizeof driver already counts its terminator; the two strings need 1 more each.
    size_t bytes = sizeof(DEVNAMES) + sizeof driver + device.size() + 1 + port.size() + 1;
    HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, bytes);
    if (block == nullptr) return nullptr;
    auto* base = static_cast<char*>(GlobalLock(block));
    DEVNAMES names{};
    size_t at = sizeof(DEVNAMES);
    names.wDriverOffset = static_cast<WORD>(at);
    std::memcpy(base + at, driver, sizeof driver);
    at += sizeof driver;
    names.wDeviceOffset = static_cast<WORD>(at);
    std::memcpy(base + at, device.c_str(), device.size() + 1);
    at += device.size() + 1;
    names.wOutputOffset = static_cast<WORD>(at);
    std::memcpy(base + at, port.c_str(), port.size() + 1);
    // The header goes in last, once all three offsets are known.
    std::memcpy(base, &names, sizeof names);
    GlobalUnlock(block);
    return block;
}

}  // namespace

// Null takes the printer away. Either way the log, the page and the abort procedure start afresh,
// so one test's job does not show in the next.
void NativeInstallPrinter(const NativePrinter* printer) {
    PrinterState& s = State();
    s.installed = printer != nullptr;
    if (printer != nullptr) {
        s.printer = *printer;
        s.device = printer->device != nullptr ? printer->device : "";
        s.port = printer->port != nullptr ? printer->port : "";
    }
    s.log.clear();
    s.page = 0;
    s.dropped = false;
    s.abortProc = nullptr;
}

bool NativePrinterInstalled() { return State().installed; }

// The pointer is into the live log: the next noted call or install may change or move the text, so
// copy what must last.
const char* NativePrinterLog() { return State().log.c_str(); }

int NativeOpenPrinterContexts() { return State().openContexts; }

// --- contexts ----------------------------------------------------------------------

HDC CreateDCA(LPCSTR, LPCSTR, LPCSTR, const void*) {
    SetLastError(ERROR_NOT_SUPPORTED);  // no display to draw on
    return nullptr;
}
HDC CreateCompatibleDC(HDC) { return nullptr; }

BOOL DeleteDC(HDC dc) {
    // Null and untagged contexts are refused before the count is touched.
    if (!IsPrinter(dc)) return FALSE;
    dc->magic = 0;
    delete dc;
    --State().openContexts;
    Note("DeleteDC");
    return TRUE;
}

int GetDeviceCaps(HDC dc, int index) {
    if (!IsPrinter(dc)) return 0;
    const NativePrinter& p = State().printer;
    switch (index) {
    case HORZRES: return p.pageWidth;
    case VERTRES: return p.pageHeight;
    case LOGPIXELSX: return p.dpiX;
    case LOGPIXELSY: return p.dpiY;
    // 24 bits in 1 plane, for callers that multiply the two to get the colour depth.
    case BITSPIXEL: return 24;
    case PLANES: return 1;
    default: return 0;
    }
}

// --- bitmaps and palettes: nothing to draw on ------------------------------------------

HBITMAP CreateCompatibleBitmap(HDC, int, int) { return nullptr; }
HGDIOBJ SelectObject(HDC, HGDIOBJ) { return nullptr; }
BOOL DeleteObject(HGDIOBJ) { return FALSE; }
HGDIOBJ GetStockObject(int) { return nullptr; }
int GetObjectA(HGDIOBJ, int, LPVOID) { return 0; }
BOOL BitBlt(HDC, int, int, int, int, HDC, int, int, DWORD) { return FALSE; }
UINT GetSystemPaletteEntries(HDC, UINT, UINT, PALETTEENTRY*) { return 0; }
HPALETTE CreatePalette(const LOGPALETTE*) { return nullptr; }
HPALETTE SelectPalette(HDC, HPALETTE, BOOL) { return nullptr; }
UINT RealizePalette(HDC) { return 0; }
int GetDIBits(HDC, HBITMAP, UINT, UINT, LPVOID, BITMAPINFO*, UINT) { return 0; }

// --- the print job -------------------------------------------------------------------

int StretchDIBits(HDC dc, int x, int y, int width, int height, int sx, int sy, int swidth, int sheight,
                  const void* bits, const BITMAPINFO* info, UINT usage, DWORD rop) {
    if (!IsPrinter(dc) || bits == nullptr || info == nullptr) return 0;
    PrinterState& s = State();
    // Noted before the checks below, so the log shows refused calls too.
    Note("StretchDIBits %d,%d %dx%d <- %d,%d %dx%d of %dx%d", x, y, width, height, sx, sy, swidth, sheight,
         static_cast<int>(info->bmiHeader.biWidth), static_cast<int>(info->bmiHeader.biHeight));
    if (usage != DIB_RGB_COLORS || rop != SRCCOPY || s.dropped) return 0;
    // Success answers the number of source lines, failure 0. With failStretch 2, each call on page
    // 2 fails and the other pages go through.
    return s.printer.failStretch != 0 && s.page == s.printer.failStretch ? 0 : sheight;
}

int SetStretchBltMode(HDC dc, int mode) {
    if (!IsPrinter(dc)) return 0;
    Note("SetStretchBltMode %d", mode);
    return 1;
}

int SetAbortProc(HDC dc, ABORTPROC proc) {
    if (!IsPrinter(dc)) return SP_ERROR;
    // Stays in force for later documents until it is set again or a printer is installed; null
    // means that nobody is asked.
    State().abortProc = proc;
    Note("SetAbortProc");
    return 1;
}

// The abort procedure is asked as the document starts (the only time Wine asks it) and,
// as on Windows, after each page's band.
int StartDocA(HDC dc, const DOCINFOA* doc) {
    if (!IsPrinter(dc) || doc == nullptr) return SP_ERROR;
    PrinterState& s = State();
    Note("StartDocA \"%s\" size %d output %s type %s", doc->lpszDocName ? doc->lpszDocName : "(null)", doc->cbSize,
         doc->lpszOutput ? doc->lpszOutput : "(null)", doc->lpszDatatype ? doc->lpszDatatype : "(null)");
    // A cancelled document must not spoil the next one, and its first StartPage must count as page
    // 1.
    s.page = 0;
    s.dropped = false;
    // The press is queued before the procedure is asked, so a procedure that pumps messages meets
    // it within this same call.
    if (s.printer.cancelInStartDoc) NativeCancelProgressDialog();
    if (s.abortProc != nullptr && !s.abortProc(dc, 0)) return 0;
    return s.printer.failStartDoc ? SP_ERROR : 1;
}

int StartPage(HDC dc) {
    if (!IsPrinter(dc)) return SP_ERROR;
    PrinterState& s = State();
    // Counted before anything can fail, so a refused page keeps its number: after a failed page 2,
    // the next StartPage is page 3.
    ++s.page;
    Note("StartPage");
    if (s.dropped) return SP_ERROR;
    return s.printer.failStartPage != 0 && s.page == s.printer.failStartPage ? 0 : 1;
}

int EndPage(HDC dc) {
    if (!IsPrinter(dc)) return SP_ERROR;
    PrinterState& s = State();
    Note("EndPage");
    if (s.dropped) return SP_ERROR;
    // The page's band has gone to the spooler; the user may have pressed Cancel meanwhile.
    if (s.printer.cancelOnPage != 0 && s.page == s.printer.cancelOnPage) NativeCancelProgressDialog();
    // A refusal drops the document: from here on StretchDIBits, StartPage, EndPage and EndDoc all
    // fail until StartDocA begins another. It is tested before failEndPage, so on a page with both
    // the answer is SP_APPABORT.
    if (s.abortProc != nullptr && !s.abortProc(dc, 0)) {
        s.dropped = true;
        return SP_APPABORT;
    }
    return s.printer.failEndPage != 0 && s.page == s.printer.failEndPage ? SP_ERROR : 1;
}

int EndDoc(HDC dc) {
    if (!IsPrinter(dc)) return SP_ERROR;
    PrinterState& s = State();
    Note("EndDoc");
    // A document already dropped answers at once, without asking the procedure again.
    if (s.dropped) return SP_ERROR;
    // Some platforms ask the abort procedure here too; a cancel then drops the job.
    if (s.printer.cancelInEndDoc) {
        NativeCancelProgressDialog();
        if (s.abortProc != nullptr && !s.abortProc(dc, 0)) return SP_ERROR;
    }
    return s.printer.failEndDoc ? SP_ERROR : 1;
}

// --- the Print dialog ----------------------------------------------------------------

BOOL PrintDlgA(PRINTDLGA* dialog) {
    PrinterState& s = State();
    // Cleared first, so that a cancel does not report the error of an earlier call.
    dialogError = 0;
    if (dialog == nullptr || dialog->lStructSize != sizeof(PRINTDLGA)) {
        dialogError = CDERR_STRUCTSIZE;
        return FALSE;
    }
    Note("PrintDlgA flags 0x%x", static_cast<unsigned>(dialog->Flags));
    if (!s.installed) {
        dialogError = PDERR_NODEFAULTPRN;
        return FALSE;
    }
    // PD_RETURNDEFAULT asks for the default printer without showing a dialog, so there is nothing
    // to cancel. The missing printer is tested earlier because it fails both kinds of call.
    if (!(dialog->Flags & PD_RETURNDEFAULT) && s.printer.dialogCancelled) return FALSE;
    // The blocks and the context pass to the caller; the context has to go back through DeleteDC,
    // or the open count stays up.
    dialog->hDevNames = DevNamesBlock(s.device, s.port);
    dialog->hDevMode = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, 156);
    if (dialog->Flags & PD_RETURNDC) {
        dialog->hDC = new NativeDC{PrinterMagic};
        ++s.openContexts;
    }
    return TRUE;
}

DWORD CommDlgExtendedError() { return dialogError; }
