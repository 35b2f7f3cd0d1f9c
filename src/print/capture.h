// Taking a rectangle of the screen, exactly as the display shows it, into a packed DIB.
#pragma once

#include <cstdint>

#include "platform/win32.h"

namespace tav {

// The packed DIB of the rectangle (screen pixels, right and bottom exclusive), cut to
// the display; an empty rectangle takes the whole display. Null when nothing of it lies
// on the display or the capture fails. The caller frees the block.
HGLOBAL CaptureToDib(const RECT& rect);

// CaptureToDib's first step: the display's pixels of the rectangle, by the same rules, as a
// display-compatible bitmap.
HBITMAP CaptureScreenRect(const RECT& rect);

// The system palette as a logical palette, when the display has one (8 bits or fewer).
HPALETTE CopySystemPalette();

// The number of colours the device shows at once, 2 to the power of its bits; saturates
// where that no longer fits.
uint64_t DeviceColorCount(HDC dc);

// A display-compatible bitmap converted to a packed DIB through the palette (the stock
// default palette when null). Null when a call fails; the caller frees the block.
HGLOBAL MakePackedDib(HBITMAP bitmap, HPALETTE palette);

}  // namespace tav
