// Native stand-ins: gdi32 and the Print dialog. The native machine has no display and,
// unless a test installs one, no printer. Without them no device context can be had, and
// every caller takes its failure path.
#pragma once

#include "platform/native/memory.h"
#include "platform/native/types.h"

using HDC = struct NativeDC*;
using HGDIOBJ = void*;
using HBITMAP = struct NativeBitmap*;
using HPALETTE = struct NativePalette*;
using COLORREF = DWORD;
using INT_PTR = intptr_t;

constexpr int HORZRES = 8;
constexpr int VERTRES = 10;
constexpr int BITSPIXEL = 12;
constexpr int PLANES = 14;
constexpr int LOGPIXELSX = 88;
constexpr int LOGPIXELSY = 90;

constexpr DWORD SRCCOPY = 0x00CC0020;
constexpr UINT DIB_RGB_COLORS = 0;
constexpr DWORD BI_RGB = 0;
constexpr DWORD BI_RLE8 = 1;
constexpr DWORD BI_RLE4 = 2;
constexpr int DEFAULT_PALETTE = 15;
constexpr int COLORONCOLOR = 3;
constexpr int SP_ERROR = -1;
constexpr int SP_APPABORT = -2;

struct BITMAPINFOHEADER {
    DWORD biSize;
    LONG biWidth;
    LONG biHeight;
    WORD biPlanes;
    WORD biBitCount;
    DWORD biCompression;
    DWORD biSizeImage;
    LONG biXPelsPerMeter;
    LONG biYPelsPerMeter;
    DWORD biClrUsed;
    DWORD biClrImportant;
};

struct BITMAPCOREHEADER {
    DWORD bcSize;
    WORD bcWidth;
    WORD bcHeight;
    WORD bcPlanes;
    WORD bcBitCount;
};

struct RGBQUAD {
    BYTE rgbBlue;
    BYTE rgbGreen;
    BYTE rgbRed;
    BYTE rgbReserved;
};

struct BITMAPINFO {
    BITMAPINFOHEADER bmiHeader;
    RGBQUAD bmiColors[1];
};

#pragma pack(push, 2)
struct BITMAPFILEHEADER {
    WORD bfType;
    DWORD bfSize;
    WORD bfReserved1;
    WORD bfReserved2;
    DWORD bfOffBits;
};
#pragma pack(pop)

struct BITMAP {
    LONG bmType;
    LONG bmWidth;
    LONG bmHeight;
    LONG bmWidthBytes;
    WORD bmPlanes;
    WORD bmBitsPixel;
    LPVOID bmBits;
};

struct PALETTEENTRY {
    BYTE peRed;
    BYTE peGreen;
    BYTE peBlue;
    BYTE peFlags;
};

struct LOGPALETTE {
    WORD palVersion;
    WORD palNumEntries;
    PALETTEENTRY palPalEntry[1];
};

using ABORTPROC = BOOL (*)(HDC, int);

struct DOCINFOA {
    int cbSize;
    LPCSTR lpszDocName;
    LPCSTR lpszOutput;
    LPCSTR lpszDatatype;
    DWORD fwType;
};

HDC CreateDCA(LPCSTR driver, LPCSTR device, LPCSTR output, const void* initData);
HDC CreateCompatibleDC(HDC dc);
BOOL DeleteDC(HDC dc);
int GetDeviceCaps(HDC dc, int index);
HBITMAP CreateCompatibleBitmap(HDC dc, int width, int height);
HGDIOBJ SelectObject(HDC dc, HGDIOBJ object);
BOOL DeleteObject(HGDIOBJ object);
HGDIOBJ GetStockObject(int index);
int GetObjectA(HGDIOBJ object, int bytes, LPVOID buffer);
BOOL BitBlt(HDC dest, int x, int y, int width, int height, HDC source, int sx, int sy, DWORD rop);
UINT GetSystemPaletteEntries(HDC dc, UINT start, UINT count, PALETTEENTRY* entries);
HPALETTE CreatePalette(const LOGPALETTE* palette);
HPALETTE SelectPalette(HDC dc, HPALETTE palette, BOOL background);
UINT RealizePalette(HDC dc);
int GetDIBits(HDC dc, HBITMAP bitmap, UINT start, UINT lines, LPVOID bits, BITMAPINFO* info, UINT usage);
int StretchDIBits(HDC dc, int x, int y, int width, int height, int sx, int sy, int swidth, int sheight,
                  const void* bits, const BITMAPINFO* info, UINT usage, DWORD rop);
