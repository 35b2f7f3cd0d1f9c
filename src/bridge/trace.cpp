// The diagnostic build's lines (bridge/trace.h). Each line is built by hand in a fixed buffer
// of its own: the C runtime's formatting differs between platforms, and the system's stops at
// 1024 characters. A line that would not fit is cut with " ...". It is written in one call.
#include "bridge/trace.h"

#include <exception>

#include "bridge/commands.h"
#include "bridge/handles.h"
#include "platform/trace_sink.h"

namespace tav::trace {

namespace {

CommandScope* Current = nullptr;
uint32_t CallsSoFar = 0;
platform::SystemErrorState KeptError{};

constexpr size_t LineCapacity = 512;
constexpr size_t QuotedBytes = 200;  // of a name; longer ones end in "..."
constexpr char Cut[] = " ...";

class Line {
public:
    Line& put(char c) {
        if (cut_ || length_ + 1 > Room) {
            cut_ = true;
            return *this;
        }
        text_[length_++] = c;
        return *this;
    }
    Line& put(const char* s) {
        while (*s != 0 && !cut_) put(*s++);
        return *this;
    }
    Line& number(int64_t n) {
        // Negated as unsigned: the smallest value has a magnitude too.
        if (n < 0) put('-');
        return unsignedNumber(n < 0 ? 0 - static_cast<uint64_t>(n) : static_cast<uint64_t>(n));
    }
    Line& unsignedNumber(uint64_t n, int minDigits = 1) {
        char digits[20];
        int k = 0;
        do {
            digits[k++] = static_cast<char>('0' + n % 10);
            n /= 10;
        } while (n != 0);
        while (k < minDigits && k < static_cast<int>(sizeof digits)) digits[k++] = '0';
        while (k > 0) put(digits[--k]);
        return *this;
    }
    Line& hex(uint32_t n, int digits) {
        put("0x");
        for (int shift = 4 * (digits - 1); shift >= 0; shift -= 4) put("0123456789abcdef"[(n >> shift) & 0xF]);
        return *this;
    }
    // A name in quotes; bytes outside printable ASCII and the quote as \xNN. A backslash stays
    // itself, so that a Windows path reads as one, except before an x, where it could be
    // taken for the start of such an escape.
    Line& quoted(const char* s) {
        if (s == nullptr) return put("null");
        put('"');
        size_t i = 0;
        for (; s[i] != 0 && i < QuotedBytes; ++i) {
            const auto b = static_cast<uint8_t>(s[i]);
            if (b < 0x20 || b >= 0x7F || b == '"' || (b == '\\' && s[i + 1] == 'x')) {
                put("\\x").put("0123456789abcdef"[b >> 4]).put("0123456789abcdef"[b & 0xF]);
            } else {
                put(static_cast<char>(b));
            }
        }
        put('"');
        if (s[i] != 0) put("...");
        return *this;
    }
    // A type letter as itself when it is one, else its byte as \xNN.
    Line& letter(char c) {
        const auto b = static_cast<uint8_t>(c);
        if ((b >= 'A' && b <= 'Z') || (b >= 'a' && b <= 'z')) return put(c);
        return put("\\x").put("0123456789abcdef"[b >> 4]).put("0123456789abcdef"[b & 0xF]);
    }
    Line& prefix(const CommandScope* scope) {
        put("tavrin ");
        if (scope == nullptr) return put("-");
        put('#').unsignedNumber(scope->number);
        if (scope->outer != nullptr) put(" (within #").unsignedNumber(scope->outer->number).put(')');
        return *this;
    }
    // The name of the row the handler belongs to. ENCRYPT and DECRYPT share their handler,
    // which cannot tell them apart: such a call is named by every row that leads to it.
    Line& commandName(const CommandScope& scope) {
        if (scope.name == nullptr) return put("handler ").hex(Address(scope.handler), 8);
        bool first = true;
        for (int i = 0; i < CommandCount; ++i) {
            if (reinterpret_cast<const void*>(CommandRows[i].handler) != scope.handler) continue;
            if (!first) put('/');
            put(CommandRows[i].name);
            first = false;
        }
        return *this;
    }

