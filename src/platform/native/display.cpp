// Native user32 for printing a window: no display and no windows. While the test printer
// is installed, a stand-in progress dialog with the controls 401, 402 and IDCANCEL can be
// made, and the thread has a message queue through which its button is pressed.
#include "platform/native/display.h"

#include "platform/native/errors.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <deque>
#include <string>
#include <strings.h>

// A window handle is the address of one of these, and windows are told apart by that address; id
// matters only for the controls.
struct NativeWindow {
    int id;
};

namespace {

// There is one dialog at most. What a test reads in seen outlives DestroyWindow and is reset only
// when the next dialog is made.
struct DialogState {
    NativeWindow dialog{-1};
    NativeWindow controls[3] = {{401}, {402}, {IDCANCEL}};
    bool live = false;
    DLGPROC proc = nullptr;
    NativeDialogState seen;
    bool hasString = false;
    std::string string604;
    bool hasTemplate = true;
    std::deque<MSG> queue;
};

DialogState& State() {
    static DialogState s;
    return s;
}

HWND Control(int id) {
    for (NativeWindow& c : State().controls)
        if (c.id == id) return &c;
    return nullptr;
}

// The dialog's address is the same each time it is made, so live is what makes a handle invalid
// after DestroyWindow.
bool IsDialog(HWND window) { return State().live && window == &State().dialog; }

}  // namespace

const NativeDialogState& NativeProgressDialog() { return State().seen; }

void NativeSetString604(const char* format) {
    State().hasString = format != nullptr;
    State().string604 = format != nullptr ? format : "";
}

void NativeSetPrintingTemplate(bool present) { State().hasTemplate = present; }

void NativeCancelProgressDialog() {
    DialogState& s = State();
    // Without a live dialog the press is lost, not kept for the next one.
    if (!s.live) return;
    MSG msg{};
    msg.hwnd = &s.dialog;
    msg.message = WM_COMMAND;
    // The control goes in the low word and the notification in the high one: IDCANCEL 2 with
    // BN_CLICKED 0 gives 2.
    msg.wParam = MAKEWPARAM(IDCANCEL, BN_CLICKED);
    msg.lParam = reinterpret_cast<LPARAM>(Control(IDCANCEL));
    s.queue.push_back(msg);
}

int GetSystemMetrics(int) { return 0; }

BOOL GetWindowRect(HWND, RECT*) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return FALSE;
}

HDC GetDC(HWND) { return nullptr; }

int ReleaseDC(HWND, HDC) { return 0; }

HWND GetFocus() { return nullptr; }

HWND SetFocus(HWND window) {
    DialogState& s = State();
    if (s.live && window != nullptr && window != &s.dialog) s.seen.focus = window->id;
    return nullptr;
}

HWND CreateDialogParamA(HINSTANCE, LPCSTR templateName, HWND, DLGPROC proc, LPARAM param) {
    DialogState& s = State();
    if (!NativePrinterInstalled() || !s.hasTemplate || s.live || templateName == nullptr ||
        std::strcmp(templateName, "PRINTING") != 0)
        return nullptr;
    // The record starts afresh with each dialog, so created is 1 afterwards and not a running
    // total.
    s.seen = NativeDialogState{};
    s.seen.created = 1;
    // This must come before the procedure runs: GetDlgItem and SetDlgItemTextA refuse a dialog
    // that is not live, and WM_INITDIALOG is where a procedure would use them.
    s.live = true;
    s.proc = proc;
    // Messages left from an earlier dialog carry the same window address and would reach the new
    // one.
    s.queue.clear();
    if (proc != nullptr) proc(&s.dialog, WM_INITDIALOG, 0, param);
    return &s.dialog;
}

BOOL DestroyWindow(HWND window) {
    DialogState& s = State();
    if (!IsDialog(window)) return FALSE;
    s.live = false;
    ++s.seen.destroyed;
    return TRUE;
}

HWND GetDlgItem(HWND dialog, int id) { return IsDialog(dialog) ? Control(id) : nullptr; }

