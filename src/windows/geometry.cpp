// Where the host's windows are: every fact comes from the host, none from the system.
#include "windows/geometry.h"

#include <cstring>

#include "bridge/commands.h"
#include "bridge/handles.h"
#include "bridge/services.h"

namespace tav {

uint32_t CurrentWindow() { return CallService(ServiceGetCurrentWindow, 0u); }

// The host's own meaning of the third argument.
constexpr uint32_t TitleRequest = 3;

void ReadWindowTitle(uint32_t w, char (&buffer)[TitleBufferSize]) {
    std::memset(buffer, 0, sizeof buffer);
    CallService(ServiceGetWindowTitle, w, buffer, TitleRequest);
    buffer[TitleBufferSize - 1] = 0;
}

uint32_t WindowEdge(uint32_t w, uint32_t edge) { return CallService(ServiceGetWindowEdge, w, edge, 0u); }

uint32_t WindowTitled(const char* title) { return CallService(ServiceLookupWindow, title, 0u); }

uint32_t MainWindow() { return CallService(ServiceLookupWindow, 0u, 1u); }

void StoreInteger(ArgRecord& ref, int32_t value) {
    HostValue v = IntegerValue(value);
    CallService(ServiceStoreReference, &ref, &v);
}

namespace {

bool IsNonEmptyText(const ArgBlock* args) {
    const ArgRecord& r = args->record(0);
    return args->has(1) && IsText(r) && r.value.length > 0;
}

// The window a title names, keeping `w` when that window bears exactly this title, so
// that of several windows with one title the current one wins. False when the title
// could not be terminated.
bool PreferCurrent(const HostValue& title, uint32_t& w) {
    TerminatedText text(title);
    if (!text.ok()) return false;
    char bears[TitleBufferSize];
    ReadWindowTitle(w, bears);
    if (std::strcmp(text.c_str(), bears) != 0) w = WindowTitled(text.c_str());
    return true;
}

bool LookUpTitle(const HostValue& title, uint32_t& w) {
    TerminatedText text(title);
    if (!text.ok()) return false;
    w = WindowTitled(text.c_str());
    return true;
}

// One edge of a window, measured from an edge of the main window. The window is named
// by a title or a positive number; without one, or when none bears the title, the
// current window is measured.
void ReturnEdge(ArgBlock* args, uint32_t own, uint32_t mainEdge) {
    uint32_t w = 0;
    if (IsNonEmptyText(args)) {
        if (!LookUpTitle(args->arg(1).value, w)) RaiseError(ErrorNoMemory);
    } else if (args->has(1) && IsInteger(args->arg(1)) && args->arg(1).value.intValue > 0) {
        w = static_cast<uint32_t>(args->arg(1).value.intValue);
    }
    if (w == 0) w = CurrentWindow();
    if (w == 0) {
        ReturnInteger(0);
        return;
    }
    uint32_t a = WindowEdge(w, own);
    uint32_t m = MainWindow();
    uint32_t b = WindowEdge(m, mainEdge);
    ReturnInteger(Difference(a, b));
}

}  // namespace

void TAV_FASTCALL GETWHANDLE(ArgBlock* args) {
    uint32_t w = CurrentWindow();
    if (IsNonEmptyText(args) && !PreferCurrent(args->arg(1).value, w)) RaiseError(ErrorNoMemory);
    ReturnInteger(static_cast<int32_t>(w));
}

void TAV_FASTCALL TOPTITLE(ArgBlock*) {
    char title[TitleBufferSize];
    ReadWindowTitle(CurrentWindow(), title);
    ReturnString(title);
}

void TAV_FASTCALL HWTOP(ArgBlock* args) { ReturnEdge(args, EdgeTop, EdgeTop); }
void TAV_FASTCALL HWBOTTOM(ArgBlock* args) { ReturnEdge(args, EdgeBottom, EdgeTop); }
void TAV_FASTCALL HWLEFT(ArgBlock* args) { ReturnEdge(args, EdgeLeft, EdgeLeft); }
void TAV_FASTCALL HWRIGHT(ArgBlock* args) { ReturnEdge(args, EdgeRight, EdgeLeft); }

void TAV_FASTCALL HROWSCOLSP(ArgBlock* args) {
    const ArgRecord& given = args->arg(1);
    uint32_t w = IsInteger(given) && given.value.intValue > 0 ? static_cast<uint32_t>(given.value.intValue)
                                                              : CurrentWindow();
    int32_t height = 0;
    int32_t width = 0;
    if (w != 0) {
        uint32_t bottom = WindowEdge(w, EdgeBottom);
        uint32_t top = WindowEdge(w, EdgeTop);
        height = Difference(bottom, top);
    }
    StoreInteger(args->arg(2), height);
    if (w != 0) {
        uint32_t right = WindowEdge(w, EdgeRight);
        uint32_t left = WindowEdge(w, EdgeLeft);
        width = Difference(right, left);
    }
    StoreInteger(args->arg(3), width);
}

// The host fills the horizontal position first, then the vertical.
struct PositionPair {
    uint32_t horizontal = 0;
    uint32_t vertical = 0;
};
static_assert(sizeof(PositionPair) == 8);

void TAV_FASTCALL GETCURSVHP(ArgBlock* args) {
    const ArgRecord& given = args->arg(1);
    // Any integer names a window here, negative ones too: the host decides what they mean.
    uint32_t w = IsInteger(given) ? static_cast<uint32_t>(given.value.intValue) : 0;
    if (w == 0) w = CurrentWindow();
    PositionPair at;
    if (w != 0) CallService(ServiceGetWindowCursor, &at, w, 0u);
    StoreInteger(args->arg(2), static_cast<int32_t>(at.vertical));
    StoreInteger(args->arg(3), static_cast<int32_t>(at.horizontal));
    ReturnInteger(static_cast<int32_t>(w));
}

void TAV_FASTCALL MOUSEPOSVH(ArgBlock* args) {
    if (!args->has(2) || args->arg(1).type != 'R' || args->arg(2).type != 'R') RaiseError(ErrorMissingReferences);
    PositionPair at;
    CallService(ServiceGetMousePosition, &at, 0u);
    StoreInteger(args->arg(1), static_cast<int32_t>(at.vertical));
    StoreInteger(args->arg(2), static_cast<int32_t>(at.horizontal));
}

}  // namespace tav
