/*
 * Hands out the addresses of two static objects as cursor handles, so a handle stays valid for the
 * whole run and loading the same name twice gives the same handle.
 */
#include "platform/native/cursor.h"

struct NativeCursor {
    uintptr_t resource;
};

namespace {

NativeCursor arrow{32512};
NativeCursor wait{32514};

int displayCount = 0;
HCURSOR current = nullptr;

}  // namespace

int ShowCursor(BOOL show) { return show ? ++displayCount : --displayCount; }

HCURSOR LoadCursorA(HINSTANCE instance, LPCSTR name) {
    if (instance != nullptr) return nullptr;
    auto id = reinterpret_cast<uintptr_t>(name);
    if (id == arrow.resource) return &arrow;
    if (id == wait.resource) return &wait;
    return nullptr;
}

HCURSOR SetCursor(HCURSOR cursor) {
    HCURSOR previous = current;
    current = cursor;
    return previous;
}

HCURSOR GetCursor() { return current; }
