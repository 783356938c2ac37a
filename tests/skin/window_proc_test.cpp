#include <thread>
#include <string>
#include <thread>

#include "skin_fixture.h"

namespace {

// Records events as "name(a,b)" texts.
struct EventLog {
    std::vector<std::string> entries;
    EventHandler Recorder(const std::string& name, int count) {
        return [this, name, count](std::int32_t a, std::int32_t b, std::int32_t c) {
            std::string entry = name + "(";
            const std::int32_t values[] = {a, b, c};
            for (int i = 0; i < count; ++i) entry += (i ? "," : "") + std::to_string(values[i]);
            entries.push_back(entry + ")");
        };
    }
};

class EventTest : public SkinTest {
  protected:
    void SetUp() override {
        SkinTest::SetUp();
        Attach();
        a = engine->CreateElement(0, 0, 1, "A");
        b = engine->CreateElement(20, 0, 1, "B");
        GiveSolidPicture(a, 10, 10, 0xFFFF0000);
        GiveSolidPicture(b, 10, 10, 0xFF00FF00);
        Present();
        engine->SetOnElementEnter(log.Recorder("enter", 2));
        engine->SetOnElementLeave(log.Recorder("leave", 2));
        engine->SetOnElementLeftUp(log.Recorder("up", 2));
        engine->SetOnElementLeftDown(log.Recorder("down", 1));
    }
    EventLog log;
    ElementId a = 0, b = 0;
};

TEST_F(EventTest, MovingBetweenElementsLeavesThenEntersWithinOneMessage) {
    SendMouse(win::WM_MOUSEMOVE, 5, 5);
    log.entries.clear();
    SendMouse(win::WM_MOUSEMOVE, 25, 5);
    EXPECT_EQ(log.entries, (std::vector<std::string>{"leave(1,0)", "enter(2,0)"}));
    log.entries.clear();
    SendMouse(win::WM_MOUSEMOVE, 15, 25);
    EXPECT_EQ(log.entries, (std::vector<std::string>{"leave(2,0)", "enter(0,0)"}));
}

TEST_F(EventTest, ReleaseOverAnotherElementReportsWhereItEndedAndWhereItBegan) {
    SendMouse(win::WM_MOUSEMOVE, 5, 5);
    SendMouse(win::WM_LBUTTONDOWN, 5, 5, win::MK_LBUTTON);
    SendMouse(win::WM_MOUSEMOVE, 25, 5, win::MK_LBUTTON);
    log.entries.clear();
    SendMouse(win::WM_LBUTTONUP, 25, 5);
    EXPECT_EQ(log.entries, (std::vector<std::string>{"up(2,1)"}));
    EXPECT_EQ(engine->pressedId, 0);
    // From empty space onto A.
    SendMouse(win::WM_MOUSEMOVE, 15, 25);
    SendMouse(win::WM_LBUTTONDOWN, 15, 25, win::MK_LBUTTON);
    SendMouse(win::WM_MOUSEMOVE, 5, 5, win::MK_LBUTTON);
    log.entries.clear();
    SendMouse(win::WM_LBUTTONUP, 5, 5);
    EXPECT_EQ(log.entries, (std::vector<std::string>{"up(1,0)"}));
}

TEST_F(EventTest, HitTestRules) {
    // Equal z-order: the later element wins where they overlap.
    engine->SetElementPosition(b, 5, 0);
    engine->SetElementZOrder(b, 1);
    Present();
    MoveCursorTo(7, 5);
    EXPECT_EQ(engine->HitTest(), b);
    // Below zero: never hit, even alone.
    engine->SetElementZOrder(b, -1);
    MoveCursorTo(12, 5);
    EXPECT_EQ(engine->HitTest(), 0);
    engine->SetElementZOrder(b, 5);
    // A clip with a width but no height: not hit, though composition draws it whole.
    engine->SetElementPosition(b, 20, 0);
    {
        const auto lock = Probe().Lock();
        Probe().Element(b)->clip = {20, 0, 10, 0};
    }
    Probe().SetNeedsRedraw(1);
    EXPECT_EQ(Present().Pixel(25, 5), 0xFF00FF00u);
    MoveCursorTo(25, 5);
    EXPECT_EQ(engine->HitTest(), 0);
    // Without the focus only elements hit when unfocused are hit.
    MoveCursorTo(5, 5);
    EXPECT_EQ(engine->HitTest(), a);
    win::SetFocus(nullptr);
    EXPECT_EQ(engine->HitTest(), 0);
    win::SetFocus(hwnd);
    // No element is hit while a transition runs.
    engine->transitionTimerId = 99;
    EXPECT_EQ(engine->HitTest(), 0);
    engine->transitionTimerId = 0;
}

TEST_F(EventTest, PixelHitTestSkipsTransparentPixels) {
    const ElementId c = engine->CreateElement(0, 15, 1, "C");
    GivePicture(c, 2, 1, {0xFFFFFFFF, 0x00000000});
    engine->SetElementPixelHitTest(c, 1);
    Present();
    MoveCursorTo(0, 15);
    EXPECT_EQ(engine->HitTest(), c);
    MoveCursorTo(1, 15);
    EXPECT_EQ(engine->HitTest(), 0);
}

TEST_F(EventTest, WheelTowardsTheUserIsNegative) {
    std::vector<std::int32_t> wheel;
    engine->SetOnWheel([&](std::int32_t delta, std::int32_t keys) {
        wheel.push_back(delta);
        wheel.push_back(keys);
    });
    win::SendMessage(hwnd, win::WM_MOUSEWHEEL, win::MAKEWPARAM(win::MK_CONTROL, -120), 0);
    EXPECT_EQ(wheel, (std::vector<std::int32_t>{-120, static_cast<std::int32_t>(win::MK_CONTROL)}));
}

// Posted from another thread, each code reaches its own handler on the user-interface
// thread, in posting order; other codes reach none.
TEST_F(EventTest, EngineMessagesReachTheirHandlersOnTheUserInterfaceThread) {
    const std::thread::id uiThread = std::this_thread::get_id();
    bool onUiThread = true;
    std::vector<std::string> received;
    auto handler = [&](const char* name) {
        return [&, name](std::int32_t id) {
            onUiThread = onUiThread && std::this_thread::get_id() == uiThread;
            received.push_back(std::string(name) + std::to_string(id));
        };
    };
    engine->SetOnGifEnded(handler("gifEnded"));
    engine->SetOnGifFrame(handler("gifFrame"));
    engine->SetOnFadeEnded(handler("fadeEnded"));
    engine->SetOnSpinEnded(handler("spinEnded"));
    engine->SetOnMoveEnded(handler("moveEnded"));
    Probe().SetTransitionDoneHandler([&](std::int32_t id) {
        received.push_back("done" + std::to_string(id));
    });
    engine->SetOnElementDeleted(handler("deleted"));
    std::thread poster([&] {
        for (win::WPARAM code : {0u, 1u, 2u, 3u, 4u, 5u, 6u, 7u, 8u}) {
            win::PostMessage(hwnd, skinEventMessage, code, static_cast<win::LPARAM>(10 + code));
        }
    });
    poster.join();
    ASSERT_TRUE(WaitFor([&] { return received.size() >= 7; }));
    ASSERT_TRUE(support::DispatchPostedMessages());
    EXPECT_TRUE(onUiThread);
    EXPECT_EQ(received,
              (std::vector<std::string>{"gifEnded11", "gifFrame12", "fadeEnded13", "spinEnded14",
                                        "moveEnded15", "done0", "deleted17"}));
}

// The sizing codes become a move of the window, never the system's sizing loop.
TEST_F(EventTest, PressOnASizingBorderNeverSizesTheWindow) {
    win::RECT before, after;
    win::GetWindowRect(hwnd, &before);
    for (win::WPARAM code = win::HTLEFT; code <= win::HTBOTTOMRIGHT; ++code) {
        EXPECT_EQ(
            win::SendMessage(hwnd, win::WM_SYSCOMMAND, win::SC_SIZE + (code - win::HTLEFT + 1), 0),
            1);
    }
    win::SendMessage(hwnd, win::WM_NCLBUTTONDOWN, win::HTLEFT, win::MAKELPARAM(100, 110));
    win::ReleaseCapture();
    win::GetWindowRect(hwnd, &after);
    EXPECT_EQ(after.right - after.left, before.right - before.left);
    EXPECT_EQ(after.bottom - after.top, before.bottom - before.top);
    EXPECT_EQ(win::SendMessage(hwnd, win::WM_NCPAINT, 1, 0), 1);
}

// Right button, double-click, in the client area and outside it: position and keys to
// the plain handlers, the element pressed on and the one under the cursor to the
// element handlers.
TEST_F(EventTest, RightButtonAndDoubleClickReportPositionKeysAndElements) {
    engine->SetOnRightDown(log.Recorder("rdown", 3));
    engine->SetOnElementRightDown(log.Recorder("erdown", 1));
    engine->SetOnRightUp(log.Recorder("rup", 3));
    engine->SetOnElementRightUp(log.Recorder("erup", 2));
    engine->SetOnLeftDoubleClick(log.Recorder("dbl", 3));
    engine->SetOnElementDoubleClick(log.Recorder("edbl", 1));
    const struct {
        win::UINT down, up, doubleClick;
    } kinds[] = {{win::WM_RBUTTONDOWN, win::WM_RBUTTONUP, win::WM_LBUTTONDBLCLK},
                 {win::WM_NCRBUTTONDOWN, win::WM_NCRBUTTONUP, win::WM_NCLBUTTONDBLCLK}};
    for (const auto& kind : kinds) {
        SendMouse(win::WM_MOUSEMOVE, 5, 5);
        log.entries.clear();
        SendMouse(kind.down, 5, 5, win::MK_RBUTTON);
        EXPECT_EQ(engine->pressedId, a);
        SendMouse(kind.up, 25, 5);
        EXPECT_EQ(engine->pressedId, 0);
        SendMouse(kind.doubleClick, 26, 6, win::MK_LBUTTON);
        EXPECT_EQ(log.entries,
                  (std::vector<std::string>{"rdown(5,5,2)", "erdown(1)", "leave(1,1)", "enter(2,1)",
                                            "rup(25,5,0)", "erup(2,1)", "dbl(26,6,1)", "edbl(2)"}))
            << kind.down;
    }
}

// A leave message counts only when the cursor is outside the window rectangle or the
// focus is elsewhere; hit testing takes the right edge as inside, the leave test not.
TEST_F(EventTest, MouseLeaveCountsOnlyARealLeave) {
    const ElementId edge = engine->CreateElement(30, 20, 1, "edge");
    GiveSolidPicture(edge, 20, 5, 0xFF0000FF);
    Present();
    SendMouse(win::WM_MOUSEMOVE, 35, 22);
    ASSERT_EQ(engine->hoverId, edge);
    log.entries.clear();
    win::SendMessage(hwnd, win::WM_MOUSELEAVE, 0, 0);
    EXPECT_TRUE(log.entries.empty());
    EXPECT_EQ(engine->hoverId, edge);
    SendMouse(win::WM_MOUSEMOVE, 40, 22);
    ASSERT_EQ(engine->hoverId, edge);
    win::SendMessage(hwnd, win::WM_MOUSELEAVE, 0, 0);
    EXPECT_EQ(log.entries, (std::vector<std::string>{"leave(3,0)"}));
    EXPECT_EQ(engine->hoverId, 0);
}

TEST_F(EventTest, KeysCharactersAndFocusReachTheirHandlers) {
    engine->SetOnKeyDown(log.Recorder("keydown", 2));
    engine->SetOnKeyUp(log.Recorder("keyup", 2));
    engine->SetOnChar(log.Recorder("char", 1));
    engine->SetOnFocus(log.Recorder("focus", 0));
    engine->SetOnBlur(log.Recorder("blur", 0));
    engine->SetOnElementEnter({});
    engine->SetOnElementLeave({});
    // The repeat count and scan code sit in lParam; the handlers get its high half.
    win::SendMessage(hwnd, win::WM_KEYDOWN, 0x41, 0x001E0001);
    win::SendMessage(hwnd, win::WM_CHAR, 0xB0, 0x001E0001);
    win::SendMessage(hwnd, win::WM_KEYUP, 0x41, static_cast<win::LPARAM>(0xC01E0001u));
    // Focus comes as the messages themselves: the real keyboard focus belongs to the
    // desktop, which other test programs running beside this one (under Wine) share.
    win::SendMessage(hwnd, win::WM_KILLFOCUS, 0, 0);
    win::SendMessage(hwnd, win::WM_SETFOCUS, 0, 0);
    EXPECT_EQ(log.entries, (std::vector<std::string>{"keydown(65,30)", "char(176)",
                                                     "keyup(65,-16354)", "blur()", "focus()"}));
}

// Minimising leaves the hovered element and reports what is under the cursor with no
// element hovered afterwards.
TEST_F(EventTest, MinimisingLeavesTheHoveredElement) {
    SendMouse(win::WM_MOUSEMOVE, 5, 5);
    log.entries.clear();
    win::SendMessage(hwnd, win::WM_SIZE, win::SIZE_MINIMIZED, 0);
    EXPECT_EQ(log.entries, (std::vector<std::string>{"leave(1,0)", "enter(1,0)"}));
    EXPECT_EQ(engine->hoverId, 0);
}

TEST_F(EventTest, WorkAreaMessageRecomputesTheWorkArea) {
    SkinEngineProbe::ComputeWorkArea();
    const WorkAreaRecord computed = workArea;
    workArea = {1, 2, 3, 4};
    win::SendMessage(hwnd, workAreaChangedMessage, 0, 0);
    EXPECT_EQ(workArea.x, computed.x);
    EXPECT_EQ(workArea.width, computed.width);
    EXPECT_EQ(workArea.height, computed.height);
}

// The maximised size and place: the work area or the screen, widened by the margins;
// a size below one pixel leaves the system's answer alone.
TEST_F(EventTest, MaximisedSizeFollowsTheWorkAreaOrScreenAndTheMargins) {
    SkinEngineProbe::ComputeWorkArea();
    const int screenWidth = win::GetSystemMetrics(win::SM_CXSCREEN);
    const int screenHeight = win::GetSystemMetrics(win::SM_CYSCREEN);
    auto ask = [&] {
        win::MINMAXINFO info{};
        info.ptMaxSize = {7, 7};
        info.ptMaxPosition = {7, 7};
        win::SendMessage(hwnd, win::WM_GETMINMAXINFO, 0, reinterpret_cast<win::LPARAM>(&info));
        return std::vector<int>{info.ptMaxSize.x, info.ptMaxSize.y, info.ptMaxPosition.x,
                                info.ptMaxPosition.y};
    };
    engine->SetMaximizeMargins(-3.5f, -2, 4, 6.9f);
    EXPECT_EQ(ask(),
              (std::vector<int>{
                  static_cast<int>(workArea.width + 7.5f), static_cast<int>(workArea.height + 8.9f),
                  static_cast<int>(workArea.x - 3.5f), static_cast<int>(workArea.y - 2)}));
    engine->SetMaximizeFullScreen(1);
    EXPECT_EQ(ask(), (std::vector<int>{screenWidth + 7, screenHeight + 8, -3, -2}));
    engine->SetMaximizeMargins(0, 0, -static_cast<float>(screenWidth), 0);
    EXPECT_EQ(ask(), (std::vector<int>{7, 7, 7, 7}));
}

// The window's own procedure, recording what reaches it after the engine's.
struct MessageRecord {
    std::vector<std::pair<win::UINT, win::LPARAM>> received;
};

class OwnProcedureTest : public ::testing::Test,
                         protected MessageRecord,
                         public support::EngineWindow {
  protected:
    OwnProcedureTest()
        : EngineWindow({.caption = "own",
                        .width = 40,
                        .height = 30,
                        .focused = true,
                        .procedure = [this](win::HWND window, win::UINT message, win::WPARAM wParam,
                                            win::LPARAM lParam) {
                            received.emplace_back(message, lParam);
                            return win::DefWindowProc(window, message, wParam, lParam);
                        }}) {}
    void TearDown() override { Close(); }
    std::vector<win::LPARAM> Received(win::UINT message) const {
        std::vector<win::LPARAM> found;
        for (const auto& [m, lParam] : received) {
            if (m == message) found.push_back(lParam);
        }
        return found;
    }
};

// Destroying the window detaches the engine, and the window's own procedure still
// hears of it.
TEST_F(OwnProcedureTest, DestroyReachesTheWindowsOwnProcedure) {
    engine->CreateElement(0, 0, 1, "e");
    received.clear();
    win::DestroyWindow(hwnd);
    EXPECT_EQ(Received(win::WM_DESTROY).size(), 1u);
    EXPECT_EQ(Received(win::WM_NCDESTROY).size(), 1u);
    EXPECT_EQ(engine->GetWindowHandle(), nullptr);
    EXPECT_EQ(engine->GetElementCount(), 0);
}

// Over a sizing border the default handling gets the client code, so it shows the
// normal cursor; other codes pass unchanged.
TEST_F(OwnProcedureTest, SetCursorOverASizingBorderBecomesTheClientArea) {
    const win::WPARAM target = reinterpret_cast<win::WPARAM>(hwnd);
    for (win::LPARAM code : {win::HTLEFT, win::HTBOTTOMRIGHT, win::HTCLIENT, win::HTCAPTION,
                             win::HTLEFT - 1, win::HTBOTTOMRIGHT + 1}) {
        received.clear();
        const win::LPARAM lParam = win::MAKELPARAM(code, win::WM_MOUSEMOVE);
        win::SendMessage(hwnd, win::WM_SETCURSOR, target, lParam);
        const bool sizing = code >= win::HTLEFT && code <= win::HTBOTTOMRIGHT;
        EXPECT_EQ(Received(win::WM_SETCURSOR),
                  (std::vector<win::LPARAM>{
                      sizing ? win::MAKELPARAM(win::HTCLIENT, win::WM_MOUSEMOVE) : lParam}))
            << code;
    }
    // While the engine's own sizing has the border, its cursor stays.
    Probe().SetOverResizeBorder(1);
    received.clear();
    EXPECT_EQ(win::SendMessage(hwnd, win::WM_SETCURSOR, target, win::MAKELPARAM(win::HTLEFT, 0)),
              0);
    EXPECT_TRUE(Received(win::WM_SETCURSOR).empty());
    Probe().SetOverResizeBorder(0);
}

}  // namespace
