#pragma once

// A skin engine with a window of its own, for the skin engine's tests: the window is
// made (and the engine attached to it) on construction, and both go on destruction.

#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "platform/win/layered_window.h"
#include "platform/win/window.h"
#include "skin/skin_engine.h"
#include "skin_engine_probe.h"

namespace support {

struct EngineWindowOptions {
    const char* caption = "engine";
    int x = 100, y = 100, width = 420, height = 160;
    // A hidden window is still presented to; Qt does not paint it (its painting runs
    // on Qt's own worker threads, which ThreadSanitizer cannot follow).
    bool shown = true;
    bool focused = false;
    // Attached on construction; otherwise the test calls Attach.
    bool attached = true;
    std::optional<ArgbColor> background{};
    // The window's own procedure, which the engine's chains to; the default handling
    // when empty.
    win::WNDPROC procedure{};
};

class EngineWindow {
  public:
    explicit EngineWindow(EngineWindowOptions options = {});
    ~EngineWindow();
    EngineWindow(const EngineWindow&) = delete;
    EngineWindow& operator=(const EngineWindow&) = delete;

    // Attaches the engine to the window at the options' place and size.
    void Attach();
    // Ends the engine and the window now, before the test's own members go (their
    // handlers may refer to them); the destructor does it otherwise.
    void Close();

    // A visible element of the given drawn size at (x, y); the record is filled
    // directly, for tests that only need its geometry.
    ElementId AddElement(std::int32_t x, std::int32_t y, std::int32_t width = 0,
                         std::int32_t height = 0);
    // Runs `change` on the element's record under the engine's lock.
    void Edit(ElementId id, const std::function<void(SkinElement&)>& change);
    // A copy of the element's record taken under the lock; an empty record when the
    // element does not exist.
    SkinElement Read(ElementId id);

    // Gives the element a picture of `width` x `height` pixels (plain ARGB, row by
    // row), as setting a picture does: natural size, drawn size after scale or fixed
    // size, dirty, redraw.
    void GivePicture(ElementId id, int width, int height, const std::vector<std::uint32_t>& pixels);
    void GiveSolidPicture(ElementId id, int width, int height, std::uint32_t color);

    // Composes and presents a frame now; what the window shows.
    win::LayeredContent Frame();
    // Lets the frame timer present what is pending; what the window shows.
    win::LayeredContent Present();
    int PresentationCount();

    // Puts the cursor at window pixel (x, y), and also sends a message carrying it.
    void MoveCursorTo(int x, int y);
    void SendMouse(win::UINT message, int x, int y, win::WPARAM keys = 0);

    // What the engine keeps private, for the test.
    SkinEngineProbe Probe() { return SkinEngineProbe(*engine); }

    const EngineWindowOptions options;
    win::HWND hwnd = nullptr;
    std::unique_ptr<SkinEngine> engine;
};

}  // namespace support