int SetStretchBltMode(HDC dc, int mode);
int SetAbortProc(HDC dc, ABORTPROC proc);
int StartDocA(HDC dc, const DOCINFOA* doc);
int StartPage(HDC dc);
int EndPage(HDC dc);
int EndDoc(HDC dc);

// --- the Print dialog (comdlg32) ---------------------------------------------------

constexpr DWORD PD_RETURNDC = 0x00000100;
constexpr DWORD PD_RETURNDEFAULT = 0x00000400;

#pragma pack(push, 1)
struct PRINTDLGA {
    DWORD lStructSize;
    HWND hwndOwner;
    HGLOBAL hDevMode;
    HGLOBAL hDevNames;
    HDC hDC;
    DWORD Flags;
    WORD nFromPage;
    WORD nToPage;
    WORD nMinPage;
    WORD nMaxPage;
    WORD nCopies;
    HINSTANCE hInstance;
    LPARAM lCustData;
    void* lpfnPrintHook;
    void* lpfnSetupHook;
    LPCSTR lpPrintTemplateName;
    LPCSTR lpSetupTemplateName;
    HGLOBAL hPrintTemplate;
    HGLOBAL hSetupTemplate;
};
#pragma pack(pop)

struct DEVNAMES {
    WORD wDriverOffset;
    WORD wDeviceOffset;
    WORD wOutputOffset;
    WORD wDefault;
};

// Fails with PDERR_NODEFAULTPRN while no printer is installed; a cancelled dialog leaves 0.
BOOL PrintDlgA(PRINTDLGA* dialog);
constexpr DWORD CDERR_STRUCTSIZE = 0x0001;
constexpr DWORD PDERR_NODEFAULTPRN = 0x1008;
// Why the last PrintDlgA failed: 0 when the user cancelled it.
DWORD CommDlgExtendedError();

// --- test hook: a printer for the native machine -------------------------------------
//
// While installed, PrintDlgA hands out a context on this printer (and a DEVNAMES block
// with its names), the page calls succeed or fail as set here, and a progress dialog can
// be created (see display.h). The abort procedure is asked as the document starts and
// after each page's band, as Windows asks it while a document spools. FALSE at the start
// fails StartDocA; FALSE after a page drops the job, and the calls on it fail until the
// next document starts. Every call on the printer but GetDeviceCaps is written to the log,
// so that a test sees the job as the printer saw it.
struct NativePrinter {
    const char* device = "Fake Printer";
    const char* port = "FAKE:";
    int dpiX = 300;
    int dpiY = 300;
    int pageWidth = 2400;
    int pageHeight = 3300;
    bool dialogCancelled = false;  // the Print dialog, when shown, is cancelled
    bool failStartDoc = false;
    bool cancelInStartDoc = false;  // the user presses the progress dialog's button meanwhile
    int failStartPage = 0;          // the page (from 1) whose call fails; 0: none
    int failStretch = 0;
    int failEndPage = 0;
    int cancelOnPage = 0;  // the button is pressed while this page (from 1) spools; 0: never
    bool failEndDoc = false;
    bool cancelInEndDoc = false;  // the button is pressed while the document ends
};

// Installs `printer` (copied), or removes the printer with null, and clears the log.
void NativeInstallPrinter(const NativePrinter* printer);
bool NativePrinterInstalled();
// The printer calls since the printer was installed, one line each (GetDeviceCaps is
// not logged).
const char* NativePrinterLog();
// The printer contexts handed out and not yet deleted.
int NativeOpenPrinterContexts();
