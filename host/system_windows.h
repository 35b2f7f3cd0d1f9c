// The platform's side of the host's windows. On Windows they are real top-level
// windows of the process; natively they are simulated and only the host's list knows
// them. Every call takes the window as the list keeps it.
#pragma once

#include <cstdint>
#include <memory>

#include "window_list.h"

namespace tavhost {

class SystemWindows {
public:
    SystemWindows();
    ~SystemWindows();

    void open(Window& window);  // sets window.system where a real window was made
    void close(Window& window);
    void show(Window& window, bool visible);
    void toFront(Window& window);
    void toBack(Window& window);
    // The real edges, when the platform has a window to measure.
    bool edges(const Window& window, Edges& out) const;
    // Whether the platform shows the window, when it has one to ask.
    bool visible(const Window& window, bool& out) const;
    uint32_t handle(const Window& window) const;
    void repaint(Window& window);

    void mouse(int32_t& horizontal, int32_t& vertical) const;
    void moveMouse(int32_t horizontal, int32_t vertical);
    void pump();
    void sleep(uint32_t milliseconds);

private:
    struct State;
    std::unique_ptr<State> state_;
};

}  // namespace tavhost
