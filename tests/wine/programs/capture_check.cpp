// The capture as TAVRIN calls it, from the library's own objects in this process: the block
// CaptureToDib returns (unlocked, and as large as its header says), the rectangles that take
// the whole display or nothing, and that the picture is, pixel for pixel, what the screen
// shows there (on a palette screen, through the system's static colours).
//
//   capture_check      on the screen of DISPLAY (any depth; a palette screen adds its checks)
//
// Prints a line per check that fails and a last line of what it checked; exits 1 when a
// check failed, 2 when it could not start.
#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>

#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <vector>

#include "print/capture.h"
#include "print/dib.h"

namespace {

int failures = 0;

void Fail(const char* format, ...) {
    va_list args;
    va_start(args, format);
    std::printf("FAIL ");
    std::vprintf(format, args);
    std::printf("\n");
    va_end(args);
    ++failures;
}

// The window the checks take: boxes in colours of the system's twenty and in colours
// between them, which a palette screen shows dithered from its own.
const COLORREF Boxes[] = {
    RGB(0, 0, 0),       RGB(128, 0, 0),     RGB(0, 128, 0),     RGB(128, 128, 0),   RGB(0, 0, 128),
    RGB(128, 0, 128),   RGB(0, 128, 128),   RGB(192, 192, 192), RGB(192, 220, 192), RGB(166, 202, 240),
    RGB(255, 251, 240), RGB(160, 160, 164), RGB(128, 128, 128), RGB(255, 0, 0),     RGB(0, 255, 0),
    RGB(255, 255, 0),   RGB(0, 0, 255),     RGB(255, 0, 255),   RGB(0, 255, 255),   RGB(255, 255, 255),
    RGB(10, 200, 30),   RGB(200, 30, 180),  RGB(90, 90, 250),   RGB(250, 200, 20),  RGB(51, 102, 153),
    RGB(140, 220, 200), RGB(255, 153, 0),   RGB(30, 60, 90),
};
constexpr int BoxSize = 12;
constexpr int BoxCount = sizeof Boxes / sizeof Boxes[0];
constexpr RECT Placed{100, 150, 100 + (BoxCount * BoxSize), 150 + BoxSize * 2};

LRESULT CALLBACK Paint(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
    if (message == WM_ERASEBKGND) return 1;
    if (message != WM_PAINT) return DefWindowProcA(window, message, wparam, lparam);
    PAINTSTRUCT ps;
    HDC dc = BeginPaint(window, &ps);
    for (int i = 0; i < BoxCount; ++i) {
        RECT box{i * BoxSize, 0, (i + 1) * BoxSize, BoxSize * 2};
        HBRUSH brush = CreateSolidBrush(Boxes[i]);
        FillRect(dc, &box, brush);
        DeleteObject(brush);
    }
    EndPaint(window, &ps);
    return 0;
}

HWND OpenWindow() {
    WNDCLASSA wc{};
    wc.lpfnWndProc = Paint;
    wc.hInstance = GetModuleHandleA(nullptr);
    wc.lpszClassName = "CaptureCheck";
    RegisterClassA(&wc);
    HWND window = CreateWindowExA(WS_EX_TOPMOST, wc.lpszClassName, "", WS_POPUP | WS_VISIBLE, Placed.left, Placed.top,
                                  Placed.right - Placed.left, Placed.bottom - Placed.top, nullptr, nullptr,
                                  wc.hInstance, nullptr);
    if (window == nullptr) return nullptr;
    UpdateWindow(window);
    const DWORD until = GetTickCount() + 300;
    while (static_cast<LONG>(until - GetTickCount()) > 0) {
        MSG msg;
        while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessageA(&msg);
        GdiFlush();
        Sleep(20);
    }
    return window;
}

// A captured block, read through a lock of the check's own.
struct Picture {
    BITMAPINFOHEADER header{};
    std::vector<RGBQUAD> table;
    std::vector<uint8_t> pixels;

