#include "bridge/commands.h"

namespace tav {

// Not built yet: returns nothing.
void TAV_FASTCALL ATCW(ArgBlock*) {}

// Not built yet: returns nothing.
void TAV_FASTCALL EQC(ArgBlock*) {}

}  // namespace tav
