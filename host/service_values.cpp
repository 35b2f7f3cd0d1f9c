// Results and memory variables: the services that move values between the library's
// records and the host's own memory.
#include <cstring>

#include "host_ref.h"
#include "runtime.h"

namespace tavhost {

namespace {

int32_t Negated(int32_t error) { return -error; }
uint32_t AnswerOf(int32_t value) { return static_cast<uint32_t>(value); }

tav::HostValue ReadValue(uint32_t address) {
    tav::HostValue v;
    std::memcpy(&v, AtAddress<const void>(address), sizeof v);
    return v;
}

}  // namespace

// The host copies the value now; an H block becomes the host's, which it frees once
// it has its bytes.
std::optional<uint32_t> Runtime::returnValue(uint32_t valueAddress) {
    if (active_ == nullptr || valueAddress == 0) return std::nullopt;
    tav::HostValue v = ReadValue(valueAddress);
    Value result;
    // A repeated call leaves its last result's storage here for the next one.
    result.text.swap(active_->result.text);
    result.text.clear();
    switch (v.type) {
    case 'C':
    case 'V':
    case 'H': {
        result.type = v.type;
        if (!readText(v, result.text))
            active_->notes.push_back(std::string("a ") + v.type + " result of " + std::to_string(v.length) +
                                     " bytes has no block that holds them");
        if (v.type == 'H' && v.handle != 0) freeBlock(v.handle);
        break;
    }
    case 'I': result = Value::Integer(v.intValue); break;
    case 'N': result = Value::Number(v.realValue, v.length); break;
    case 'L': result = Value::Logical(v.length != 0); break;
    case 'Y': result = Value::Currency(v.currencyValue); break;
    default: result.type = v.type; break;
    }
    result.width = v.width;
    active_->result = std::move(result);
    return std::nullopt;
}

std::optional<uint32_t> Runtime::loadReference(uint32_t refAddress, uint32_t valueAddress) {
    if (auto forced = Faults::Take(faults_.load)) return forced;
    RefBody ref = ReadRef(refAddress);
    Value loaded;
    if (ref.where >= 1) {
        const Table* t = workAreas_.table(ref.where);
        if (t == nullptr) return AnswerOf(Negated(HostErrorNoTable));
        if (ref.id >= t->fields.size()) return AnswerOf(Negated(HostErrorNoField));
        auto cell = t->cell(ref.id);
        loaded = Value::Text(cell ? std::string(t->contents(*cell)) : std::string());
    } else {
        const Value* v = variables_.value(ref.id);
        if (v == nullptr) return AnswerOf(Negated(HostErrorNoVariable));
        loaded = *v;
    }

    // Text goes over in a new block each time: the library owns it and frees it.
    tav::HostValue out{};
    if (!toRecord(loaded, LoadedTag, out)) return AnswerOf(Negated(HostErrorNoMemory));
    std::memcpy(AtAddress<void>(valueAddress), &out, sizeof out);
    return 0;
}

std::optional<uint32_t> Runtime::storeReference(uint32_t refAddress, uint32_t valueAddress) {
    if (auto forced = Faults::Take(faults_.store)) return forced;
    RefBody ref = ReadRef(refAddress);
    // A value record read as a reference would name whatever variable its bytes spell.
    if (ref.type != 'R') return AnswerOf(Negated(HostErrorNoVariable));
    if (ref.where >= 1) return AnswerOf(Negated(HostErrorReadOnly));
    Value* target = variables_.value(ref.id);
    if (target == nullptr) return AnswerOf(Negated(HostErrorNoVariable));

    tav::HostValue v = ReadValue(valueAddress);
    Value stored;
    switch (v.type) {
    case 'C':
    case 'V':
    case 'H':
        // The caller keeps its block; the host takes a copy of the bytes.
        stored.type = v.type == 'V' ? 'V' : 'C';
        if (!readText(v, stored.text)) return AnswerOf(Negated(HostErrorBadValue));
        break;
    case 'I': stored = Value::Integer(v.intValue); break;
    case 'N': stored = Value::Number(v.realValue, v.length); break;
    case 'L': stored = Value::Logical(v.length != 0); break;
    case 'Y': stored = Value::Currency(v.currencyValue); break;
    case NoValueLetter: break;
    default: return AnswerOf(Negated(HostErrorBadValue));
    }
    if (stored.type == 'I' || stored.type == 'N') stored.width = v.width;
    *target = std::move(stored);
    return 0;
}

}  // namespace tavhost
