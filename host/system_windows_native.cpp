// Natively there is no display: windows live in the host's list only, and the mouse
// position is whatever the script last set.
#include <chrono>
#include <thread>

#include "system_windows.h"

namespace tavhost {

struct SystemWindows::State {
    int32_t mouseHorizontal = 0;
    int32_t mouseVertical = 0;
};

SystemWindows::SystemWindows() : state_(std::make_unique<State>()) {}
SystemWindows::~SystemWindows() = default;

void SystemWindows::open(Window&) {}
void SystemWindows::close(Window&) {}
void SystemWindows::show(Window&, bool) {}
void SystemWindows::toFront(Window&) {}
void SystemWindows::toBack(Window&) {}
bool SystemWindows::edges(const Window&, Edges&) const { return false; }
bool SystemWindows::visible(const Window&, bool&) const { return false; }

// A made-up handle, non-zero and distinct per window, as commands expect of a real one.
uint32_t SystemWindows::handle(const Window& window) const { return 0x00A10000u + window.number * 0x10u; }

void SystemWindows::repaint(Window&) {}

void SystemWindows::mouse(int32_t& horizontal, int32_t& vertical) const {
    horizontal = state_->mouseHorizontal;
    vertical = state_->mouseVertical;
}

void SystemWindows::moveMouse(int32_t horizontal, int32_t vertical) {
    state_->mouseHorizontal = horizontal;
    state_->mouseVertical = vertical;
}

void SystemWindows::pump() {}
void SystemWindows::sleep(uint32_t milliseconds) {
    std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
}

}  // namespace tavhost
