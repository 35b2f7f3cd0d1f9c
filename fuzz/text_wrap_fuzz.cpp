// Text-mode printing and the cipher on arbitrary bytes: no fault, and the promises hold.
#include <cstdlib>
#include <cstring>
#include <string>

#include "files/cipher.h"
#include "print/text_wrap.h"

namespace {

class Collect final : public tav::ByteWriter {
public:
    bool write(const uint8_t* bytes, uint32_t n) override {
        if (n == 0) std::abort();  // every write carries something
        out.append(reinterpret_cast<const char*>(bytes), n);
        return true;
    }
    std::string out;
};

std::string Wrap(const uint8_t* data, size_t size, size_t pieceSize) {
    Collect sink;
    tav::TextWrapper wrapper;
    for (size_t at = 0; at < size; at += pieceSize) {
        size_t n = size - at < pieceSize ? size - at : pieceSize;
        if (!wrapper.piece(data + at, static_cast<uint32_t>(n), sink)) std::abort();
    }
    if (!wrapper.finish(sink)) std::abort();
    return sink.out;
}

// Between line feeds, no byte but a carriage return stands past column 80 (the closing form
// feed aside).
void CheckMargins(const std::string& printed) {
    size_t column = 0;
    for (size_t i = 0; i + 1 < printed.size(); ++i) {
        char c = printed[i];
        if (c == '\n') {
            column = 0;
            continue;
        }
        ++column;
        if (c != '\r' && column > tav::WrapColumns) std::abort();
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1) return 0;
    const size_t pieceSize = 1 + data[0] % 64;
    ++data;
    --size;

    std::string printed = Wrap(data, size, 512);
    CheckMargins(printed);
    if (std::memchr(data, 26, size) == nullptr && Wrap(data, size, pieceSize) != printed) std::abort();

    // The cipher: the first bytes up to a NUL are the key, the rest the text.
    const uint8_t* nul = static_cast<const uint8_t*>(std::memchr(data, 0, size));
    if (nul == nullptr) return 0;
    std::string key(reinterpret_cast<const char*>(data), nul - data);
    std::string text(reinterpret_cast<const char*>(nul + 1), size - (nul + 1 - data));
    if (text.find('\0') != std::string::npos) return 0;
    std::string scrambled = text;
    tav::ApplyCipher(key.c_str(), reinterpret_cast<uint8_t*>(scrambled.data()),
                     static_cast<uint32_t>(scrambled.size()));
    if (scrambled.find('\0') != std::string::npos) std::abort();
    tav::ApplyCipher(key.c_str(), reinterpret_cast<uint8_t*>(scrambled.data()),
                     static_cast<uint32_t>(scrambled.size()));
    if (scrambled != text) std::abort();
    return 0;
}
