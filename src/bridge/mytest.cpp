// MYTEST(value): a diagnostic that reads the 64-bit field of its first argument record and
// answers its magnitude modulo 10000.
#include "bridge/mytest.h"

#include "bridge/args.h"
#include "bridge/commands.h"
#include "bridge/services.h"

namespace tav {

// Neither the count nor the type letter is tested, as the command has always read: its row
// makes the argument optional, and without one the command reads whatever the host left in
// the first record.
void TAV_FASTCALL MYTEST(ArgBlock* args) {
    ReturnInteger(static_cast<int32_t>(MagnitudeMod10000(RawCurrency(args->arg(1)))));
}

}  // namespace tav
