#include "bridge/commands.h"

namespace tav {

// Not built yet: returns nothing.
void TAV_FASTCALL OPENDC(ArgBlock*) {}

// Not built yet: returns nothing.
void TAV_FASTCALL CLOSEDC(ArgBlock*) {}

}  // namespace tav
