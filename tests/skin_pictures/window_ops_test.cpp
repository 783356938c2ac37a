// Window placement and size, resizing from the borders, blur, cursor and detaching.

#include <gtest/gtest.h>

#include "engine_fixture.h"
#include "picture_bytes.h"
#include "platform/win/cursors.h"
#include "platform/win/desktop_composition.h"
#include "platform/win/input.h"

namespace {

using namespace test_pictures;

// Fixture helpers that read the window's screen rectangle, the cursor registered with its window
// class, and a system cursor by shape id.
class WindowOpsTest : public EngineTest {
protected:
    win::RECT Rect() {
        win::RECT rect;
        win::GetWindowRect(hwnd, &rect);
        return rect;
    }

    // The class cursor is what SetWindowCursor changes in the tests below.
    win::HCURSOR ClassCursor() {
        return reinterpret_cast<win::HCURSOR>(win::GetClassLongPtr(hwnd, win::GCL_HCURSOR));
    }

    // LoadCursor with a null instance gives the shared system cursor, so equal shapes compare
    // equal by handle.
    static win::HCURSOR Standard(int shape) { return win::LoadCursor(nullptr, shape); }
};

// Moving changes only the position: there is no resize callback, and the surfaces keep their
// width. Changing the width rebuilds the frame surface and the background surface at the new size,
// and calls the resize handler once.
TEST_F(WindowOpsTest, MovingKeepsTheSurfacesAndResizingRebuildsThem) {
    int resized = 0;
    engine->SetOnWindowResized([&] { ++resized; });
    engine->SetWindowLeft(150);
    // Polled until the new left edge reads back, rather than checked straight after the call.
    EXPECT_TRUE(WaitFor([&] { return engine->GetWindowLeft() == 150; }));
    EXPECT_EQ(Rect().left, 150);
    EXPECT_EQ(resized, 0);
    // GetDibWidth reads the bitmap behind the surface's DC, which is still at the starting width
    // after the move.
    EXPECT_EQ(gfx::GetDibWidth(Probe().State().surface.dc), windowW);

    // A background image gives a background surface to measure and a pixel to find at the far
    // corner.
    engine->SetBackgroundImage(PngBytes(10, 10), {}, 0);
    // The handler must already have run when SetWindowWidth returns, since the count is checked at
    // once.
    engine->SetWindowWidth(300);
    EXPECT_EQ(resized, 1);
    EXPECT_EQ(engine->GetWindowWidth(), 300);
    EXPECT_EQ(gfx::GetDibWidth(Probe().State().surface.dc), 300);
    EXPECT_EQ(gfx::GetDibWidth(Probe().State().backgroundSurface.dc), 300);
    EXPECT_EQ(Rect().right - Rect().left, 300);
    const win::LayeredContent frame = *win::GetLayeredContent(hwnd);
    EXPECT_EQ(frame.width, 300);
    // x 299 is the last column of the new 300-pixel width.
    EXPECT_NE(frame.Pixel(299, 159), 0u);  // the background fills the new size
}

// While a fade runs, SetWindowBounds ignores sizes but still moves the window. The fade is set up
// through the engine's public fields and cleared again before the checks.
TEST_F(WindowOpsTest, NoSizeChangeDuringAFade) {
    int resized = 0;
    engine->SetOnWindowResized([&] { ++resized; });
    engine->transition.mode = 1;
    engine->transitionTimerId = 12345;  // stands for a running fade
    // The empty braces leave left and top unchanged; only width and height are given.
    engine->SetWindowBounds({}, {}, 300, 100);
    engine->SetWindowBounds(130);
    // Cleared before the checks, so the rest of the test and the teardown see no fade.
    engine->transitionTimerId = 0;
    EXPECT_EQ(resized, 0);
    EXPECT_EQ(engine->GetWindowWidth(), windowW);
    // Moving is still allowed.
    EXPECT_TRUE(WaitFor([&] { return engine->GetWindowLeft() == 130; }));
}

// With resizing on, a hit-test message to TrackResizeBorder sets the cursor and overResizeBorder
// from where the cursor lies. The cases map out the width of each zone.
TEST_F(WindowOpsTest, TheBorderZonesOfferTheirSizingCursors) {
    engine->SetResizable(1);
    const win::RECT r = Rect();
    // Screen coordinates; the cursor positions below are absolute.
    const int L = r.left, T = r.top, R = r.right, B = r.bottom;
    struct Case {
        const char* name;
        int x, y;
        int shape;  // 0: no sizing cursor
    };
    // The left, right and top edges catch up to 5 pixels inside, the bottom only up to 4. Corners
    // reach 8 along both sides and take priority over edges. So (L+2, T+7) is the top-left corner,
    // and (L+8, T+9) falls outside it.
    const Case cases[] = {
        {"5 inside the left edge", L + 5, T + 80, win::IDC_SIZEWE},
        {"6 inside the left edge", L + 6, T + 80, 0},
        {"5 inside the right edge", R - 5, T + 80, win::IDC_SIZEWE},
        {"5 inside the top edge", L + 200, T + 5, win::IDC_SIZENS},
        {"5 inside the bottom edge", L + 200, B - 5, 0},
        {"4 inside the bottom edge", L + 200, B - 4, win::IDC_SIZENS},
        {"top-left corner", L + 8, T + 8, win::IDC_SIZENWSE},
        {"top-left corner beside the left edge", L + 2, T + 7, win::IDC_SIZENWSE},
        {"bottom-left corner", L + 2, B - 8, win::IDC_SIZENESW},
        {"top-right corner", R - 8, T + 3, win::IDC_SIZENESW},
        {"bottom-right corner", R - 3, B - 3, win::IDC_SIZENWSE},
        {"just past the corner reach", L + 8, T + 9, 0},
        {"the middle", L + 200, T + 80, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The cursor is cleared first, so a null cursor after the call shows the engine set
        // nothing.
        win::SetCursor(nullptr);
        win::SetCursorPos(c.x, c.y);
        // While not maximised, the hit test returns 0 in every case and only updates the cursor
        // and the flag.
        EXPECT_EQ(engine->TrackResizeBorder(hwnd, win::WM_NCHITTEST), 0);
        EXPECT_EQ(Probe().State().overResizeBorder, c.shape ? 1 : 0);
        EXPECT_EQ(win::GetCursor(), c.shape ? Standard(c.shape) : nullptr);
    }

    // Maximised, the borders stop working: a left-edge point returns -1 and sets no cursor.
    win::ShowWindow(hwnd, win::SW_SHOWMAXIMIZED);
    ASSERT_TRUE(WaitFor([&] { return win::IsZoomed(hwnd) != 0; }));
    const win::RECT zoomed = Rect();
    win::SetCursor(nullptr);
    win::SetCursorPos(zoomed.left + 2, zoomed.top + 80);
    EXPECT_EQ(engine->TrackResizeBorder(hwnd, win::WM_NCHITTEST), -1);
    EXPECT_EQ(win::GetCursor(), nullptr);
}

// A press on the left edge captures the mouse, and the same nonzero value is returned while
// dragging. A move 30 pixels right shifts the left edge by 30 and narrows the window by 30, with
// the right edge fixed.
TEST_F(WindowOpsTest, DraggingTheLeftEdgeMovesItAndKeepsTheRightEdge) {
    engine->SetResizable(1);
    const win::RECT r = Rect();
    win::SetCursorPos(r.left + 2, r.top + 80);
    // The press lands 2 pixels inside the left edge, within the 5-pixel zone.
    EXPECT_EQ(engine->TrackResizeBorder(hwnd, win::WM_LBUTTONDOWN), 0xF001);
    EXPECT_EQ(win::GetCapture(), hwnd);

    // 30 pixels right of the press: left goes from r.left to r.left + 30, and width from windowW
    // to windowW - 30.
    win::SetCursorPos(r.left + 32, r.top + 80);
    EXPECT_EQ(engine->TrackResizeBorder(hwnd, win::WM_MOUSEMOVE), 0xF001);
    EXPECT_EQ(engine->GetWindowLeft(), r.left + 30);
    EXPECT_EQ(engine->GetWindowWidth(), windowW - 30);
    EXPECT_EQ(Rect().right, r.right);
    EXPECT_EQ(Rect().left, r.left + 30);

    // The release ends the drag and frees the capture.
    engine->TrackResizeBorder(hwnd, win::WM_LBUTTONUP);
    EXPECT_EQ(win::GetCapture(), nullptr);
    // After the release, moving no longer resizes.
    win::SetCursorPos(r.left + 100, r.top + 80);
    // A later move, 98 pixels past the original edge, leaves the width where the drag left it.
    engine->TrackResizeBorder(hwnd, win::WM_MOUSEMOVE);
    EXPECT_EQ(engine->GetWindowWidth(), windowW - 30);
}

// A press in the middle returns 0 and pauses the borders. A move onto the left edge then returns
// -1 and leaves overResizeBorder at 0. The release returns 0 and sets the flag at once, because
// the cursor already sits on the edge.
TEST_F(WindowOpsTest, APressAwayFromTheBordersPausesThemUntilTheRelease) {
    engine->SetResizable(1);
    const win::RECT r = Rect();
    win::SetCursorPos(r.left + 200, r.top + 80);
    EXPECT_EQ(engine->TrackResizeBorder(hwnd, win::WM_LBUTTONDOWN), 0);
    win::SetCursorPos(r.left + 2, r.top + 80);
    EXPECT_EQ(engine->TrackResizeBorder(hwnd, win::WM_MOUSEMOVE), -1);
    EXPECT_EQ(Probe().State().overResizeBorder, 0);
    EXPECT_EQ(engine->TrackResizeBorder(hwnd, win::WM_LBUTTONUP), 0);
    EXPECT_EQ(Probe().State().overResizeBorder, 1);
}

// SetWindowCursor sets the class cursor from a kind number, a handle or a cursor file; with no
// arguments it restores the class cursor the window started with. Kind 14 gives the hand, 2 the
// cross and 3 the I-beam, while 20 restores the class cursor.
TEST_F(WindowOpsTest, CursorKindsHandlesAndNothingGiven) {
    // Kept for comparison after each reset.
    const win::HCURSOR classCursor = ClassCursor();
    ASSERT_NE(classCursor, nullptr);
    engine->SetWindowCursor(14);
    EXPECT_EQ(ClassCursor(), Standard(win::IDC_HAND));
    engine->SetWindowCursor();
    EXPECT_EQ(ClassCursor(), classCursor);

    engine->SetWindowCursor(2);
    EXPECT_EQ(ClassCursor(), Standard(win::IDC_CROSS));
    engine->SetWindowCursor(20);  // out of range: no cursor, so the class cursor
    EXPECT_EQ(ClassCursor(), classCursor);

    // A kind wins over a handle.
    engine->SetWindowCursor(3, reinterpret_cast<std::intptr_t>(Standard(win::IDC_WAIT)));
    EXPECT_EQ(ClassCursor(), Standard(win::IDC_IBEAM));
    engine->SetWindowCursor({}, reinterpret_cast<std::intptr_t>(Standard(win::IDC_WAIT)));
    EXPECT_EQ(ClassCursor(), Standard(win::IDC_WAIT));
    // Over the client area the window shows its class cursor.
    win::SendMessage(hwnd, win::WM_SETCURSOR, reinterpret_cast<win::WPARAM>(hwnd),
                     win::MAKELPARAM(win::HTCLIENT, win::WM_MOUSEMOVE));
    EXPECT_EQ(win::GetCursor(), Standard(win::IDC_WAIT));
    // Reset, so the wait cursor does not stay on the class.
    engine->SetWindowCursor();
}

// From a cursor file holding several images, the 16-pixel one is used; failing that, the first
// listed, so 48 before 32 gives 48. The hotspot is at the image's centre: (8, 8) for 16 and (24,
// 24) for 48.
TEST_F(WindowOpsTest, CursorFilesUseTheirSixteenPixelImageOrElseTheFirst) {
    struct Case {
        const char* name;
        std::vector<std::pair<int, int>> images;
        int used;
    };
    const Case cases[] = {
        {"32 and 16", {{32, 32}, {16, 16}}, 16},
        {"32 only", {{32, 32}}, 32},
        {"48 then 32", {{48, 48}, {32, 32}}, 48},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        engine->SetWindowCursor({}, {}, IconFile(c.images));
        const win::HCURSOR cursor = ClassCursor();
        ASSERT_NE(cursor, nullptr);
        EXPECT_EQ(win::GetCursorImageSize(cursor).cx, c.used);
        win::ICONINFO info;
        win::GetIconInfo(cursor, &info);
        EXPECT_EQ(info.xHotspot, static_cast<win::DWORD>(c.used / 2));
        EXPECT_EQ(info.yHotspot, static_cast<win::DWORD>(c.used / 2));
    }
    // After a file, the no-argument reset is checked against the system arrow.
    engine->SetWindowCursor();
    EXPECT_EQ(ClassCursor(), Standard(win::IDC_ARROW));
}

// Each damaged copy of a good one-image, 16-pixel file must be refused. A refused file leaves the
// arrow as the class cursor, replacing the hand set just before.
TEST_F(WindowOpsTest, CursorFilesPointingOutsideTheirBytesAreRefused) {
    const std::string good = IconFile({{16, 16}});
    // Writes `value` little-endian over `bytes` bytes from `at`. For example, with(4, 500, 2)
    // stores 0xF4 at byte 4 and 0x01 at byte 5.
    auto with = [&](std::size_t at, std::uint32_t value, int bytes) {
        std::string file = good;
        for (int i = 0; i < bytes; ++i) file[at + i] = static_cast<char>((value >> (8 * i)) & 0xFF);
        return file;
    };
    struct Case {
        const char* name;
        std::string bytes;
    };
    // As the case names lay it out, the image count sits at 4 and the first entry starts at 6,
    // with its size at 6 + 8 and its data offset at 6 + 12.
    const Case cases[] = {
        {"shorter than its header", good.substr(0, 5)},
        {"no images", with(4, 0, 2)},
        {"more entries than bytes", with(4, 500, 2)},
        {"image offset past the end", with(6 + 12, static_cast<std::uint32_t>(good.size()), 4)},
        {"image size past the end", with(6 + 8, static_cast<std::uint32_t>(good.size()), 4)},
        {"huge offset", with(6 + 12, 0xFFFFFFF0u, 4)},
        {"image cut short", good.substr(0, good.size() - 100)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The hand is set first, so a refused file visibly turns the class cursor into the arrow.
        engine->SetWindowCursor(14);
        engine->SetWindowCursor({}, {}, c.bytes);
        EXPECT_EQ(ClassCursor(), Standard(win::IDC_ARROW));
    }
}

// Blur is applied only where desktop composition is on. On Windows the expected flag follows
// DwmIsCompositionEnabled; elsewhere it is 0.
TEST_F(WindowOpsTest, BlurStaysOffWithoutDesktopComposition) {
#ifdef _WIN32
    // Windows gives its own version: Vista 8, 7 9 (Wine's default), 8 and later 10 (a
    // program without a manifest naming them is told 8). Blur then follows desktop
    // composition, which Wine does not have and Windows 8 and later always do.
    const std::int32_t code = SkinEngineProbe::WindowsVersionCode();
    EXPECT_GE(code, 8);
    EXPECT_LE(code, 10);
    win::BOOL composition = 0;
    ASSERT_EQ(win::DwmIsCompositionEnabled(&composition), win::S_OK);
    // 1 with composition, else 0. Both the flag SetBlurBehind stores and the result of ApplyBlur
    // must equal it.
    const std::int32_t blur = composition ? 1 : 0;
#else
    // No Windows version on Linux, so never any blur.
    EXPECT_EQ(SkinEngineProbe::WindowsVersionCode(), 0);
    const std::int32_t blur = 0;
#endif
    engine->SetBlurBehind(1);
    EXPECT_EQ(Probe().State().blurBehind, blur);
    EXPECT_EQ(Probe().ApplyBlur(hwnd, 1), blur);
}

// SW_SHOWMINIMIZED is passed on to the window; the test waits until the window is iconic.
TEST_F(WindowOpsTest, ShowCommandMinimises) {
    engine->ShowWindowCommand(win::SW_SHOWMINIMIZED);
    EXPECT_TRUE(WaitFor([&] { return win::IsIconic(hwnd) != 0; }));
}

// Detaching deletes both elements and drops the background, the surfaces, the cursor and the
// layered style. Element and key handlers are cleared, while window handlers stay registered.
// Reattaching numbers elements from 1 again, and the kept handlers fire.
TEST_F(WindowOpsTest, DetachingHandsTheWindowBackAndKeepsTheWindowHandlers) {
    int moved = 0, resized = 0, deleted = 0;
    engine->SetOnWindowMoved([&] { ++moved; });
    engine->SetOnWindowResized([&] { ++resized; });
    engine->SetOnElementDeleted([&](int) { ++deleted; });
    engine->SetOnKeyDown([&] {});
    NewElement();
    NewElement();
    engine->SetBackgroundImage(PngBytes(10, 10), {}, 1);
    engine->SetWindowCursor(14);

    engine->DetachWindow();
    // Both deletions reach the delete handler before it is cleared.
    EXPECT_EQ(deleted, 2);
    EXPECT_EQ(engine->GetWindowHandle(), nullptr);
    const SkinEngineProbe::WindowState state = Probe().State();
    EXPECT_EQ(state.elementCount, 0u);
    // lastElementId is back at 0, so the first element after reattaching gets id 1.
    EXPECT_EQ(state.lastElementId, 0);
    EXPECT_EQ(state.backgroundImage, nullptr);
    EXPECT_EQ(state.surface.dc, nullptr);
    EXPECT_EQ(state.backgroundSliced, 0);
    EXPECT_FALSE(Probe().HasHandler(SkinEngineProbe::onKeyDown));
    EXPECT_FALSE(Probe().HasHandler(SkinEngineProbe::onElementDeleted));
    EXPECT_TRUE(Probe().HasHandler(SkinEngineProbe::onWindowMoved));
    // Alpha and the resize border are back at 255 and 5.
    EXPECT_EQ(state.windowAlpha, 255);
    EXPECT_EQ(state.resizeBorder, 5);
    // The layered extended style is removed.
    EXPECT_EQ(win::GetWindowLong(hwnd, win::GWL_EXSTYLE) & win::WS_EX_LAYERED, 0);
    EXPECT_EQ(ClassCursor(), Standard(win::IDC_ARROW));
    // The window's own procedure gets its messages directly again.
    const int before = ownMessages;
    win::SendMessage(hwnd, ownMessage, 0, 0);
    EXPECT_EQ(ownMessages, before + 1);
    // The move reaches only the window's own procedure, so the moved handler does not run, though
    // it is still registered.
    win::SendMessage(hwnd, win::WM_MOVE, 0, 0);
    EXPECT_EQ(moved, 0);

    // Reattached with the fixture's geometry.
    engine->AttachWindow(hwnd, windowX, windowY, windowW, windowH);
    EXPECT_EQ(NewElement(), 1);
    // The resize handler registered before detaching fires once.
    engine->SetWindowHeight(100);
    EXPECT_EQ(resized, 1);
    win::SendMessage(hwnd, win::WM_MOVE, 0, 0);
    EXPECT_EQ(moved, 1);
}

}  // namespace
