// MYTEST: a diagnostic that reads the 64-bit field of its first argument record.
#include "bridge/commands.h"
#include "bridge/mytest.h"
#include "bridge/services.h"

#include <cstring>

namespace tav {

uint32_t MagnitudeMod10000(int64_t value) {
    // The magnitude as unsigned, so that the smallest value has one too.
    uint64_t magnitude = value < 0 ? 0 - static_cast<uint64_t>(value) : static_cast<uint64_t>(value);
    uint32_t r = 0;
    for (int shift = 48; shift >= 0; shift -= 16) r = (r * 65536u + ((magnitude >> shift) & 0xFFFFu)) % 10000u;
    return r;
}

// Neither the count nor the type letter is tested: the host always passes a record.
void TAV_FASTCALL MYTEST(ArgBlock* args) {
    int64_t value;
    std::memcpy(&value, &args->record(0).value.currencyValue, sizeof value);
    ReturnInteger(static_cast<int32_t>(MagnitudeMod10000(value)));
}

}  // namespace tav
