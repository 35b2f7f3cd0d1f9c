#include "bridge/commands.h"

namespace tav {

// Not built yet: returns nothing.
void TAV_FASTCALL ADDFILEA2B(ArgBlock*) {}

// Not built yet: returns nothing.
void TAV_FASTCALL SETFILE_R(ArgBlock*) {}

// Not built yet: returns nothing.
void TAV_FASTCALL SETFILE_RW(ArgBlock*) {}

}  // namespace tav
