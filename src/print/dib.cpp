/*
 * Works out the layout of a packed DIB from its header alone. The header's first four bytes, its
 * own size, choose between the info and core layouts; the colour table's length and the start of
 * the pixels follow from that.
 */
#include "print/dib.h"

#include <cstring>

namespace tav {

namespace {

uint32_t HeaderSize(const void* header) {
    uint32_t size;
    std::memcpy(&size, header, sizeof size);
    return size;
}

uint16_t EntriesForBits(uint16_t bits) {
    switch (bits) {
    case 1: return 2;
    case 4: return 16;
    case 8: return 256;
    default: return 0;
    }
}

}  // namespace

uint16_t ColorTableEntries(const void* header) {
    if (HeaderSize(header) == InfoHeaderSize) {
        BITMAPINFOHEADER info;
        std::memcpy(&info, header, sizeof info);
        if (info.biClrUsed != 0) return static_cast<uint16_t>(info.biClrUsed);
        return EntriesForBits(info.biBitCount);
    }
    BITMAPCOREHEADER core;
    std::memcpy(&core, header, sizeof core);
    return EntriesForBits(core.bcBitCount);
}

uint32_t ColorTableBytes(const void* header) {
    uint32_t entrySize = HeaderSize(header) == InfoHeaderSize ? sizeof(RGBQUAD) : 3;
    return ColorTableEntries(header) * entrySize;
}

const uint8_t* DibPixels(const void* header) {
    // An 8-bit info header with biClrUsed 0 puts the pixels at 40 + 256 * 4 = 1064.
    return static_cast<const uint8_t*>(header) + HeaderSize(header) + static_cast<uint16_t>(ColorTableBytes(header));
}

uint8_t* DibPixels(void* header) { return const_cast<uint8_t*>(DibPixels(static_cast<const void*>(header))); }

// Rounds up to a depth handled here: 2 becomes 4, while 16 and 32 both become 24, which has no
// colour table.
uint16_t DibBitCount(uint16_t displayBits) {
    if (displayBits <= 1) return 1;
    if (displayBits <= 4) return 4;
    if (displayBits <= 8) return 8;
    return 24;
}

uint32_t DibImageBytes(const BITMAPINFOHEADER& header) {
    // Run-length rows vary in length, so width and height cannot give their size.
    if (header.biCompression == BI_RLE8 || header.biCompression == BI_RLE4) return header.biSizeImage;
    return DibRowBytes(static_cast<uint32_t>(header.biWidth), header.biBitCount) *
           static_cast<uint32_t>(header.biHeight);
}

}  // namespace tav
