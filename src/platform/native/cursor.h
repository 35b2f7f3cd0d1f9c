// Native stand-ins: the mouse cursor. There is no pointer to draw here, but the display
// count and the current shape are kept as the system keeps them, so that the cursor
// commands behave the same in both builds.
#pragma once

#include "platform/native/types.h"

using HCURSOR = struct NativeCursor*;

// The predefined cursors, named by their resource numbers as the system names them.
#define IDC_ARROW (reinterpret_cast<LPCSTR>(static_cast<uintptr_t>(32512)))
#define IDC_WAIT (reinterpret_cast<LPCSTR>(static_cast<uintptr_t>(32514)))

// Raises (show) or lowers the process-wide display count, which starts at 0, and returns
// the new count. The cursor is visible while the count is 0 or more.
int ShowCursor(BOOL show);
// Only IDC_ARROW and IDC_WAIT exist: another name, or a module's own, gives null.
HCURSOR LoadCursorA(HINSTANCE instance, LPCSTR name);
// Makes `cursor` the current shape (null: none) and returns the previous one.
HCURSOR SetCursor(HCURSOR cursor);
HCURSOR GetCursor();
