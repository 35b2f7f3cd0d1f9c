// Table fields, read through channels: the library learns where a field's contents lie
// in its area's byte stream, seeks there and reads them into its own buffer.
#include <algorithm>
#include <cstring>

#include "host_ref.h"
#include "runtime.h"

namespace tavhost {

namespace {
uint32_t AnswerOf(int32_t value) { return static_cast<uint32_t>(value); }
}  // namespace

std::optional<uint32_t> Runtime::fieldOffset(uint32_t refAddress) {
    if (auto forced = Faults::Take(faults_.fieldOffset)) return forced;
    RefBody ref = ReadRef(refAddress);
    const Table* t = ref.where >= 1 ? workAreas_.table(ref.where) : nullptr;
    if (t == nullptr) return AnswerOf(-HostErrorNoTable);
    if (ref.id >= t->fields.size()) return AnswerOf(-HostErrorNoField);
    // A table without records has nothing to read: the end of its stream, length 0.
    auto cell = t->cell(ref.id);
    return cell ? cell->offset : static_cast<uint32_t>(t->bytes.size());
}

std::optional<uint32_t> Runtime::fieldLength(uint32_t refAddress) {
    RefBody ref = ReadRef(refAddress);
    const Table* t = ref.where >= 1 ? workAreas_.table(ref.where) : nullptr;
    auto cell = t != nullptr ? t->cell(ref.id) : std::nullopt;
    return cell ? cell->length : 0;
}

std::optional<uint32_t> Runtime::seekChannel(uint32_t channel, uint32_t position, uint32_t origin) {
    Table* t = workAreas_.byChannel(channel);
    if (t == nullptr) return AnswerOf(-HostErrorNoTable);
    int64_t base = origin == 1 ? t->position : origin == 2 ? static_cast<int64_t>(t->bytes.size()) : 0;
    int64_t target = base + static_cast<int32_t>(position);
    t->position = static_cast<uint32_t>(std::clamp<int64_t>(target, 0, UINT32_MAX));
    return t->position;
}

std::optional<uint32_t> Runtime::readChannel(uint32_t channel, uint32_t buffer, uint32_t count) {
    Table* t = workAreas_.byChannel(channel);
    if (t == nullptr || buffer == 0) return 0;
    uint32_t available = t->position < t->bytes.size() ? static_cast<uint32_t>(t->bytes.size() - t->position) : 0;
    uint32_t n = std::min(count, available);
    if (faults_.shortRead && n > 0) {
        faults_.shortRead = false;
        --n;
    }
    std::memcpy(AtAddress<void>(buffer), t->bytes.data() + t->position, n);
    t->position += n;
    return n;
}

}  // namespace tavhost
