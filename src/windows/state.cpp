#include "bridge/commands.h"

namespace tav {

// Not built yet: returns nothing.
void TAV_FASTCALL HSELECTWIN(ArgBlock*) {}

// Not built yet: returns nothing.
void TAV_FASTCALL HSENDBHIND(ArgBlock*) {}

// Not built yet: returns nothing.
void TAV_FASTCALL HSHOWWIN(ArgBlock*) {}

// Not built yet: returns nothing.
void TAV_FASTCALL HHIDEWIN(ArgBlock*) {}

// Not built yet: returns nothing.
void TAV_FASTCALL HCLOSEWIN(ArgBlock*) {}

}  // namespace tav
