// On Windows the host's windows are real top-level windows of the process, placed in
// screen pixels at the edges asked for and painted from what the host keeps (fill and
// drawing), so that a screen capture sees real pixels. The host's list stays the record
// of z-order and the current window: without a window manager (Wine headless) the
// system may not change its foreground window on request.
#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>

#include <algorithm>
#include <vector>

#include "system_windows.h"

namespace tavhost {

namespace {

constexpr const char* WindowClass = "TavhostWindow";

// Null until open has made a real window, and again after close.
HWND HandleOf(const Window& window) { return static_cast<HWND>(window.system); }

COLORREF Rgb(Colour c) { return RGB(c.red, c.green, c.blue); }

// BeginPaint marks the update region as painted; without it Windows would go on sending WM_PAINT.
// The fill goes down first, then the drawing in list order, so a later box or text covers an
// earlier one.
void Paint(HWND hwnd, const Window& window) {
    PAINTSTRUCT ps;
    HDC dc = BeginPaint(hwnd, &ps);
    RECT client;
    GetClientRect(hwnd, &client);
    HBRUSH fill = CreateSolidBrush(Rgb(window.fill));
    FillRect(dc, &client, fill);
    DeleteObject(fill);
    SetBkMode(dc, TRANSPARENT);
    for (const DrawOp& op : window.drawing) {
        if (op.kind == DrawOp::Box) {
            RECT box{op.box.left, op.box.top, op.box.right, op.box.bottom};
            HBRUSH brush = CreateSolidBrush(Rgb(op.colour));
            FillRect(dc, &box, brush);
            DeleteObject(brush);
        } else {
            SetTextColor(dc, Rgb(op.colour));
            TextOutA(dc, op.x, op.y, op.text.data(), static_cast<int>(op.text.size()));
        }
    }
    EndPaint(hwnd, &ps);
}

LRESULT CALLBACK WindowProc(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam) {
    // Sent while CreateWindowExA is still running, so the Window that open passes as the last
    // argument is stored before the first paint. DefWindowProcA then gives the nonzero answer that
    // lets creation continue.
    if (message == WM_NCCREATE) {
        auto* create = reinterpret_cast<CREATESTRUCTA*>(lparam);
        SetWindowLongPtrA(hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(create->lpCreateParams));
    }
    auto* window = reinterpret_cast<const Window*>(GetWindowLongPtrA(hwnd, GWLP_USERDATA));
    switch (message) {
    case WM_ERASEBKGND: return 1;  // WM_PAINT fills the whole client area
    case WM_PAINT:
        if (window != nullptr) {
            Paint(hwnd, *window);
            return 0;
        }
        break;
    case WM_CLOSE: return 0;  // windows close through the host only
    default: break;
    }
    return DefWindowProcA(hwnd, message, wparam, lparam);
}

}  // namespace

struct SystemWindows::State {
    HINSTANCE instance = GetModuleHandleA(nullptr);
    std::vector<HWND> open;
};

SystemWindows::SystemWindows() : state_(std::make_unique<State>()) {
    WNDCLASSA wc{};
    wc.lpfnWndProc = WindowProc;
    wc.hInstance = state_->instance;
    wc.hCursor = LoadCursorA(nullptr, reinterpret_cast<LPCSTR>(IDC_ARROW));
    wc.lpszClassName = WindowClass;
    RegisterClassA(&wc);
}

SystemWindows::~SystemWindows() = default;

// The edges include frame and caption, so they give the outer size directly: left 100 and right
// 500 make a window 400 wide. The system window keeps the address of this Window, which must stay
// in place until close.
void SystemWindows::open(Window& window) {
    const Edges& e = window.edges;
    HWND hwnd = CreateWindowExA(0, WindowClass, window.title.c_str(), WS_POPUP | WS_CAPTION | WS_VISIBLE, e.left, e.top,
                                e.right - e.left, e.bottom - e.top, nullptr, nullptr, state_->instance, &window);
    // Without a display no window can be made; the host then goes on with its list alone.
    if (hwnd == nullptr) return;
    window.system = hwnd;
    state_->open.push_back(hwnd);
    toFront(window);
}

void SystemWindows::close(Window& window) {
    HWND hwnd = HandleOf(window);
    if (hwnd == nullptr) return;
    // Cleared first because DestroyWindow sends messages before it returns, and the window
    // procedure must not reach a Window that is going away.
    SetWindowLongPtrA(hwnd, GWLP_USERDATA, 0);
    DestroyWindow(hwnd);
    // The loop in pump walks this list, so a destroyed handle must not stay in it.
    state_->open.erase(std::remove(state_->open.begin(), state_->open.end(), hwnd), state_->open.end());
    window.system = nullptr;
}

void SystemWindows::show(Window& window, bool visible) {
    if (HWND hwnd = HandleOf(window)) ShowWindow(hwnd, visible ? SW_SHOW : SW_HIDE);
}

void SystemWindows::toFront(Window& window) {
    if (HWND hwnd = HandleOf(window)) {
        SetForegroundWindow(hwnd);
        // Asks for the top place separately, as the foreground request may be refused; the flags
        // make the zero position and size ignored.
        SetWindowPos(hwnd, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
    }
}

void SystemWindows::toBack(Window& window) {
    if (HWND hwnd = HandleOf(window))
        SetWindowPos(hwnd, HWND_BOTTOM, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
}

// On false, out is left untouched. RECT starts with left and Edges with top, hence the reordering.
bool SystemWindows::edges(const Window& window, Edges& out) const {
    RECT r;
    HWND hwnd = HandleOf(window);
    if (hwnd == nullptr || !GetWindowRect(hwnd, &r)) return false;
    out = Edges{r.top, r.left, r.bottom, r.right};
    return true;
}

bool SystemWindows::visible(const Window& window, bool& out) const {
    HWND hwnd = HandleOf(window);
    if (hwnd == nullptr) return false;
    out = IsWindowVisible(hwnd) != FALSE;
    return true;
}

uint32_t SystemWindows::handle(const Window& window) const {
    // Window handles have only 32 significant bits even on 64-bit Windows, so the cast loses
    // nothing; no window gives 0.
    return static_cast<uint32_t>(reinterpret_cast<uintptr_t>(HandleOf(window)));
}

void SystemWindows::repaint(Window& window) {
    if (HWND hwnd = HandleOf(window)) {
        InvalidateRect(hwnd, nullptr, TRUE);
        // Sends WM_PAINT straight to the window procedure, so the painting happens before repaint
        // returns, not at the next pump.
        UpdateWindow(hwnd);
    }
}

void SystemWindows::mouse(int32_t& horizontal, int32_t& vertical) const {
    POINT p{0, 0};
    GetCursorPos(&p);
    horizontal = p.x;
    vertical = p.y;
}

void SystemWindows::moveMouse(int32_t horizontal, int32_t vertical) { SetCursorPos(horizontal, vertical); }

// The null window takes messages for every window of the calling thread. GdiFlush at the end
// pushes out drawing that GDI has batched, so that a capture right afterwards finds it.
void SystemWindows::pump() {
    MSG msg;
    while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
        TranslateMessage(&msg);
        DispatchMessageA(&msg);
    }
    for (HWND hwnd : state_->open) UpdateWindow(hwnd);
    GdiFlush();
}

// Keeps the windows painting while it waits, in naps of at most 10 ms: 25 ms becomes about 10, 10
// and 5. Even 0 pumps once. The unsigned difference survives a wrap of the tick count: from
// 0xFFFFFFF0 to 0x10 is 32.
void SystemWindows::sleep(uint32_t milliseconds) {
    DWORD start = GetTickCount();
    for (;;) {
        pump();
        DWORD elapsed = GetTickCount() - start;
        if (elapsed >= milliseconds) break;
        Sleep(std::min<DWORD>(10, milliseconds - elapsed));
    }
}

}  // namespace tavhost
