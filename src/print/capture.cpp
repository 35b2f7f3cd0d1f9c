/*
 * Copies display pixels into a device-dependent bitmap with BitBlt, then has GetDIBits translate
 * that bitmap into a header, colour table and rows in one movable global block. At 8 bits or fewer
 * the bitmap's pixels are indexes, so a copy of the system palette goes along to give them
 * colours; deeper displays pass a null palette instead. CaptureToDib runs the steps in order and
 * owns the bitmap and palette between them. Failures come back as null, with the handles taken so
 * far released.
 */
#include "print/capture.h"

#include <cstring>

#include "bridge/system_guards.h"
#include "bridge/trace.h"
#include "print/dib.h"

namespace tav {

// In the Win32 layout: four LONGs, two WORDs and a 4-byte pointer, 16 + 4 + 4. An 8-byte pointer
// would break this.
static_assert(sizeof(BITMAP) == 24);

namespace {

// The largest system palette: a display of 8 bits or fewer has one.
constexpr uint64_t MaxPaletteColors = 256;

// The screen's context with a palette realized in the foreground. The guard selects the
// replaced palette back (in the background) and releases the context.
class ScreenWithPalette {
public:
    explicit ScreenWithPalette(HPALETTE palette) : screen_(GetDC(nullptr)) {
        // With no context the destructor has nothing to undo; the user of the class must test dc()
        // for null.
        if (TAV_FAILED(screen_ == nullptr, "GetDC", trace::Note("the screen"))) return;
        previous_ = SelectPalette(screen_, palette, FALSE);
        RealizePalette(screen_);
    }
    ~ScreenWithPalette() {
        if (screen_ == nullptr) return;
        // GDI cannot properly delete a palette still selected into a context. CaptureToDib deletes
        // its palette once MakePackedDib returns, and this has run by then.
        SelectPalette(screen_, previous_, TRUE);
        RealizePalette(screen_);
        ReleaseDC(nullptr, screen_);
    }
    ScreenWithPalette(const ScreenWithPalette&) = delete;
    ScreenWithPalette& operator=(const ScreenWithPalette&) = delete;
    HDC dc() const { return screen_; }

private:
    HDC screen_;
    HPALETTE previous_ = nullptr;
};

// Returns a copy, so the values stay usable after the block is unlocked and moved.
BITMAPINFOHEADER ReadHeader(const void* block) {
    BITMAPINFOHEADER h;
    std::memcpy(&h, block, sizeof h);
    return h;
}

}  // namespace

HGLOBAL CaptureToDib(const RECT& rect) {
    HBITMAP bitmap = CaptureScreenRect(rect);
    if (bitmap == nullptr) return nullptr;
    HPALETTE palette = CopySystemPalette();
    HGLOBAL dib = MakePackedDib(bitmap, palette);
    // MakePackedDib takes over neither object, so both are deleted here whether or not it
    // succeeded.
    if (palette != nullptr) DeleteObject(palette);
    DeleteObject(bitmap);
    return dib;
}

HBITMAP CaptureScreenRect(const RECT& rect) {
    HDC display = CreateDCA("DISPLAY", nullptr, nullptr, nullptr);
    if (TAV_FAILED(display == nullptr, "CreateDCA", trace::Text("device", "DISPLAY"))) return nullptr;
    HDC memory = CreateCompatibleDC(display);
    TAV_REFUSED_IF(memory == nullptr, "CreateCompatibleDC", trace::Note("the display"));
    HBITMAP bitmap = nullptr;
    if (memory != nullptr) {
        const LONG displayWidth = GetDeviceCaps(display, HORZRES);
        const LONG displayHeight = GetDeviceCaps(display, VERTRES);
        RECT r{0, 0, displayWidth, displayHeight};
        // An empty or inverted rectangle keeps the whole display set above. Otherwise the edges
        // are clipped: on 640 x 480, (-10, 5, 700, 500) becomes (0, 5, 640, 480), so w = 640 and h
        // = 475. One from x = 700 to 800 ends with w = 640 - 700 = -60, and no bitmap is made.
        if (rect.right > rect.left && rect.bottom > rect.top) {
            r = rect;
            if (r.left < 0) r.left = 0;
            if (r.top < 0) r.top = 0;
            if (r.right > displayWidth) r.right = displayWidth;
            if (r.bottom > displayHeight) r.bottom = displayHeight;
        }
        const int w = r.right - r.left;
        const int h = r.bottom - r.top;
        // Nothing lies on the display, so there is nothing to take: a size of 0 would still
        // give a bitmap (of one monochrome pixel).
        if (w > 0 && h > 0) bitmap = CreateCompatibleBitmap(display, w, h);
        TAV_REFUSED_IF(w > 0 && h > 0 && bitmap == nullptr, "CreateCompatibleBitmap", trace::Number("width", w),
                       trace::Number("height", h));
        if (bitmap != nullptr) {
            HGDIOBJ previous = SelectObject(memory, bitmap);
            BOOL copied = BitBlt(memory, 0, 0, w, h, display, r.left, r.top, SRCCOPY);
            // The bitmap has to leave the memory context before GetDIBits may read it or
            // DeleteObject may free it.
            SelectObject(memory, previous);
            if (TAV_FAILED(!copied, "BitBlt", trace::Number("x", r.left), trace::Number("y", r.top),
                           trace::Number("width", w), trace::Number("height", h))) {
                // An image the display did not fill is no picture of the screen.
                DeleteObject(bitmap);
                // Without this the caller would get the handle of a deleted bitmap.
                bitmap = nullptr;
            }
        }
        DeleteDC(memory);
    }
    DeleteDC(display);
    return bitmap;
}

// One plane of 8 bits gives 256, four planes of 1 bit give 16. 32 bits give 4294967296, which
// needs the 64-bit result; a shift by 64 or more would be undefined.
uint64_t DeviceColorCount(HDC dc) {
    const int bits = GetDeviceCaps(dc, BITSPIXEL) * GetDeviceCaps(dc, PLANES);
    if (bits <= 0) return 1;
    return bits >= 64 ? UINT64_MAX : uint64_t{1} << bits;
}

HPALETTE CopySystemPalette() {
    HDC screen = GetDC(nullptr);
    if (TAV_FAILED(screen == nullptr, "GetDC", trace::Note("the screen"))) return nullptr;
    HPALETTE palette = nullptr;
    const uint64_t colors = DeviceColorCount(screen);
    // Above 8 bits there is no system palette and the image is true colour: MakePackedDib
    // then takes the stock palette.
    if (colors <= MaxPaletteColors) {
        const auto n = static_cast<UINT>(colors);
        // LOGPALETTE is 8 bytes with its first entry included, so 256 colours ask for 1032 bytes,
        // of which 1028 are used.
        GlobalBlock block(GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, n * sizeof(PALETTEENTRY) + 8));
        TAV_REFUSED_IF(!block, "GlobalAlloc", trace::Number("bytes", n * sizeof(PALETTEENTRY) + 8));
        GlobalLockGuard lock(block.get());
        if (auto* logical = static_cast<LOGPALETTE*>(lock.data())) {
            logical->palVersion = 0x300;
            logical->palNumEntries = static_cast<WORD>(n);
            GetSystemPaletteEntries(screen, 0, n, logical->palPalEntry);
            // CreatePalette copies the entries, so the block can go when this scope ends.
            palette = CreatePalette(logical);
            TAV_REFUSED_IF(palette == nullptr, "CreatePalette", trace::Number("colors", n));
        }
    }
    ReleaseDC(nullptr, screen);
    return palette;
}

