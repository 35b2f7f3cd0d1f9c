// Where the host's windows are, and where its cursors are: every fact comes from the host,
// none from the system.
//   TOPTITLE()                         the current window's title
//   GETWHANDLE([title])                the number of the current window, or of the one titled
//   HWTOP, HWBOTTOM, HWLEFT, HWRIGHT([window or title])
//                                      an edge, measured from the main window's top or left
//   HROWSCOLSP(window, @height, @width)
//                                      a window's height and width, stored
//   GETCURSVHP(window, @vertical, @horizontal)
//                                      the text cursor in a window, stored; the window's number
//   MOUSEPOSVH(@vertical, @horizontal) the mouse position, stored
#include <cstring>

#include "bridge/args.h"
#include "bridge/commands.h"
#include "bridge/handles.h"
#include "bridge/host_services.h"
#include "bridge/services.h"

namespace tav {

namespace {

// Edge differences in the host's units, wrapping as the host's 32-bit words do.
int32_t Difference(uint32_t a, uint32_t b) { return static_cast<int32_t>(a - b); }

// The window a title names. `w` is kept when it bears exactly this title, so that of several
// windows with one title the current one wins. False when the title could not be terminated.
bool PreferCurrent(const HostValue& title, uint32_t& w) {
    TerminatedText text(title);
    if (!text.ok()) return false;
    char bears[TitleBufferSize];
    ReadWindowTitle(w, bears);
    if (std::strcmp(text.c_str(), bears) != 0) w = WindowTitled(text.c_str());
    return true;
}

// The window bearing a title, 0 for none. False when the title could not be terminated.
bool FindTitled(const HostValue& title, uint32_t& w) {
    TerminatedText text(title);
    if (!text.ok()) return false;
    w = WindowTitled(text.c_str());
    return true;
}

// One edge of a window, measured from an edge of the main window. A title or a positive
// number names the window; without one, or when no window bears the title, the current
// window is measured.
void ReturnEdge(ArgBlock* args, WindowEdge own, WindowEdge mainEdge) {
    uint32_t w = 0;
    if (const HostValue* title = NonEmptyTextArgOrNull(args, 1)) {
        if (!FindTitled(*title, w)) RaiseError(ErrorNoMemory);
    } else {
        w = WindowArgOr(args, 1, 0);
    }
    if (w == 0) w = CurrentWindow();
    if (w == 0) {
        ReturnInteger(0);
        return;
    }
    uint32_t a = WindowEdgeOf(w, own);
    uint32_t m = MainWindow();
    uint32_t b = WindowEdgeOf(m, mainEdge);
    ReturnInteger(Difference(a, b));
}

}  // namespace

void TAV_FASTCALL GETWHANDLE(ArgBlock* args) {
    uint32_t w = CurrentWindow();
    const HostValue* title = NonEmptyTextArgOrNull(args, 1);
    if (title != nullptr && !PreferCurrent(*title, w)) RaiseError(ErrorNoMemory);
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

// A window counts only as a positive I (anything else is the current window); the
// references are the host's to check: their type letters are not tested.
void TAV_FASTCALL HROWSCOLSP(ArgBlock* args) {
    uint32_t w = WindowOr(args->arg(1), 0);
    if (w == 0) w = CurrentWindow();
    int32_t height = 0;
    int32_t width = 0;
    if (w != 0) {
        uint32_t bottom = WindowEdgeOf(w, EdgeBottom);
        uint32_t top = WindowEdgeOf(w, EdgeTop);
        height = Difference(bottom, top);
    }
    StoreInteger(RawReference(args->arg(2)), height);
    if (w != 0) {
        uint32_t right = WindowEdgeOf(w, EdgeRight);
        uint32_t left = WindowEdgeOf(w, EdgeLeft);
        width = Difference(right, left);
    }
    StoreInteger(RawReference(args->arg(3)), width);
}

void TAV_FASTCALL GETCURSVHP(ArgBlock* args) {
    // Any integer names a window here, negative ones too: the host decides what they mean.
    uint32_t w = static_cast<uint32_t>(IntegerOr(args->arg(1), 0));
    if (w == 0) w = CurrentWindow();
    PositionPair at;
    if (w != 0) at = WindowCursor(w);
    StoreInteger(RawReference(args->arg(2)), static_cast<int32_t>(at.vertical));
    StoreInteger(RawReference(args->arg(3)), static_cast<int32_t>(at.horizontal));
    ReturnInteger(static_cast<int32_t>(w));
}

void TAV_FASTCALL MOUSEPOSVH(ArgBlock* args) {
    HostRef* vertical = ReferenceArgOrNull(args, 1);
    HostRef* horizontal = ReferenceArgOrNull(args, 2);
    if (vertical == nullptr || horizontal == nullptr) RaiseError(ErrorMissingReferences);
    const PositionPair at = MousePosition();
    StoreInteger(*vertical, static_cast<int32_t>(at.vertical));
    StoreInteger(*horizontal, static_cast<int32_t>(at.horizontal));
}

}  // namespace tav
