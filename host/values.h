// Values as the host keeps them: in its own memory, never in a block of the handle table.
// A block holds a value only while a command runs (or a RepeatedCall lives); the host copies
// bytes in and out of it.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace tavhost {

struct Value {
    char type = 0;  // 0: no value; otherwise a type letter: C V H I N L Y
    std::string text;
    int32_t integer = 0;
    double real = 0;
    uint32_t decimals = 0;
    bool logical = false;
    int64_t currency = 0;  // scaled by 10000
    int16_t width = 0;

    static Value None() { return Value{}; }
    static Value Text(std::string bytes, char letter = 'C');
    static Value Integer(int32_t value);
    static Value Number(double value, uint32_t decimals);
    static Value Logical(bool value);
    static Value Currency(int64_t scaled);

    bool hasValue() const { return type != 0; }
    bool isText() const { return type == 'C' || type == 'V' || type == 'H'; }
};

// The letter a record carries for a value that is no value; the library knows no such
// letter and treats it as "not text".
constexpr char NoValueLetter = 'U';

constexpr int16_t DisplayWidth = 10;
constexpr int64_t CurrencyScale = 10000;

// "-12345.6789" (no '$'): the scaled 64-bit integer, exactly. At most four decimals;
// nullopt when malformed or out of the 64-bit range.
std::optional<int64_t> ParseCurrency(std::string_view literal);
std::string FormatCurrency(int64_t scaled);

// A text as a quoted literal whose every byte is visible.
std::string QuoteText(std::string_view bytes);
// What `?` prints for a value.
std::string FormatValue(const Value& value);
// What `?` prints for a raised host error.
std::string FormatError(int32_t number);

}  // namespace tavhost
