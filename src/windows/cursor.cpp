#include "bridge/commands.h"

namespace tav {

// Not built yet: returns nothing.
void TAV_FASTCALL VARORFIELD(ArgBlock*) {}

// Not built yet: returns nothing.
void TAV_FASTCALL SHOWCURSOR(ArgBlock*) {}

// Not built yet: returns nothing.
void TAV_FASTCALL HIDECURSOR(ArgBlock*) {}

// Not built yet: returns nothing.
void TAV_FASTCALL SETCURSOR(ArgBlock*) {}

}  // namespace tav
