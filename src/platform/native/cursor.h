// Native stand-ins: the mouse cursor. There is no pointer to draw here, but the display
// count and the current shape are kept as the system keeps them, so that the cursor
// commands behave the same in both builds.
#pragma once

#include "platform/native/types.h"

using HCURSOR = struct NativeCursor*;

// The predefined cursors, named by their resource numbers as the system names them.
#define IDC_ARROW (reinterpret_cast<LPCSTR>(static_cast<uintptr_t>(32512)))
#define IDC_WAIT (reinterpret_cast<LPCSTR>(static_cast<uintptr_t>(32514)))

// Raises (show) or lowers the process-wide display count, which starts at 0, and
// answers the new count; the cursor is visible while it is 0 or more.
int ShowCursor(BOOL show);
// Only the predefined cursors exist: any module or any other name answers null.
HCURSOR LoadCursorA(HINSTANCE instance, LPCSTR name);
// Makes `cursor` the current shape (null: none) and answers the previous one.
HCURSOR SetCursor(HCURSOR cursor);
HCURSOR GetCursor();
