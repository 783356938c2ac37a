/*
 * Builds a test window with a skin engine on it and gives tests direct access to the engine's
 * element records. The constructor makes the popup window and then the engine, attaching, showing
 * and focusing as the options say. Close clears the handlers that capture a test's locals,
 * destroys the engine and then the window. Edit, Read and GivePicture hold the probe's lock while
 * they touch a record. Frame presents at once, whereas Present waits until the pending redraw has
 * been done.
 */
#include "engine_window.h"

#include <gtest/gtest.h>

#include <mutex>

#include "platform/gfx/gdiplus.h"
#include "platform/win/input.h"
#include "platform/win/message_pump.h"
#include "user_interface.h"
#include "wait.h"

namespace support {

EngineWindow::EngineWindow(EngineWindowOptions given) : options(std::move(given)) {
    // The user interface is set up before any window is made.
    EnsureUserInterface();
    hwnd = win::CreateWindowEx(0, options.caption, win::WS_POPUP, options.x, options.y,
                               options.width, options.height, options.procedure);
    // The engine exists before Attach, which needs it, and before the window is shown.
    engine = std::make_unique<SkinEngine>();
    if (options.attached) Attach();
    if (options.shown) win::ShowWindow(hwnd, win::SW_SHOW);
    if (options.focused) win::SetFocus(hwnd);
}

EngineWindow::~EngineWindow() {
    Close();
}

void EngineWindow::Close() {
    // A second call, or the destructor after Close, finds the engine already reset and does
    // nothing.
    if (!engine) return;
    // A test's handlers capture its locals, which are gone by now; detaching would
    // still call them.
    engine->SetOnElementDeleted({});
    engine->SetOnElementLeave({});
    engine->SetOnElementEnter({});
    // The engine is destroyed while its window still exists.
    engine.reset();
    if (win::IsWindow(hwnd)) win::DestroyWindow(hwnd);
    // Messages queued by destroying the window are handled now, not during a later test.
    win::DispatchPendingMessages();
}

void EngineWindow::Attach() {
    engine->AttachWindow(hwnd, options.x, options.y, options.width, options.height,
                         options.background);
}

ElementId EngineWindow::AddElement(std::int32_t x, std::int32_t y, std::int32_t width,
                                   std::int32_t height) {
    // Created with flag 1; the width and the drawn size are then written straight into the record,
    // with no picture involved.
    const ElementId id = engine->CreateElement(x, y, 1);
    // The natural size and the drawn size both equal the requested size.
    Edit(id, [&](SkinElement& element) {
        element.width = element.drawnWidth = width;
        element.height = element.drawnHeight = height;
    });
    return id;
}

void EngineWindow::Edit(ElementId id, const std::function<void(SkinElement&)>& change) {
    const auto lock = Probe().Lock();
    SkinElement* element = Probe().Element(id);
    // A failed ASSERT returns from Edit, so `change` never runs on a missing element.
    ASSERT_NE(element, nullptr);
    change(*element);
}

SkinElement EngineWindow::Read(ElementId id) {
    const auto lock = Probe().Lock();
    const SkinElement* element = Probe().Element(id);
    // Copied while locked; an unknown id yields a default record.
    return element ? *element : SkinElement{};
}

void EngineWindow::GivePicture(ElementId id, int width, int height,
                               const std::vector<std::uint32_t>& pixels) {
    // The bitmap is built from a writable copy, since the call takes a non-const byte pointer.
    std::vector<std::uint32_t> copy = pixels;
    gfx::GpBitmap* picture = nullptr;
    // The stride is width * 4 bytes for 32-bit ARGB rows.
    ASSERT_EQ(gfx::GdipCreateBitmapFromScan0(width, height, width * 4, gfx::PixelFormat32bppARGB,
                                             reinterpret_cast<gfx::BYTE*>(copy.data()), &picture),
              gfx::Status::Ok);
    const auto lock = Probe().Lock();
    SkinElement* element = Probe().Element(id);
    ASSERT_NE(element, nullptr);
    // Any earlier picture is disposed of before the new one takes its place.
    if (element->image) gfx::GdipDisposeImage(element->image);
    element->image = picture;
    element->width = element->drawnWidth = width;
    element->height = element->drawnHeight = height;
    // Scale is in thousandths, and -1 means none. A picture 12 wide at scaleX 500 draws 6 wide.
    if (element->scaleX != -1) {
        element->drawnWidth = width * element->scaleX / 1000;
        element->drawnHeight = height * element->scaleY / 1000;
    }
    // A fixed size is applied after the scale, so it wins when both are set.
    if (element->fixedWidth != -1) {
        element->drawnWidth = element->fixedWidth;
        element->drawnHeight = element->fixedHeight;
    }
    // Marked dirty with a redraw requested, as setting a picture does.
    element->dirty = 1;
    Probe().SetNeedsRedraw(1);
}

void EngineWindow::GiveSolidPicture(ElementId id, int width, int height, std::uint32_t color) {
    // width * height copies of `color`, with the product taken as size_t.
    GivePicture(id, width, height,
                std::vector<std::uint32_t>(static_cast<std::size_t>(width) * height, color));
}

win::LayeredContent EngineWindow::Frame() {
    // Composes and presents synchronously, then reads what the window holds.
    engine->PresentFrame();
    return *win::GetLayeredContent(hwnd);
}

win::LayeredContent EngineWindow::Present() {
    // Waits for the frame timer to clear the redraw flag. A timeout fails the check but still
    // returns the current content.
    EXPECT_TRUE(WaitFor([&] { return Probe().NeedsRedraw() == 0; }));
    return *win::GetLayeredContent(hwnd);
}

int EngineWindow::PresentationCount() {
    // Read from the window's layered content record.
    return win::GetLayeredContent(hwnd)->updateCount;
}

void EngineWindow::MoveCursorTo(int x, int y) {
    win::RECT rect;
    win::GetWindowRect(hwnd, &rect);
    // Converts the window-relative point to screen coordinates through the window rectangle.
    win::SetCursorPos(rect.left + x, rect.top + y);
}

void EngineWindow::SendMouse(win::UINT message, int x, int y, win::WPARAM keys) {
    MoveCursorTo(x, y);
    // The cursor moves first, so anything reading its position agrees with the message's
    // coordinates.
    win::SendMessage(hwnd, message, keys, win::MAKELPARAM(x, y));
}

}  // namespace support
