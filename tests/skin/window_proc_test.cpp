#include <QCoreApplication>
#include <QThread>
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
        std::lock_guard guard(engine->elementsLock);
        engine->ElementAt(engine->IndexOfElement(b))->clip = {20, 0, 10, 0};
    }
    engine->needsRedraw = 1;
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
    const QThread* uiThread = QCoreApplication::instance()->thread();
    bool onUiThread = true;
    std::vector<std::string> received;
    auto handler = [&](const char* name) {
        return [&, name](std::int32_t id) {
            onUiThread = onUiThread && QThread::currentThread() == uiThread;
            received.push_back(std::string(name) + std::to_string(id));
        };
    };
    engine->SetOnGifEnded(handler("gifEnded"));
    engine->SetOnGifFrame(handler("gifFrame"));
    engine->SetOnFadeEnded(handler("fadeEnded"));
    engine->SetOnSpinEnded(handler("spinEnded"));
    engine->SetOnMoveEnded(handler("moveEnded"));
    engine->onTransitionDone = [&](std::int32_t id) { received.push_back("done" + std::to_string(id)); };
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
    EXPECT_EQ(received, (std::vector<std::string>{"gifEnded11", "gifFrame12", "fadeEnded13", "spinEnded14",
                                                  "moveEnded15", "done0", "deleted17"}));
}

// The sizing codes become a move of the window, never the system's sizing loop.
TEST_F(EventTest, PressOnASizingBorderNeverSizesTheWindow) {
    win::RECT before, after;
    win::GetWindowRect(hwnd, &before);
    for (win::WPARAM code = win::HTLEFT; code <= win::HTBOTTOMRIGHT; ++code) {
        EXPECT_EQ(win::SendMessage(hwnd, win::WM_SYSCOMMAND, win::SC_SIZE + (code - win::HTLEFT + 1), 0), 1);
    }
    win::SendMessage(hwnd, win::WM_NCLBUTTONDOWN, win::HTLEFT, win::MAKELPARAM(100, 110));
    win::ReleaseCapture();
    win::GetWindowRect(hwnd, &after);
    EXPECT_EQ(after.right - after.left, before.right - before.left);
    EXPECT_EQ(after.bottom - after.top, before.bottom - before.top);
    EXPECT_EQ(win::SendMessage(hwnd, win::WM_NCPAINT, 1, 0), 1);
}

}  // namespace
