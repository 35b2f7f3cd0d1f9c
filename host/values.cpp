/*
 * Builds the host's typed values and turns them, currency amounts and error numbers into printable
 * text. Each factory sets the type letter and the members that go with it, and FormatValue later
 * picks the member to print by that letter. Currency stays in integers throughout, so parsing and
 * formatting never round.
 */
#include "values.h"

#include <cstdio>
#include <limits>

#include "bridge/abi.h"

namespace tavhost {

Value Value::Text(std::string bytes, char letter) {
    Value v;
    v.type = letter;
    v.text = std::move(bytes);
    return v;
}

Value Value::Integer(int32_t value) {
    Value v;
    v.type = 'I';
    v.integer = value;
    v.width = DisplayWidth;
    return v;
}

Value Value::Number(double value, uint32_t decimals) {
    Value v;
    v.type = 'N';
    v.real = value;
    v.decimals = decimals;
    v.width = DisplayWidth;
    return v;
}

Value Value::Logical(bool value) {
    Value v;
    v.type = 'L';
    v.logical = value;
    return v;
}

Value Value::Currency(int64_t scaled) {
    Value v;
    v.type = 'Y';
    v.currency = scaled;
    return v;
}

// Reads the digits as one number, with the fraction padded to four places: "-12.5" gives 12 and
// 5000, so 125000, then -125000. An empty text, ".5", "5." and "1.23456" are all refused.
std::optional<int64_t> ParseCurrency(std::string_view literal) {
    bool negative = !literal.empty() && literal.front() == '-';
    if (negative) literal.remove_prefix(1);
    size_t point = literal.find('.');
    std::string_view whole = literal.substr(0, point);
    std::string_view fraction = point == std::string_view::npos ? std::string_view{} : literal.substr(point + 1);
    if (whole.empty() || fraction.size() > 4 || (point != std::string_view::npos && fraction.empty()))
        return std::nullopt;

    // The magnitude is built unsigned so that the smallest value, whose magnitude has
    // no positive counterpart, parses too.
    constexpr uint64_t limit = static_cast<uint64_t>(std::numeric_limits<int64_t>::max()) + 1;
    uint64_t magnitude = 0;
    auto append = [&](char c) {
        if (c < '0' || c > '9') return false;
        uint64_t digit = static_cast<uint64_t>(c - '0');
        // Tests before multiplying, so the magnitude never passes 2^63 and cannot wrap.
        if (magnitude > (limit - digit) / 10) return false;
        magnitude = magnitude * 10 + digit;
        return true;
    };
    for (char c : whole)
        if (!append(c)) return std::nullopt;
    for (size_t i = 0; i < 4; ++i)
        if (!append(i < fraction.size() ? fraction[i] : '0')) return std::nullopt;

    // Unsigned negation is defined for every magnitude; 2^63 becomes the smallest int64_t. Without
    // a minus sign that same magnitude has no int64_t and is refused below.
    if (negative) return static_cast<int64_t>(0 - magnitude);
    if (magnitude == limit) return std::nullopt;
    return static_cast<int64_t>(magnitude);
}

// The sign is printed apart from the magnitude, since a quotient of 0 would lose it: -5000 gives
// "$-0.5000". Negating as unsigned also covers the smallest int64_t.
std::string FormatCurrency(int64_t scaled) {
    uint64_t magnitude = scaled < 0 ? 0 - static_cast<uint64_t>(scaled) : static_cast<uint64_t>(scaled);
    char buffer[48];
    std::snprintf(buffer, sizeof buffer, "$%s%llu.%04llu", scaled < 0 ? "-" : "",
                  static_cast<unsigned long long>(magnitude / CurrencyScale),
                  static_cast<unsigned long long>(magnitude % CurrencyScale));
    return buffer;
}

std::string QuoteText(std::string_view bytes) {
    std::string out = "\"";
    for (char ch : bytes) {
        // Where char is signed, a byte such as 0xE9 would be negative and print as more than two
        // hex digits.
        auto byte = static_cast<unsigned char>(ch);
        switch (byte) {
        case '"': out += "\\\""; break;
        case '\\': out += "\\\\"; break;
        case '\r': out += "\\r"; break;
        case '\n': out += "\\n"; break;
        case '\t': out += "\\t"; break;
        case 0: out += "\\0"; break;
        default:
            if (byte >= 0x20 && byte < 0x7F) {
                out += ch;
            } else {
                char hex[5];
                std::snprintf(hex, sizeof hex, "\\x%02x", byte);
                out += hex;
            }
        }
    }
    out += '"';
    return out;
}

std::string FormatValue(const Value& value) {
    char buffer[64];
    switch (value.type) {
    case 0:
    case NoValueLetter: return "(none)";
    case 'C':
    case 'V':
    case 'H': return QuoteText(value.text);
    case 'I': return std::to_string(value.integer);
    // The value's decimals and width play no part here: 2.50 prints as 2.5.
    case 'N': std::snprintf(buffer, sizeof buffer, "%.15g", value.real); return buffer;
    case 'L': return value.logical ? ".T." : ".F.";
    case 'Y': return FormatCurrency(value.currency);
    // Quoted through a view of length one, so that an unprintable letter still shows.
    default: return std::string("(value of type ") + QuoteText(std::string_view(&value.type, 1)) + ")";
    }
}

std::string FormatError(int32_t number) {
    std::string out = "error " + std::to_string(number);
    switch (number) {
    case tav::ErrorMissingReferences: return out + ": missing references";
    case tav::ErrorNoMemory: return out + ": out of memory";
    case tav::ErrorWrongType: return out + ": wrong type";
    default: return out;
    }
}

}  // namespace tavhost
