// The layout of a packed device-independent bitmap: a header, its colour table, then the
// pixel rows, bottom row first, in one block. These rules read only the header, so they
// hold on every platform.
#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/win32.h"

namespace tav {

static_assert(sizeof(BITMAPINFOHEADER) == 40);
static_assert(sizeof(BITMAPCOREHEADER) == 12);
static_assert(offsetof(BITMAPCOREHEADER, bcBitCount) == 10);
static_assert(sizeof(BITMAPFILEHEADER) == 14);
static_assert(offsetof(BITMAPFILEHEADER, bfSize) == 2);
static_assert(offsetof(BITMAPFILEHEADER, bfOffBits) == 10);
static_assert(sizeof(RGBQUAD) == 4);

constexpr uint32_t InfoHeaderSize = 40;

// Entries of the colour table: biClrUsed when an info header sets it, else what the bit
// count needs (2, 16 or 256 for 1, 4 or 8 bits; none for any other).
uint16_t ColorTableEntries(const void* header);
// Bytes of the colour table: 4 per entry after an info header (40 bytes), 3 after a header
// of any other size (read as a core header).
uint32_t ColorTableBytes(const void* header);
// Where the pixel rows start, for a header at the start of its block.
uint8_t* DibPixels(void* header);
const uint8_t* DibPixels(const void* header);

// Bytes of one row: whole 32-bit words, in the unsigned 32-bit arithmetic of the format.
inline uint32_t DibRowBytes(uint32_t width, uint32_t bitCount) { return (width * bitCount + 31) / 32 * 4; }

// The DIB bit count that holds a display's planes times bits per pixel.
uint16_t DibBitCount(uint16_t displayBits);

// Bytes of pixel data an info header stands for: the stored size of a run-length
// encoded image, else the rows' size.
uint32_t DibImageBytes(const BITMAPINFOHEADER& header);

}  // namespace tav