    // The colour of the pixel x columns from the left, y rows from the top.
    COLORREF at(int x, int y) const {
        const uint32_t row = tav::DibRowBytes(static_cast<uint32_t>(header.biWidth), header.biBitCount);
        const uint8_t* p = pixels.data() + static_cast<size_t>(header.biHeight - 1 - y) * row;
        if (header.biBitCount == 24) return RGB(p[3 * x + 2], p[3 * x + 1], p[3 * x]);
        if (header.biBitCount != 8 || p[x] >= table.size()) return CLR_INVALID;
        const RGBQUAD& q = table[p[x]];
        return RGB(q.rgbRed, q.rgbGreen, q.rgbBlue);
    }
};

// Takes the rectangle; the block must come unlocked, with the size its header says, and go
// with one GlobalFree. False when there was no block.
bool Take(const char* what, const RECT& rect, Picture& out) {
    HGLOBAL dib = tav::CaptureToDib(rect);
    if (dib == nullptr) return false;
    const UINT flags = GlobalFlags(dib);
    if (flags == GMEM_INVALID_HANDLE) Fail("%s: GlobalFlags does not know the block", what);
    else if ((flags & GMEM_LOCKCOUNT) != 0) Fail("%s: the block came locked %u times", what, flags & GMEM_LOCKCOUNT);
    const auto* base = static_cast<const uint8_t*>(GlobalLock(dib));
    if (base == nullptr) {
        Fail("%s: the block cannot be locked", what);
    } else {
        // The lock count is there to be seen: this lock shows as one more.
        if ((GlobalFlags(dib) & GMEM_LOCKCOUNT) != (flags & GMEM_LOCKCOUNT) + 1)
            Fail("%s: a lock of the block does not show in GlobalFlags", what);
        std::memcpy(&out.header, base, sizeof out.header);
        const size_t entries = tav::ColorTableEntries(base);
        out.table.assign(reinterpret_cast<const RGBQUAD*>(base + tav::InfoHeaderSize),
                         reinterpret_cast<const RGBQUAD*>(base + tav::InfoHeaderSize) + entries);
        const uint8_t* pixels = tav::DibPixels(base);
        out.pixels.assign(pixels, pixels + out.header.biSizeImage);
        const SIZE_T size = GlobalSize(dib);
        const SIZE_T wanted = tav::InfoHeaderSize + tav::ColorTableBytes(base) + out.header.biSizeImage;
        if (size != wanted)
            Fail("%s: a block of %lu bytes for %lu", what, static_cast<unsigned long>(size),
                 static_cast<unsigned long>(wanted));
        GlobalUnlock(dib);
    }
    if (GlobalFree(dib) != nullptr) Fail("%s: GlobalFree refused the block", what);
    return true;
}

}  // namespace

