#include "bridge/commands.h"

namespace tav {

// Not built yet: returns nothing.
void TAV_FASTCALL BEFOREATC(ArgBlock*) {}

// Not built yet: returns nothing.
void TAV_FASTCALL AFTERATC(ArgBlock*) {}

}  // namespace tav
