#include "bridge/commands.h"

namespace tav {

// Not built yet: returns nothing.
void TAV_FASTCALL IFODDCHAR(ArgBlock*) {}

// Not built yet: returns nothing.
void TAV_FASTCALL ATDIGIT(ArgBlock*) {}

// Not built yet: returns nothing.
void TAV_FASTCALL ATNONDIGIT(ArgBlock*) {}

// Not built yet: returns nothing.
void TAV_FASTCALL ATNONALNUM(ArgBlock*) {}

}  // namespace tav