    void write() {
        if (cut_) {
            for (const char* s = Cut; *s != 0; ++s) text_[length_++] = *s;
        }
        text_[length_++] = '\n';
        text_[length_] = 0;
        platform::WriteTraceLine(text_, length_);
    }

private:
    // Room for the cut mark, the line end and the terminator stays free.
    static constexpr size_t Room = LineCapacity - (sizeof Cut - 1) - 2;
    char text_[LineCapacity];
    size_t length_ = 0;
    bool cut_ = false;
};

const char* NameOf(const void* handler) {
    for (int i = 0; i < CommandCount; ++i)
        if (reinterpret_cast<const void*>(CommandRows[i].handler) == handler) return CommandRows[i].name;
    return nullptr;
}

// Results come as H as well as C; arguments as C or V.
bool CarriesText(char type) { return type == 'C' || type == 'V' || type == 'H'; }

// A value as a result line shows it: the type, and the value itself for numbers and logicals;
// a text by its length alone.
void PutValue(Line& line, const HostValue& v) {
    line.letter(v.type);
    switch (v.type) {
    case 'C':
    case 'V':
    case 'H': line.put(':').unsignedNumber(v.length); break;
    case 'I': line.put(' ').number(v.intValue); break;
    case 'L': line.put(v.length != 0 ? " .T." : " .F."); break;
    case 'Y': {
        const int64_t c = v.currencyValue;
        const uint64_t magnitude = c < 0 ? 0 - static_cast<uint64_t>(c) : static_cast<uint64_t>(c);
        line.put(c < 0 ? " -" : " ").unsignedNumber(magnitude / 10000).put('.').unsignedNumber(magnitude % 10000, 4);
        break;
    }
    case 'N': {
        // Shown to its own decimals (at most 9), where its magnitude fits 64 bits.
        const double x = v.realValue;
        const uint32_t decimals = v.length < 9 ? v.length : 9;
        uint64_t scale = 1;
        for (uint32_t i = 0; i < decimals; ++i) scale *= 10;
        const double magnitude = x < 0 ? -x : x;
        if (!(magnitude < 9.0e18 / static_cast<double>(scale))) {
            line.put(x != x ? " nan" : " (out of range)");
            break;
        }
        const auto scaled = static_cast<uint64_t>(magnitude * static_cast<double>(scale) + 0.5);
        line.put(x < 0 && scaled != 0 ? " -" : " ").unsignedNumber(scaled / scale);
        if (decimals > 0) line.put('.').unsignedNumber(scaled % scale, static_cast<int>(decimals));
        break;
    }
    default: break;
    }
}

// Tenths of a microsecond: the step of the performance counter on current Windows and Wine.
uint64_t TenthsOfMicroseconds(uint64_t ticks) {
    const uint64_t perSecond = platform::TraceTicksPerSecond();
    return ticks / perSecond * 10000000u + ticks % perSecond * 10000000u / perSecond;
}

}  // namespace

CommandScope::CommandScope(const HostCall* call)
    : outer(Current),
      handler(call->target),
      name(nullptr),
      number(++CallsSoFar),
      uncaught(std::uncaught_exceptions()),
      startTicks(0),
      argCount(call->argBlock.count),
      argTypes{},
      argLengths{} {
    const platform::SystemErrorState kept = platform::SaveSystemError();
    name = NameOf(handler);
    // Read now: a handler may change its records before the line is written.
    for (int k = 0; k < argCount && k < ShownArguments; ++k) {
        const ArgRecord& r = call->argBlock.arg(k + 1);
        argTypes[k] = r.type;
        argLengths[k] = CarriesText(r.type) ? r.value.length : 0;
    }
    Current = this;
    startTicks = platform::TraceTicks();
    platform::RestoreSystemError(kept);
}

CommandScope::~CommandScope() {
    const uint64_t endTicks = platform::TraceTicks();
    const platform::SystemErrorState kept = platform::SaveSystemError();
    Current = outer;

    Line line;
    line.prefix(this).put(' ').commandName(*this).put('(');
    for (int k = 0; k < argCount && k < ShownArguments; ++k) {
        if (k > 0) line.put(", ");
        line.letter(argTypes[k]);
        if (CarriesText(argTypes[k])) line.put(':').unsignedNumber(argLengths[k]);
    }
    if (argCount > ShownArguments) line.put(", +").number(argCount - ShownArguments);
    line.put(") -> ");
    if (results > 0) {
        PutValue(line, result);
        if (results > 1) line.put(" (the last of ").number(results).put(')');
    }
    if (error != Error::None) {
        if (results > 0) line.put(", then ");
        line.put("error ").number(errorNumber);
        if (error == Error::FromHost) line.put(" from the host");
    } else if (std::uncaught_exceptions() > uncaught) {
        if (results > 0) line.put(", then ");
        line.put("unwound");
    } else if (results == 0) {
        line.put("no result");
    }
    const uint64_t tenths = TenthsOfMicroseconds(endTicks - startTicks);
    line.put(" (").unsignedNumber(tenths / 10).put('.').unsignedNumber(tenths % 10).put(" us)");
    line.write();
    platform::RestoreSystemError(kept);
}

void Result(const HostValue* value) {
    if (Current == nullptr || value == nullptr) return;
    Current->result = *value;
    ++Current->results;
}

void Raised(int32_t number) {
    if (Current == nullptr || Current->error != CommandScope::Error::None) return;
    Current->error = CommandScope::Error::Raised;
    Current->errorNumber = number;
}

void HostError(int32_t number) {
    // The unwinding of the library's own raise passes here too: that error is known already.
    if (Current == nullptr || Current->error != CommandScope::Error::None) return;
    Current->error = CommandScope::Error::FromHost;
    Current->errorNumber = number;
}

void KeepSystemError() { KeptError = platform::SaveSystemError(); }

bool Refused(const char* call, std::initializer_list<Detail> details) {
    const platform::SystemErrorState kept = KeptError;
    bool dialog = false;
    uint32_t dialogError = 0;
    for (const Detail& d : details)
        if (d.kind == Detail::Kind::DialogError) {
            dialog = true;
            dialogError = platform::LastDialogError();
        }

    Line line;
    line.prefix(Current).put(' ');
    if (Current != nullptr) line.commandName(*Current).put(": ");
    line.put(call).put(" refused");
    bool first = true;
    for (const Detail& d : details) {
        if (d.kind == Detail::Kind::DialogError) continue;
        line.put(first ? ": " : ", ");
        first = false;
        line.put(d.label);
        if (d.kind == Detail::Kind::Text) line.put(' ').quoted(d.text);
        if (d.kind == Detail::Kind::Number) line.put(' ').number(d.number);
        if (d.kind == Detail::Kind::Handle) line.put(' ').hex(static_cast<uint32_t>(d.number), 8);
    }
    line.put("; ");
    if (dialog) {
        line.put("dialog error ").hex(dialogError, 4);
        if (const char* name = platform::DialogErrorName(dialogError); *name != 0) line.put(' ').put(name);
    } else {
        char message[256];
        line.put("error ").unsignedNumber(kept.lastError);
        if (platform::SystemErrorText(kept.lastError, message, sizeof message) > 0) line.put(": ").put(message);
    }
    line.write();
    platform::RestoreSystemError(kept);
    return true;
}

}  // namespace tav::trace
