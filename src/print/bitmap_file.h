// Storing a packed DIB as a Windows bitmap file: a 14-byte file header, then the DIB's
// header, colour table and pixels as its block holds them.
#pragma once

#include <cstdint>

#include "platform/win32.h"

namespace tav {

enum BitmapFileStatus : uint16_t {
    BitmapWritten = 0,
    BitmapNotLocked = 3,   // the DIB's block could not be locked, or does not hold the image its header describes
    BitmapNotWritten = 4,  // the file could not be created, or its header or the DIB was not written in full
    BitmapNoDib = 20,
};

// Writes `dib` (left unlocked, owned by the caller) to `path`, replacing any file of that
// name. An uncompressed DIB's biSizeImage is set to its rows' size first.
uint16_t WriteBitmapFile(HGLOBAL dib, const char* path);

}  // namespace tav
