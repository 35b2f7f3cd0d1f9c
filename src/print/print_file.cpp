#include "bridge/commands.h"

namespace tav {

// Not built yet: returns nothing.
void TAV_FASTCALL PRINTFILE(ArgBlock*) {}

}  // namespace tav
