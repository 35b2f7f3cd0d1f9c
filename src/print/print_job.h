// Printing a captured image: one page per copy, the image stretched over the print
// rectangle, with a modeless progress dialog whose button cancels the job.
#pragma once

#include <cstdint>

#include "platform/win32.h"

namespace tav {

// The progress dialog of the job in progress (null when the host carries no template),
// and whether its user cancelled.
extern HWND AbortDialog;
extern int32_t UserAborted;

constexpr int DocumentNotPrinted = 5;
constexpr int StretchRefused = 9;
constexpr int DevicePortLineSize = 100;

// Prints `copies` pages (at least 1) of the DIB at `header` (its pixels at `pixels`)
// into `place`. 0 when the job was printed or the user cancelled it; 5 when the document
// could not be started or, without a cancel, a page or the end of the document failed.
int PrintDibPages(HDC printer, const BITMAPINFOHEADER* header, const void* pixels, const RECT& place, int copies);

// Stretches the whole DIB onto `out`, as one band: the job does not band. 0, or
// StretchRefused when the platform refused the stretch.
int DrawDibBand(HDC printer, const RECT& out, const BITMAPINFOHEADER* header, const void* pixels);

BOOL CALLBACK PrintAbortCallback(HDC printer, int error);
INT_PTR CALLBACK AbortDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);

// The dialog's device-and-port line: `format` (two %s) with the printer's names, cut to
// what the line holds.
void FormatDevicePortLine(char (&line)[DevicePortLineSize], const char* format);

}  // namespace tav
