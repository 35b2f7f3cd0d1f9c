// A diagnostic command over the first argument record's 64-bit word.
//   MYTEST([value])   the word's magnitude modulo 10000
#include "bridge/mytest.h"

#include "bridge/args.h"
#include "bridge/commands.h"
#include "bridge/services.h"

namespace tav {

// Neither the count nor the type letter is tested, as the command has always read. Its row
// makes the argument optional; without one, the command reads what the host left in the
// first record.
void TAV_FASTCALL MYTEST(ArgBlock* args) {
    ReturnInteger(static_cast<int32_t>(MagnitudeMod10000(RawCurrency(args->arg(1)))));
}

}  // namespace tav
