/*
 * Shared setup for the skin tests: one user interface object lives for the whole suite, and each
 * test gets a fresh, shown popup window and an engine not yet attached. Teardown drops the engine
 * before the window. Helpers wait by pumping messages and read back the layered content. Other
 * helpers reach into the engine under its elements lock, either to give an element a picture or to
 * copy its record.
 */
#include "skin_fixture.h"

std::unique_ptr<win::UserInterface> SkinTest::userInterface;

void SkinTest::SetUpTestSuite() {
    // Static, so they outlive this call, since the object built from them lives until the suite
    // ends.
    static int argc = 1;
    static char name[] = "skin_tests";
    static char* argv[] = {name, nullptr};
    userInterface = std::make_unique<win::UserInterface>(argc, argv);
}

void SkinTest::TearDownTestSuite() { userInterface.reset(); }

void SkinTest::SetUp() {
    hwnd = win::CreateWindowEx(0, "skin", win::WS_POPUP, 100, 100, 40, 30);
    // Shown, since nothing is presented while the window is hidden.
    win::ShowWindow(hwnd, win::SW_SHOW);
    win::SetFocus(hwnd);
    // A new engine for each test, not yet attached; tests call Attach or AttachWindow themselves.
    engine = std::make_unique<SkinEngine>();
}

void SkinTest::TearDown() {
    // Handlers of a test may refer to its locals, which are gone by now.
    engine->SetOnElementDeleted({});
    engine->SetOnElementLeave({});
    engine->SetOnElementEnter({});
    // The engine goes before the window it may be attached to.
    engine.reset();
    if (win::IsWindow(hwnd)) win::DestroyWindow(hwnd);
    // Messages this test left behind are handled now, not during the next test.
    win::DispatchPendingMessages();
}

void SkinTest::Attach() { engine->AttachWindow(hwnd, 100, 100, 40, 30); }

bool SkinTest::WaitFor(const std::function<bool()>& done) {
    // Up to 1000 rounds of 10 ms, about ten seconds, pumping messages between checks; the result
    // is the final check, so a condition met on the last round still counts.
    for (int i = 0; i < 1000 && !done(); ++i) win::DispatchMessagesFor(10);
    return done();
}

int SkinTest::PresentationCount() { return win::GetLayeredContent(hwnd)->updateCount; }

win::LayeredContent SkinTest::Present() {
    // A frame has been presented once the engine's redraw flag is back to 0; the content is copied
    // out at that point.
    EXPECT_TRUE(WaitFor([&] { return engine->needsRedraw == 0; }));
    return *win::GetLayeredContent(hwnd);
}

void SkinTest::GivePicture(ElementId id, int width, int height, const std::vector<std::uint32_t>& pixels) {
    std::vector<std::uint32_t> copy = pixels;
    gfx::GpBitmap* picture = nullptr;
    ASSERT_EQ(gfx::GdipCreateBitmapFromScan0(width, height, width * 4, gfx::PixelFormat32bppARGB,
                                             reinterpret_cast<gfx::BYTE*>(copy.data()), &picture),
              gfx::Status::Ok);
    // The element is edited under the engine's elements lock, the same lock the tests take around
    // their own edits.
    std::lock_guard guard(engine->elementsLock);
    SkinElement* element = engine->ElementAt(engine->IndexOfElement(id));
    ASSERT_NE(element, nullptr);
    if (element->image) gfx::GdipDisposeImage(element->image);
    element->image = picture;
    element->width = element->drawnWidth = width;
    element->height = element->drawnHeight = height;
    // Sizes follow the same order the tests expect of the engine: a scale in thousandths first,
    // then a fixed size, which wins.
    if (element->scaleX != -1) {
        element->drawnWidth = width * element->scaleX / 1000;
        element->drawnHeight = height * element->scaleY / 1000;
    }
    if (element->fixedWidth != -1) {
        element->drawnWidth = element->fixedWidth;
        element->drawnHeight = element->fixedHeight;
    }
    // Marked dirty and the redraw flag raised, so the next frame redraws it.
    element->dirty = 1;
    engine->needsRedraw = 1;
}

void SkinTest::GiveSolidPicture(ElementId id, int width, int height, std::uint32_t color) {
    GivePicture(id, width, height, std::vector<std::uint32_t>(static_cast<std::size_t>(width) * height, color));
}

SkinElement SkinTest::Record(ElementId id) {
    std::lock_guard guard(engine->elementsLock);
    const SkinElement* element = engine->ElementAt(engine->IndexOfElement(id));
    // An unknown id gives a default record.
    return element ? *element : SkinElement{};
}

void SkinTest::MoveCursorTo(int x, int y) {
    win::RECT rect;
    win::GetWindowRect(hwnd, &rect);
    // Window-relative coordinates become screen coordinates for the real cursor.
    win::SetCursorPos(rect.left + x, rect.top + y);
}

void SkinTest::SendMouse(win::UINT message, int x, int y, win::WPARAM keys) {
    MoveCursorTo(x, y);
    // The real cursor is put at the same place, and the message carries the window-relative point
    // packed into lParam.
    win::SendMessage(hwnd, message, keys, win::MAKELPARAM(x, y));
}
