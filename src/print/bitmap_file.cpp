#include "print/bitmap_file.h"

#include <cstring>

#include "bridge/system_guards.h"
#include "bridge/trace.h"
#include "print/dib.h"

namespace tav {

namespace {

// A file CreateFileA made; INVALID_HANDLE_VALUE means none.
struct CreatedFile {
    using Handle = HANDLE;
    static HANDLE none() { return INVALID_HANDLE_VALUE; }
    static bool holds(HANDLE h) { return h != INVALID_HANDLE_VALUE && h != nullptr; }
    static void close(HANDLE h) { CloseHandle(h); }
};

}  // namespace

uint16_t WriteBitmapFile(HGLOBAL dib, const char* path) {
    if (dib == nullptr) return BitmapNoDib;
    SystemHandle<CreatedFile> file(CreateFileA(path, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                                               FILE_ATTRIBUTE_NORMAL | FILE_FLAG_SEQUENTIAL_SCAN, nullptr));
    if (TAV_FAILED(!file, "CreateFileA", trace::Text("file", path))) return BitmapNotWritten;
    GlobalLockGuard lock(dib);
    auto* block = static_cast<uint8_t*>(lock.data());
    if (block == nullptr) return BitmapNotLocked;

    BITMAPINFOHEADER header;
    std::memcpy(&header, block, sizeof header);
    const uint32_t pixelBytes = DibImageBytes(header);
    if (header.biCompression != BI_RLE8 && header.biCompression != BI_RLE4) {
        header.biSizeImage = pixelBytes;
        std::memcpy(block, &header, sizeof header);
    }
    const uint32_t prefix = header.biSize + ColorTableBytes(block);
    const uint64_t dibSize = uint64_t{prefix} + pixelBytes;
    // The header decides how much is written: never more than the block holds.
    if (dibSize > GlobalSize(dib) || dibSize + sizeof(BITMAPFILEHEADER) > UINT32_MAX) return BitmapNotLocked;

    BITMAPFILEHEADER fileHeader{};
    fileHeader.bfType = 0x4D42;  // "BM"
    fileHeader.bfSize = static_cast<DWORD>(dibSize + sizeof fileHeader);
    fileHeader.bfOffBits = static_cast<DWORD>(sizeof fileHeader + prefix);
    DWORD written = 0;
    // A file without its whole header is no picture: nothing more is written.
    if (TAV_FAILED(
            !WriteFile(file.get(), &fileHeader, sizeof fileHeader, &written, nullptr) || written != sizeof fileHeader,
            "WriteFile", trace::Text("file", path), trace::Number("bytes", sizeof fileHeader),
            trace::Number("written", written)))
        return BitmapNotWritten;
    written = 0;
    WriteFile(file.get(), block, static_cast<DWORD>(dibSize), &written, nullptr);
    // A file cut short (a full disk) holds no picture a reader can open.
    if (TAV_FAILED(written != dibSize, "WriteFile", trace::Text("file", path), trace::Number("bytes", dibSize),
                   trace::Number("written", written)))
        return BitmapNotWritten;
    return BitmapWritten;
}

}  // namespace tav
