#include "bridge/commands.h"

namespace tav {

// Not built yet: returns nothing.
void TAV_FASTCALL CTRIM(ArgBlock*) {}

// Not built yet: returns nothing.
void TAV_FASTCALL TO1LINE(ArgBlock*) {}

}  // namespace tav
