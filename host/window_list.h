// The host's windows: numbers, titles, edges, visibility, z-order and the current
// window. The list is the host's own record of all of it on every platform; the
// platform part (SystemWindows) mirrors it with real windows where it has them.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace tavhost {

struct Edges {
    int32_t top = 0;
    int32_t left = 0;
    int32_t bottom = 0;
    int32_t right = 0;
};

struct Colour {
    uint8_t red = 255;
    uint8_t green = 255;
    uint8_t blue = 255;
};

// What DRAW paints, kept so that the window repaints it whenever asked.
struct DrawOp {
    enum Kind { Box, Text } kind = Box;
    Edges box;      // Box: client coordinates
    int32_t x = 0;  // Text: client coordinates of its top left
    int32_t y = 0;
    std::string text;
    Colour colour;
};

struct Window {
    uint32_t number = 0;
    std::string title;
    Edges edges;  // in screen pixels, frame and caption included
    Colour fill;
    bool visible = true;
    int32_t cursorColumn = 0;  // the text cursor, as the host keeps it
    int32_t cursorRow = 0;
    std::vector<DrawOp> drawing;
    void* system = nullptr;  // the platform's window, when there is one
};

class SystemWindows;

class WindowList {
public:
    static constexpr uint32_t MainWindow = 1;
    static constexpr const char* MainTitle = "tavhost";

    WindowList();
    ~WindowList();
    WindowList(const WindowList&) = delete;
    WindowList& operator=(const WindowList&) = delete;

    // A new window in front of the others, made current.
    uint32_t create(std::string title, Edges edges, Colour fill);
    Window* find(uint32_t number);
    const Window* find(uint32_t number) const;
    // The front-most window bearing exactly this title; 0 if none.
    uint32_t byTitle(std::string_view title) const;
    uint32_t current() const { return current_; }
    // Front to back, hidden windows included.
    const std::vector<uint32_t>& zOrder() const { return zorder_; }

    int32_t edge(uint32_t number, uint32_t which) const;
    // As the platform shows it where there is a real window, else as the list keeps it.
    bool visible(uint32_t number) const;
    // The actions of host service 43; an unknown window or action does nothing.
    void act(uint32_t number, uint32_t action);
    uint32_t systemHandle(uint32_t number) const;

    void setCursor(uint32_t number, int32_t row, int32_t column);
    void mouse(int32_t& horizontal, int32_t& vertical) const;
    void moveMouse(int32_t horizontal, int32_t vertical);

    void drawBox(uint32_t number, Edges box, Colour colour);
    void drawText(uint32_t number, int32_t x, int32_t y, std::string text, Colour colour);

    // Lets the platform's windows paint; the host does it after making windows and
    // before each command, so that a command capturing them sees their pixels.
    void pump();
    void sleep(uint32_t milliseconds);

private:
    void select(uint32_t number);
    void sendBehind(uint32_t number);
    void close(uint32_t number);
    // The front-most visible window other than `except`; else `except` itself if it is
    // visible; else 0.
    uint32_t nextCurrent(uint32_t except) const;
    void raise(uint32_t number);

    std::vector<std::unique_ptr<Window>> windows_;
    std::vector<uint32_t> zorder_;
    uint32_t current_ = 0;
    uint32_t nextNumber_ = MainWindow;
    std::unique_ptr<SystemWindows> system_;
};

}  // namespace tavhost
