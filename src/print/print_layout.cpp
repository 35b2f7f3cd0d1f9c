#include "print/print_layout.h"

namespace tav {

double ChoosePrintScale(int dpiX, int dpiY, int pageWidth, int pageHeight, int imageWidth, int imageHeight,
                        double enlargement) {
    double scale;
    bool lowResolution = false;
    if (dpiX >= 1200 || dpiY >= 1200) scale = 8;
    else if (dpiX >= 600 || dpiY >= 600) scale = 4;
    else if (dpiX >= 300 || dpiY >= 300) scale = 2;
    else {
        scale = 1;
        lowResolution = true;
    }
    const double pw = pageWidth, ph = pageHeight, iw = imageWidth, ih = imageHeight;
    if (enlargement == 0) return scale;
    if (enlargement > 1.49999 && enlargement < 1.50001) {
        // Half steps only make sense where a printer pixel is small against a screen pixel.
        if (!lowResolution && pw >= scale * 1.5 * iw && ph >= scale * 1.5 * ih) scale *= 1.5;
    } else if (pw >= 2 * scale * iw && ph >= 2 * scale * ih) {
        scale *= 2;
    }
    return scale;
}

RECT PlaceOnPage(int pageWidth, int pageHeight, int imageWidth, int imageHeight, double scale) {
    int printedWidth = static_cast<int>(imageWidth * scale + 0.5);
    int printedHeight = static_cast<int>(imageHeight * scale + 0.5);
    if (printedWidth > pageWidth) printedWidth = pageWidth;
    if (printedHeight > pageHeight) printedHeight = pageHeight;
    // An odd remainder goes to the right or bottom: 601 on a page of 1000 starts at 199 and leaves
    // 200.
    int left = (pageWidth - printedWidth) / 2;
    int top = (pageHeight - printedHeight) / 2;
    if (left < 0) left = 0;
    if (top < 0) top = 0;
    return RECT{left, top, left + printedWidth, top + printedHeight};
}

// The ratios are page pixels per image pixel. For 200 columns drawn over 0 to 800 the ratio is 4,
// so a clip from 200 to 600 shows columns 50 to 150.
bool MapDibBand(const RECT& out, const RECT& clip, int32_t dibWidth, int32_t dibHeight, DibBand& band) {
    const double xRatio = static_cast<double>(out.right - out.left) / dibWidth;
    const double yRatio = static_cast<double>(out.bottom - out.top) / dibHeight;
    RECT page;
    IntersectRect(&page, &out, &clip);
    if (IsRectEmpty(&page)) return false;
    band.page = page;
    band.x0 = static_cast<int32_t>((page.left - out.left) / xRatio + 0.5);
    band.y0 = static_cast<int32_t>((page.top - out.top) / yRatio + 0.5);
    band.x1 = static_cast<int32_t>(band.x0 + (page.right - page.left) / xRatio + 0.5);
    band.y1 = static_cast<int32_t>(band.y0 + (page.bottom - page.top) / yRatio + 0.5);
    return true;
}

}  // namespace tav