int main() {
    std::setvbuf(stdout, nullptr, _IONBF, 0);
    HDC display = CreateDCA("DISPLAY", nullptr, nullptr, nullptr);
    if (display == nullptr) {
        std::printf("capture_check: no display\n");
        return 2;
    }
    const int width = GetDeviceCaps(display, HORZRES), height = GetDeviceCaps(display, VERTRES);
    const int bits = GetDeviceCaps(display, BITSPIXEL) * GetDeviceCaps(display, PLANES);
    const bool palette = (GetDeviceCaps(display, RASTERCAPS) & RC_PALETTE) != 0;
    DeleteDC(display);
    HWND window = OpenWindow();
    if (window == nullptr) {
        std::printf("capture_check: cannot make a window (%lu)\n", GetLastError());
        return 2;
    }

    Picture screen;
    if (!Take("the whole display", RECT{0, 0, width, height}, screen)) {
        std::printf("FAIL the whole display gave no picture\n");
        return 1;
    }
    const uint16_t bitCount = bits <= 8 ? 8 : 24;
    if (screen.header.biWidth != width || screen.header.biHeight != height || screen.header.biBitCount != bitCount)
        Fail("the whole display: %ldx%ld at %u bits, not %dx%d at %u", screen.header.biWidth, screen.header.biHeight,
             screen.header.biBitCount, width, height, bitCount);

    // Rectangles without an inside take the whole display; those beside it give nothing.
    struct Case {
        const char* what;
        RECT rect;
        bool whole;  // else no picture
    };
    const Case cases[] = {
        {"no width", {300, 100, 300, 400}, true},
        {"no height", {100, 300, 500, 300}, true},
        {"right before left", {400, 100, 300, 200}, true},
        {"bottom above top", {100, 400, 300, 200}, true},
        {"all zero", {0, 0, 0, 0}, true},
        {"right of the display", {width + 100, 0, width + 200, 100}, false},
        {"above the display", {0, -200, 100, -10}, false},
        {"left of the display, right edge -10", {-100, 0, -10, 100}, false},
    };
    for (const Case& c : cases) {
        Picture p;
        const bool taken = Take(c.what, c.rect, p);
        if (!c.whole) {
            if (taken) Fail("%s: a picture of %ldx%ld", c.what, p.header.biWidth, p.header.biHeight);
            continue;
        }
        if (!taken) Fail("%s: no picture", c.what);
        else if (p.header.biWidth != width || p.header.biHeight != height || p.pixels != screen.pixels ||
                 p.table.size() != screen.table.size() ||
                 std::memcmp(p.table.data(), screen.table.data(), p.table.size() * sizeof(RGBQUAD)) != 0)
            Fail("%s: %ldx%ld, not the whole display's picture", c.what, p.header.biWidth, p.header.biHeight);
    }

    // The window, pixel for pixel as the screen's context reads it.
    Picture boxes;
    if (!Take("the window", Placed, boxes)) {
        Fail("the window: no picture");
    } else {
        HDC screenDc = GetDC(nullptr);
        // On a screen of 16 bits the picture keeps 5 bits of each colour (Wine's bitmaps
        // compatible with such a screen have 5 bits of green, the screen 6): those are compared.
        const COLORREF kept = bits == 16 ? RGB(0xF8, 0xF8, 0xF8) : RGB(0xFF, 0xFF, 0xFF);
        int wrong = 0;
        for (int y = 0; y < Placed.bottom - Placed.top; ++y)
            for (int x = 0; x < Placed.right - Placed.left; ++x) {
                const COLORREF shown = GetPixel(screenDc, Placed.left + x, Placed.top + y), taken = boxes.at(x, y);
                if ((shown & kept) != (taken & kept) && wrong++ < 5)
                    Fail("the window at %d,%d: %06lx where the screen shows %06lx", x, y, taken, shown);
            }
        if (wrong > 5) Fail("the window: %d pixels in all not as the screen shows them", wrong);
        if (palette) {
            // The colour table holds the system palette's twenty static colours in their places,
            // the colours a palette screen shows a window in. (On Windows the rest of the table
            // is the system palette too; Wine fills it from a default table of its own.)
            PALETTEENTRY system[256];
            const UINT n = GetSystemPaletteEntries(screenDc, 0, 256, system);
            if (n != 256 || boxes.table.size() != 256) {
                Fail("the palette: %u system entries, %u in the table", n, static_cast<unsigned>(boxes.table.size()));
            } else {
                for (int i = 0; i < 256; ++i) {
                    if (i == 10) i = 246;
                    const RGBQUAD& q = boxes.table[i];
                    if (q.rgbRed != system[i].peRed || q.rgbGreen != system[i].peGreen ||
                        q.rgbBlue != system[i].peBlue) {
                        Fail("the palette: entry %d is %u,%u,%u, the system's %u,%u,%u", i, q.rgbRed, q.rgbGreen,
                             q.rgbBlue, system[i].peRed, system[i].peGreen, system[i].peBlue);
                        break;
                    }
                }
            }
        }
        ReleaseDC(nullptr, screenDc);
    }
    DestroyWindow(window);
    std::printf("%dx%d at %d bits%s: %d checks failed\n", width, height, bits, palette ? " with a palette" : "",
                failures);
    return failures == 0 ? 0 : 1;
}
