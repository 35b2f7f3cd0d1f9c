// DIBs made by the tests, laid out as the capture lays them out: a 40-byte info header, its
// colour table, then the pixel rows, in one movable block.
#pragma once

#include <cstdint>
#include <cstring>

#include "platform/win32.h"
#include "print/dib.h"

namespace tavtest {

// The info header of an image of one plane, uncompressed; a test sets any other field.
inline BITMAPINFOHEADER InfoHeader(int32_t width, int32_t height, uint16_t bits) {
    BITMAPINFOHEADER h{};
    h.biSize = 40;
    h.biWidth = width;
    h.biHeight = height;
    h.biPlanes = 1;
    h.biBitCount = bits;
    return h;
}

// The header, its table and its pixels (the stored size, when run-length encoded) in a
// block; the table and the pixels are a counting pattern, so that every byte of a file
// written from it can be traced to the block.
inline HGLOBAL PackedDib(const BITMAPINFOHEADER& h) {
    const uint32_t pixels = h.biCompression == BI_RGB ? tav::DibRowBytes(h.biWidth, h.biBitCount) * h.biHeight
                                                      : h.biSizeImage;
    const uint32_t total = 40 + tav::ColorTableBytes(&h) + pixels;
    HGLOBAL dib = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, total);
    auto* p = static_cast<uint8_t*>(GlobalLock(dib));
    std::memcpy(p, &h, sizeof h);
    for (uint32_t i = 40; i < total; ++i) p[i] = static_cast<uint8_t>(i * 7 + 3);
    GlobalUnlock(dib);
    return dib;
}

}  // namespace tavtest
