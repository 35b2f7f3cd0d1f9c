/*
 * Keeps the record of the windows and passes changes on to the platform part. windows_ owns them
 * in order of creation, zorder_ holds their numbers front to back, and current_ is one of those
 * numbers or 0. create() enters a window in all three; act() looks the number up first and hands
 * it to the private helpers, which rely on it existing. Closing a window does not free its number
 * for reuse, so a stale number finds nothing.
 */
#include "window_list.h"

#include <algorithm>

#include "bridge/abi.h"
#include "system_windows.h"

namespace tavhost {

namespace {
constexpr Edges MainEdges{0, 0, 480, 640};
constexpr Colour MainFill{192, 192, 192};
}  // namespace

// This first create() takes nextNumber_ at its starting value, which is how the window gets the
// number MainWindow.
WindowList::WindowList() : system_(std::make_unique<SystemWindows>()) { create(MainTitle, MainEdges, MainFill); }

WindowList::~WindowList() {
    for (auto& w : windows_) system_->close(*w);
}

uint32_t WindowList::create(std::string title, Edges edges, Colour fill) {
    auto w = std::make_unique<Window>();
    w->number = nextNumber_++;
    w->title = std::move(title);
    w->edges = edges;
    w->fill = fill;
    system_->open(*w);
    // Copied out now, because the move on the next line leaves w empty.
    uint32_t number = w->number;
    windows_.push_back(std::move(w));
    zorder_.insert(zorder_.begin(), number);
    current_ = number;
    pump();
    return number;
}

Window* WindowList::find(uint32_t number) {
    return const_cast<Window*>(static_cast<const WindowList*>(this)->find(number));
}

const Window* WindowList::find(uint32_t number) const {
    for (const auto& w : windows_)
        if (w->number == number) return w.get();
    return nullptr;
}

uint32_t WindowList::byTitle(std::string_view title) const {
    // Walking zorder_ rather than windows_ decides between equal titles: if windows 2 and 3 share
    // one and 3 is in front, 3 is returned. Hidden windows count too.
    for (uint32_t number : zorder_)
        for (const auto& w : windows_)
            if (w->number == number && w->title == title) return number;
    return 0;
}

int32_t WindowList::edge(uint32_t number, uint32_t which) const {
    const Window* w = find(number);
    if (w == nullptr) return 0;
    Edges e = w->edges;
    // e starts as the list's own edges, so these are the answer wherever the platform part leaves
    // e as it is.
    system_->edges(*w, e);
    switch (which) {
    case tav::EdgeTop: return e.top;
    case tav::EdgeBottom: return e.bottom;
    case tav::EdgeLeft: return e.left;
    case tav::EdgeRight: return e.right;
    default: return 0;
    }
}

bool WindowList::visible(uint32_t number) const {
    const Window* w = find(number);
    if (w == nullptr) return false;
    bool shown = w->visible;
    system_->visible(*w, shown);
    return shown;
}

void WindowList::act(uint32_t number, uint32_t action) {
    Window* w = find(number);
    if (w == nullptr) return;
    switch (action) {
    // close() may destroy the window, so w can dangle afterwards and must not be used past this
    // call.
    case tav::ActionClose: close(number); break;
    case tav::ActionHide:
        w->visible = false;
        system_->show(*w, false);
        // visible is already false here, so nextCurrent() cannot hand the hidden window back; with
        // no other visible window, current_ becomes 0.
        if (current_ == number) current_ = nextCurrent(number);
        break;
    case tav::ActionShow:
        w->visible = true;
        system_->show(*w, true);
        break;
    case tav::ActionSelect: select(number); break;
    case tav::ActionSendBehind: sendBehind(number); break;
    default: break;
    }
}

uint32_t WindowList::systemHandle(uint32_t number) const {
    const Window* w = find(number);
    return w == nullptr ? 0 : system_->handle(*w);
}

void WindowList::setCursor(uint32_t number, int32_t row, int32_t column) {
    if (Window* w = find(number)) {
        w->cursorRow = row;
        w->cursorColumn = column;
    }
}

void WindowList::mouse(int32_t& horizontal, int32_t& vertical) const { system_->mouse(horizontal, vertical); }
void WindowList::moveMouse(int32_t horizontal, int32_t vertical) { system_->moveMouse(horizontal, vertical); }

void WindowList::drawBox(uint32_t number, Edges box, Colour colour) {
    if (Window* w = find(number)) {
        DrawOp op;
        op.kind = DrawOp::Box;
        op.box = box;
        op.colour = colour;
        w->drawing.push_back(op);
        system_->repaint(*w);
    }
}

void WindowList::drawText(uint32_t number, int32_t x, int32_t y, std::string text, Colour colour) {
    if (Window* w = find(number)) {
        DrawOp op;
        op.kind = DrawOp::Text;
        op.x = x;
        op.y = y;
        op.text = std::move(text);
        op.colour = colour;
        w->drawing.push_back(std::move(op));
        system_->repaint(*w);
    }
}

void WindowList::pump() { system_->pump(); }
void WindowList::sleep(uint32_t milliseconds) { system_->sleep(milliseconds); }

void WindowList::raise(uint32_t number) {
    // Taking the number out first keeps it in the list once: raising 1 in {3, 2, 1} gives {1, 3,
    // 2}.
    zorder_.erase(std::remove(zorder_.begin(), zorder_.end(), number), zorder_.end());
    zorder_.insert(zorder_.begin(), number);
}

void WindowList::select(uint32_t number) {
    raise(number);
    current_ = number;
    system_->toFront(*find(number));
}

void WindowList::sendBehind(uint32_t number) {
    zorder_.erase(std::remove(zorder_.begin(), zorder_.end(), number), zorder_.end());
    zorder_.push_back(number);
    system_->toBack(*find(number));
    if (current_ == number) current_ = nextCurrent(number);
}

// The main window stands for the host itself: a command cannot close it.
void WindowList::close(uint32_t number) {
    if (number == MainWindow) return;
    auto found = std::find_if(windows_.begin(), windows_.end(), [&](const auto& w) { return w->number == number; });
    // The platform part is handed the Window itself, so this comes before the erase that frees it.
    system_->close(**found);
    windows_.erase(found);
    zorder_.erase(std::remove(zorder_.begin(), zorder_.end(), number), zorder_.end());
    if (current_ == number) current_ = nextCurrent(number);
}

uint32_t WindowList::nextCurrent(uint32_t except) const {
    for (uint32_t number : zorder_) {
        if (number == except) continue;
        for (const auto& w : windows_)
            if (w->number == number && w->visible) return number;
    }
    // Reached when no other window is visible. After close() the window is gone from windows_, and
    // after hiding it is not visible, so only sendBehind() can get its own window back here.
    for (const auto& w : windows_)
        if (w->number == except && w->visible) return except;
    return 0;
}

}  // namespace tavhost
