#include "bridge/commands.h"

namespace tav {

// Not built yet: returns nothing.
void TAV_FASTCALL TOPTITLE(ArgBlock*) {}

// Not built yet: returns nothing.
void TAV_FASTCALL MOUSEPOSVH(ArgBlock*) {}

// Not built yet: returns nothing.
void TAV_FASTCALL GETCURSVHP(ArgBlock*) {}

// Not built yet: returns nothing.
void TAV_FASTCALL GETWHANDLE(ArgBlock*) {}

// Not built yet: returns nothing.
void TAV_FASTCALL HWTOP(ArgBlock*) {}

// Not built yet: returns nothing.
void TAV_FASTCALL HWBOTTOM(ArgBlock*) {}

// Not built yet: returns nothing.
void TAV_FASTCALL HWLEFT(ArgBlock*) {}

// Not built yet: returns nothing.
void TAV_FASTCALL HWRIGHT(ArgBlock*) {}

// Not built yet: returns nothing.
void TAV_FASTCALL HROWSCOLSP(ArgBlock*) {}

}  // namespace tav
