// The text mode of raw file printing: long lines broken at 80 columns, a Ctrl-Z that ends
// a piece of the file as read dropped, and a form feed to end the document. Plain byte
// processing over the pieces in which the file is read, so it runs on any machine.
#pragma once

#include <cstdint>

namespace tav {

// Where the bytes go. One call per stretch of bytes; false when the stretch was not taken
// whole, which ends the job.
class ByteWriter {
public:
    virtual bool write(const uint8_t* bytes, uint32_t n) = 0;

protected:
    ~ByteWriter() = default;
};

constexpr uint32_t WrapColumns = 80;
constexpr uint8_t LineFeedByte = 10;
constexpr uint8_t FormFeedByte = 12;
constexpr uint8_t CarriageReturnByte = 13;
constexpr uint8_t EndOfFileByte = 26;  // Ctrl-Z

// The state that carries over from one piece of the file to the next, so that a line
// that runs across a piece boundary is counted as one.
class TextWrapper {
public:
    // Sends one piece as it was read (n > 0). False at the first failed write.
    bool piece(const uint8_t* bytes, uint32_t n, ByteWriter& out);
    // After the last piece: the form feed that ends a non-empty document, unless the
    // text already ends with one. False when it could not be written.
    bool finish(ByteWriter& out);

private:
    uint32_t column_ = 0;
    uint8_t lastByte_ = 0;
    bool anyRead_ = false;
};

}  // namespace tav
