#include "bridge/commands.h"

namespace tav {

// Not built yet: returns nothing.
void TAV_FASTCALL TOKENCOUNT(ArgBlock*) {}

// Not built yet: returns nothing.
void TAV_FASTCALL ITHCHAR(ArgBlock*) {}

// Not built yet: returns nothing.
void TAV_FASTCALL ATDELIM(ArgBlock*) {}

// Not built yet: returns nothing.
void TAV_FASTCALL ATWORD(ArgBlock*) {}

}  // namespace tav
