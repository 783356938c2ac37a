#pragma once

// A second client of the tests' X server: reads what is on the screen and what a
// window tells the window manager, and can stand in for a compositing manager by
// owning its selection. It has a connection of its own, so what it sees went through
// the server.

#include <xcb/xcb.h>

#include <cstdint>
#include <string>
#include <vector>

class XProbe {
  public:
    XProbe();
    ~XProbe();
    XProbe(const XProbe&) = delete;
    XProbe& operator=(const XProbe&) = delete;

    bool Connected() const { return connection != nullptr; }

    // The root window's background, as 0xRRGGBB, painted at once.
    void SetRootColour(std::uint32_t rgb);
    // The colour on the screen at (x, y), as 0xRRGGBB.
    std::uint32_t ScreenPixel(int x, int y);
    // The colours of a part of the screen, row by row; empty when it cannot be read.
    std::vector<std::uint32_t> ScreenPixels(int x, int y, int width, int height);

    xcb_atom_t Atom(const std::string& name);
    std::string AtomName(xcb_atom_t atom);
    // A property's 32-bit items, or its bytes; empty when the window has none.
    std::vector<std::uint32_t> Cardinals(xcb_window_t window, const std::string& property);
    std::string Bytes(xcb_window_t window, const std::string& property);

    // The viewable top-level windows whose WM_CLASS class is `className`.
    std::vector<xcb_window_t> TopLevelsOfClass(const std::string& className);
    // The viewable top-level window above all others.
    xcb_window_t TopmostWindow();
    // A window of the probe's own, shown above the others and given the focus.
    xcb_window_t MakeFocusedWindow();
    xcb_window_t InputFocus();

    // A window's place and size on the screen in the server's pixels: x, y (of its
    // inside, from the root's corner), width and height. All zero when it has none.
    struct Rect {
        int x = 0, y = 0, width = 0, height = 0;
    };
    Rect WindowRect(xcb_window_t window);
    Rect RootRect();
    // Resizes a top-level window as a window manager does at a user's drag.
    void ResizeWindow(xcb_window_t window, int width, int height);

    // The pointer, as a person moves it: to a screen point, and the left button.
    void MovePointer(int x, int y);
    void PressLeft();
    void ReleaseLeft();

    // Takes the compositing manager's selection for screen 0, or gives it up again.
    void StartFakeCompositor();
    void StopFakeCompositor();

  private:
    xcb_connection_t* connection = nullptr;
    xcb_screen_t* screen = nullptr;
    xcb_window_t compositorWindow = XCB_NONE;
};
