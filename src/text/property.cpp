#include "bridge/commands.h"

namespace tav {

// Not built yet: returns nothing.
void TAV_FASTCALL I2PROPERTY(ArgBlock*) {}

}  // namespace tav
