#include "bridge/commands.h"

namespace tav {

// Not built yet: returns nothing.
void TAV_FASTCALL ADDS2TOS1(ArgBlock*) {}

}  // namespace tav
