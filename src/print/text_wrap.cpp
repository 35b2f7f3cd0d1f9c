#include "print/text_wrap.h"

namespace tav {

namespace {
const uint8_t LineBreak[2] = {CarriageReturnByte, LineFeedByte};
}

bool TextWrapper::piece(const uint8_t* bytes, uint32_t n, ByteWriter& out) {
    anyRead_ = true;
    // Every piece is looked at, not just the file's last one: the reads do not know
    // where the file ends.
    if (n > 0 && bytes[n - 1] == EndOfFileByte) --n;
    if (n == 0) return true;
    lastByte_ = bytes[n - 1];

    const uint8_t* start = bytes;
    const uint8_t* end = bytes + n;
    for (const uint8_t* p = bytes; p != end; ++p) {
        if (*p == LineFeedByte) {
            if (!out.write(start, static_cast<uint32_t>(p + 1 - start))) return false;
            start = p + 1;
            column_ = 0;
            continue;
        }
        ++column_;
        // A carriage return past the margin stays on its line: breaking there would
        // leave an empty line behind.
        if (column_ > WrapColumns && *p != CarriageReturnByte) {
            if (p != start && !out.write(start, static_cast<uint32_t>(p - start))) return false;
            if (!out.write(LineBreak, sizeof LineBreak)) return false;
            start = p;
            column_ = 1;
        }
    }
    if (start != end && !out.write(start, static_cast<uint32_t>(end - start))) return false;
    return true;
}

bool TextWrapper::finish(ByteWriter& out) {
    if (!anyRead_ || lastByte_ == FormFeedByte) return true;
    const uint8_t formFeed = FormFeedByte;
    return out.write(&formFeed, 1);
}

}  // namespace tav
