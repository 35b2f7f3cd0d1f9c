// Native stand-ins: the user32 side of printing a window: screen metrics, window
// rectangles, the screen's context, a modeless dialog and the thread's message queue,
// plus the few kernel32 string calls that go with them. The native machine has no
// display: there are no windows to measure, and no dialog can be made unless the test
// printer of gdi.h is installed (it brings a stand-in progress dialog).
#pragma once

#include "platform/native/gdi.h"
#include "platform/native/types.h"

constexpr int SM_CXSCREEN = 0;
constexpr int SM_CYSCREEN = 1;

constexpr UINT WM_INITDIALOG = 0x0110;
constexpr UINT WM_COMMAND = 0x0111;
constexpr UINT PM_REMOVE = 0x0001;
constexpr int IDCANCEL = 2;
constexpr WORD BN_CLICKED = 0;

struct POINT {
    LONG x;
    LONG y;
};

struct MSG {
    HWND hwnd;
    UINT message;
    WPARAM wParam;
    LPARAM lParam;
    DWORD time;
    POINT pt;
};

using DLGPROC = INT_PTR (*)(HWND, UINT, WPARAM, LPARAM);

inline WPARAM MAKEWPARAM(WORD low, WORD high) {
    return static_cast<WPARAM>(static_cast<DWORD>(low) | (static_cast<DWORD>(high) << 16));
}

int GetSystemMetrics(int index);
BOOL GetWindowRect(HWND window, RECT* rect);
HDC GetDC(HWND window);
int ReleaseDC(HWND window, HDC dc);
HWND GetFocus();
HWND SetFocus(HWND window);
HWND CreateDialogParamA(HINSTANCE instance, LPCSTR templateName, HWND owner, DLGPROC proc, LPARAM param);
BOOL DestroyWindow(HWND window);
HWND GetDlgItem(HWND dialog, int id);
BOOL SetDlgItemTextA(HWND dialog, int id, LPCSTR text);
int LoadStringA(HINSTANCE instance, UINT id, LPSTR buffer, int bufferSize);
int wsprintfA(LPSTR buffer, LPCSTR format, ...);
BOOL PeekMessageA(MSG* msg, HWND window, UINT first, UINT last, UINT remove);
BOOL IsDialogMessageA(HWND dialog, MSG* msg);
BOOL TranslateMessage(const MSG* msg);
LRESULT DispatchMessageA(const MSG* msg);
BOOL IntersectRect(RECT* out, const RECT* a, const RECT* b);
BOOL IsRectEmpty(const RECT* rect);

int lstrcmpiA(LPCSTR a, LPCSTR b);
LPSTR lstrcpynA(LPSTR dest, LPCSTR source, int bufferSize);

// Test hook, while the test printer is installed: the stand-in progress dialog's texts
// as the library set them (control 401, control 402), and how often it was made and
// destroyed.
struct NativeDialogState {
    int created = 0;
    int destroyed = 0;
    char text401[256] = {};
    char text402[256] = {};
    int focus = 0;  // the control that was given the focus
};
const NativeDialogState& NativeProgressDialog();
// The string resource 604 the stand-in host carries (null: none). Like the dialog, it
// loads only while the test printer is installed.
void NativeSetString604(const char* format);
// Whether the stand-in host carries the dialog template "PRINTING" (it does until a test
// says otherwise); without it no progress dialog can be made.
void NativeSetPrintingTemplate(bool present);
// The user presses the stand-in dialog's button; the test printer's cancel settings call
// this too. The press waits in the thread's queue until a message pump takes it.
void NativeCancelProgressDialog();