// Calls GetDIBits twice: first on a block of header and colour table only, to learn the image
// size, then on the grown block to fill in colours and rows.
HGLOBAL MakePackedDib(HBITMAP bitmap, HPALETTE palette) {
    if (bitmap == nullptr) return nullptr;
    BITMAP description{};
    if (TAV_FAILED(GetObjectA(bitmap, sizeof description, &description) == 0, "GetObjectA", trace::Note("the bitmap")))
        return nullptr;
    if (palette == nullptr) palette = static_cast<HPALETTE>(GetStockObject(DEFAULT_PALETTE));

    BITMAPINFOHEADER header{};
    header.biSize = InfoHeaderSize;
    header.biWidth = description.bmWidth;
    header.biHeight = description.bmHeight;
    header.biPlanes = 1;
    header.biBitCount = DibBitCount(static_cast<uint16_t>(description.bmPlanes * description.bmBitsPixel));
    header.biCompression = BI_RGB;

    // Stays alive across both GetDIBits calls, since they take the colours from the palette
    // selected into this context.
    ScreenWithPalette screen(palette);
    if (screen.dc() == nullptr) return nullptr;

    GlobalBlock dib(GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, InfoHeaderSize + ColorTableBytes(&header)));
    if (TAV_FAILED(!dib, "GlobalAlloc", trace::Number("bytes", InfoHeaderSize + ColorTableBytes(&header))))
        return nullptr;
    {
        // With no bits to write, GetDIBits fills in the header: the image's size above all.
        GlobalLockGuard lock(dib.get());
        if (lock.data() == nullptr) return nullptr;
        std::memcpy(lock.data(), &header, sizeof header);
        GetDIBits(screen.dc(), bitmap, 0, static_cast<UINT>(header.biHeight), nullptr,
                  static_cast<BITMAPINFO*>(lock.data()), DIB_RGB_COLORS);
        header = ReadHeader(lock.data());
    }
    // The size is computed if GetDIBits left it at 0. For 101 x 50 at 24 bits, a row is (2424 +
    // 31) / 32 * 4 = 304 bytes and the image 15200.
    if (header.biSizeImage == 0)
        header.biSizeImage = DibRowBytes(static_cast<uint32_t>(header.biWidth), header.biBitCount) *
                             static_cast<uint32_t>(header.biHeight);

    const uint32_t prefix = InfoHeaderSize + ColorTableBytes(&header);
    // Keeps the sum below from wrapping to a small block that the pixel rows would overrun.
    if (header.biSizeImage > UINT32_MAX - prefix) return nullptr;
    // The lock's scope has ended by now, as it must: the resize may move the data. On failure the
    // old block is still held by dib.
    HGLOBAL grown = GlobalReAlloc(dib.get(), prefix + header.biSizeImage, 0);
    if (TAV_FAILED(grown == nullptr, "GlobalReAlloc", trace::Number("bytes", uint64_t{prefix} + header.biSizeImage)))
        return nullptr;
    // The old handle is given up without freeing it. It may equal the new one, and freeing it
    // would then destroy the grown block.
    dib.release();
    dib.reset(grown);

    // Locked afresh because the address may have changed. Declared after dib, it is destroyed
    // first, so an early return unlocks the block before it is freed.
    GlobalLockGuard lock(dib.get());
    if (lock.data() == nullptr) return nullptr;
    // Stores the image size too, in case it was computed above.
    std::memcpy(lock.data(), &header, sizeof header);
    int lines = GetDIBits(screen.dc(), bitmap, 0, static_cast<UINT>(header.biHeight), DibPixels(lock.data()),
                          static_cast<BITMAPINFO*>(lock.data()), DIB_RGB_COLORS);
    if (TAV_FAILED(lines == 0, "GetDIBits", trace::Number("width", header.biWidth),
                   trace::Number("height", header.biHeight), trace::Number("bits", header.biBitCount)))
        return nullptr;
    lock.unlock();
    return dib.release();
}

}  // namespace tav
