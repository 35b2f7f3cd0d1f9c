#include "print/print_job.h"

#include "bridge/trace.h"
#include "print/print_layout.h"
#include "print/printer.h"

namespace tav {

HWND AbortDialog = nullptr;
int32_t UserAborted = 0;

namespace {

constexpr char DocumentName[] = "ScreenPrint";
constexpr int DocumentNameControl = 401;
constexpr int DevicePortControl = 402;
constexpr UINT DevicePortFormatString = 604;

static_assert(sizeof(DOCINFOA) == 20);

}  // namespace

void FormatDevicePortLine(char (&line)[DevicePortLineSize], const char* format) {
    // The platform's formatter writes at most 1024 bytes, whatever the names.
    char formatted[1025] = {};
    wsprintfA(formatted, format, PrinterDeviceName, PrinterPortName);
    lstrcpynA(line, formatted, sizeof line);
}

INT_PTR CALLBACK AbortDialogProc(HWND dialog, UINT message, WPARAM, LPARAM) {
    switch (message) {
    case WM_INITDIALOG: {
        char format[128] = {};
        LoadStringA(nullptr, DevicePortFormatString, format, sizeof format);
        char line[DevicePortLineSize];
        FormatDevicePortLine(line, format);
        SetDlgItemTextA(dialog, DevicePortControl, line);
        SetFocus(GetDlgItem(dialog, IDCANCEL));
        return TRUE;
    }
    case WM_COMMAND:
        UserAborted = 1;
        DestroyWindow(dialog);
        return TRUE;
    default: return FALSE;
    }
}

// Keeps the thread's windows (the dialog above all) live while the platform spools.
BOOL CALLBACK PrintAbortCallback(HDC, int) {
    MSG msg;
    while (UserAborted == 0 && PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
        if (!IsDialogMessageA(AbortDialog, &msg)) {
            TranslateMessage(&msg);
            DispatchMessageA(&msg);
        }
    }
    return UserAborted == 0;
}

int DrawDibBand(HDC printer, const RECT& out, const BITMAPINFOHEADER* header, const void* pixels) {
    DibBand band;
    if (!MapDibBand(out, out, header->biWidth, header->biHeight, band)) return 0;
    int lines = StretchDIBits(printer, band.page.left, band.page.top, band.page.right - band.page.left,
                              band.page.bottom - band.page.top, band.x0, header->biHeight - band.y1, band.x1 - band.x0,
                              band.y1 - band.y0, pixels, reinterpret_cast<const BITMAPINFO*>(header), DIB_RGB_COLORS,
                              SRCCOPY);
    if (TAV_FAILED(lines <= 0, "StretchDIBits", trace::Number("width", band.page.right - band.page.left),
                   trace::Number("height", band.page.bottom - band.page.top)))
        return StretchRefused;
    return 0;
}

int PrintDibPages(HDC printer, const BITMAPINFOHEADER* header, const void* pixels, const RECT& place, int copies) {
    SetStretchBltMode(printer, COLORONCOLOR);
    DOCINFOA doc{};
    doc.cbSize = sizeof doc;
    doc.lpszDocName = DocumentName;

    AbortDialog = CreateDialogParamA(nullptr, "PRINTING", GetFocus(), AbortDialogProc, 0);
    TAV_REFUSED_IF(AbortDialog == nullptr, "CreateDialogParamA", trace::Text("dialog", "PRINTING"));
    if (AbortDialog != nullptr) SetDlgItemTextA(AbortDialog, DocumentNameControl, DocumentName);
    UserAborted = 0;
    SetAbortProc(printer, PrintAbortCallback);

    if (TAV_FAILED(StartDocA(printer, &doc) <= 0, "StartDocA", trace::Text("document", DocumentName),
                   trace::Text("printer", PrinterDeviceName), trace::Text("port", PrinterPortName))) {
        // A cancel the platform saw as the document started is the user's choice, not a
        // failure; the dialog has gone with it.
        if (UserAborted != 0) return 0;
        if (AbortDialog != nullptr) DestroyWindow(AbortDialog);
        return DocumentNotPrinted;
    }
    bool failed = false;
    for (int copy = 1; copy <= copies; ++copy) {
        if (TAV_FAILED(StartPage(printer) <= 0, "StartPage", trace::Number("copy", copy))) failed = true;
        if (DrawDibBand(printer, place, header, pixels) != 0) failed = true;
        if (TAV_FAILED(EndPage(printer) <= 0, "EndPage", trace::Number("copy", copy))) failed = true;
    }
    // After a cancel the platform has dropped the job and the dialog has destroyed itself.
    if (UserAborted != 0) return 0;
    if (TAV_FAILED(EndDoc(printer) <= 0, "EndDoc", trace::Text("printer", PrinterDeviceName))) failed = true;
    // A platform may also ask the callback while it ends the document.
    if (UserAborted != 0) return 0;
    if (AbortDialog != nullptr) DestroyWindow(AbortDialog);
    return failed ? DocumentNotPrinted : 0;
}

}  // namespace tav
