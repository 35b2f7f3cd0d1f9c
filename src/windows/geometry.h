// What the window commands share: the host's window services in the form the commands
// use them, and the stores of integer results through references.
#pragma once

#include <cstdint>

#include "bridge/abi.h"

namespace tav {

// Titles and names arrive as C or V values.
inline bool IsText(const ArgRecord& r) { return r.type == 'C' || r.type == 'V'; }
inline bool IsInteger(const ArgRecord& r) { return r.type == 'I'; }

uint32_t CurrentWindow();
// The title of window w, cut at the buffer's last byte whatever the host wrote.
void ReadWindowTitle(uint32_t w, char (&buffer)[TitleBufferSize]);
uint32_t WindowEdge(uint32_t w, uint32_t edge);
// The window bearing `title` (terminated), 0 for none.
uint32_t WindowTitled(const char* title);
uint32_t MainWindow();
// Stores an integer through a reference; the host's answer is not looked at.
void StoreInteger(ArgRecord& ref, int32_t value);

// Edge differences in the host's units, wrapping as the host's 32-bit words do.
inline int32_t Difference(uint32_t a, uint32_t b) { return static_cast<int32_t>(a - b); }

}  // namespace tav
