// How a captured image lands on the page: printer pixels per screen pixel, where the
// image stands, and which part of the image a band of the page shows. Arithmetic on the
// platform's rectangles (and its rectangle intersection), testable without a printer.
#pragma once

#include <cstdint>

#include "platform/win32.h"

namespace tav {

// Printer pixels per screen pixel, the same across and down. The base follows the higher of
// the two resolutions: 1 below 300 dpi, 2 from 300, 4 from 600, 8 from 1200. An enlargement
// of 0 keeps it, 1.5 (give or take 0.00001) takes one and a half times it but not below
// 300 dpi, any other value twice it; each only when the enlarged image still fits the page.
double ChoosePrintScale(int dpiX, int dpiY, int pageWidth, int pageHeight, int imageWidth, int imageHeight,
                        double enlargement);

// The image centred on the page at the given scale; a side longer than the page is
// squeezed to the page on its own (the whole image is still stretched into the rectangle),
// so such an image is distorted rather than cut off or shrunk evenly.
RECT PlaceOnPage(int pageWidth, int pageHeight, int imageWidth, int imageHeight, double scale);

// The part of the page that an output rectangle clipped to a band covers, and the part
// of the DIB it shows, counted from the image's left column and top row.
struct DibBand {
    RECT page;
    int32_t x0;
    int32_t y0;
    int32_t x1;
    int32_t y1;
};

// False when the output rectangle and the clip do not meet: nothing is to be drawn.
bool MapDibBand(const RECT& out, const RECT& clip, int32_t dibWidth, int32_t dibHeight, DibBand& band);

}  // namespace tav