BOOL SetDlgItemTextA(HWND dialog, int id, LPCSTR text) {
    DialogState& s = State();
    if (!IsDialog(dialog) || text == nullptr) return FALSE;
    char* into = id == 401 ? s.seen.text401 : id == 402 ? s.seen.text402 : nullptr;
    if (into == nullptr) return FALSE;
    // Both text arrays hold 256 bytes, so the size of one serves for either; a longer text is cut
    // to 255 characters.
    std::snprintf(into, sizeof s.seen.text401, "%s", text);
    return TRUE;
}

int LoadStringA(HINSTANCE, UINT id, LPSTR buffer, int bufferSize) {
    DialogState& s = State();
    if (buffer == nullptr || bufferSize <= 0) return 0;
    if (id != 604 || !s.hasString || !NativePrinterInstalled()) {
        buffer[0] = 0;
        return 0;
    }
    lstrcpynA(buffer, s.string604.c_str(), bufferSize);
    // Measured after the copy, so a cut text counts as cut: "Page" into 4 bytes leaves "Pag" and
    // answers 3.
    return static_cast<int>(std::strlen(buffer));
}

// The platform's own formatter never writes more than 1024 bytes.
int wsprintfA(LPSTR buffer, LPCSTR format, ...) {
    va_list args;
    va_start(args, format);
    int n = std::vsnprintf(buffer, 1024, format, args);
    va_end(args);
    // vsnprintf answers the length the whole text needed, not what it wrote: 1500 becomes 1023,
    // the characters that fit before the terminator.
    return n < 0 ? 0 : n > 1023 ? 1023 : n;
}

BOOL PeekMessageA(MSG* msg, HWND, UINT, UINT, UINT remove) {
    DialogState& s = State();
    if (s.queue.empty()) return FALSE;
    *msg = s.queue.front();
    // Without PM_REMOVE the message stays at the front, and the next call answers the same one.
    if (remove & PM_REMOVE) s.queue.pop_front();
    return TRUE;
}

BOOL IsDialogMessageA(HWND dialog, MSG* msg) {
    DialogState& s = State();
    if (!IsDialog(dialog) || msg == nullptr || msg->hwnd != dialog) return FALSE;
    // The procedure's answer is ignored: TRUE tells the pump that the message was delivered here,
    // so that it does not dispatch it a second time.
    if (s.proc != nullptr) s.proc(dialog, msg->message, msg->wParam, msg->lParam);
    return TRUE;
}

BOOL TranslateMessage(const MSG*) { return FALSE; }

LRESULT DispatchMessageA(const MSG* msg) {
    DialogState& s = State();
    if (msg != nullptr && IsDialog(msg->hwnd) && s.proc != nullptr)
        s.proc(msg->hwnd, msg->message, msg->wParam, msg->lParam);
    return 0;
}

BOOL IsRectEmpty(const RECT* r) { return r == nullptr || r->right <= r->left || r->bottom <= r->top; }

BOOL IntersectRect(RECT* out, const RECT* a, const RECT* b) {
    if (out == nullptr || a == nullptr || b == nullptr) return FALSE;
    // The larger left and top with the smaller right and bottom: 0..10 and 5..20 give 5..10, while
    // 0..5 and 8..12 give 8..5, which IsRectEmpty catches. A local holds the result, so out may be
    // a or b.
    RECT r{a->left > b->left ? a->left : b->left, a->top > b->top ? a->top : b->top,
           a->right < b->right ? a->right : b->right, a->bottom < b->bottom ? a->bottom : b->bottom};
    if (IsRectEmpty(&r) || IsRectEmpty(a) || IsRectEmpty(b)) {
        *out = RECT{0, 0, 0, 0};
        return FALSE;
    }
    *out = r;
    return TRUE;
}

int lstrcmpiA(LPCSTR a, LPCSTR b) { return strcasecmp(a != nullptr ? a : "", b != nullptr ? b : ""); }

LPSTR lstrcpynA(LPSTR dest, LPCSTR source, int bufferSize) {
    if (dest == nullptr || bufferSize <= 0) return dest;
    int i = 0;
    if (source != nullptr)
        for (; i < bufferSize - 1 && source[i] != 0; ++i) dest[i] = source[i];
    dest[i] = 0;
    return dest;
}
