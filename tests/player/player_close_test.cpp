// The close button: the window flips away and the program ends once the flip is over,
// running the exit routine exactly once.

#include <QCoreApplication>
#include <QKeyEvent>
#include <QTimer>

#include "app/program.h"
#include "platform/win/window_widget.h"
#include "player/player_window.h"
#include "player_fixture.h"
#include "state/program_exit.h"

namespace {

// Mouse messages at window coordinates, the cursor moved there first.
void Send(PlayerSession& session, win::HWND window, win::UINT message, int x, int y,
          win::WPARAM keys) {
    win::SetCursorPos(session.skin.GetWindowLeft() + x, session.skin.GetWindowTop() + y);
    win::SendMessage(window, message, keys, win::MAKELPARAM(x, y));
}

TEST(PlayerClose, CloseFlipsAwayAndEndsTheProgramOnce) {
    support::EnsureUserInterface();
    TempDir dir;
    fs::OverrideRunDirectory(dir.path);
    PlayerSession session;

    bool flipping = false;
    bool pressed = false;
    QTimer driver;
    QObject::connect(&driver, &QTimer::timeout, [&] {
        const win::HWND window = session.skin.GetWindowHandle();
        // The fade-in is followed by a flip; elements take the mouse only after both.
        if (pressed || !window || session.skin.transition.mode != 3 ||
            session.skin.transitionTimerId != 0)
            return;
        pressed = true;
        win::SetFocus(window);
        // A moment for the last changes to be drawn: the mouse finds elements where
        // they were last drawn.
        win::DispatchMessagesFor(50);
        const int x = session.skin.GetElementX(session.closeButton) + 9,
                  y = session.skin.GetElementY(session.closeButton) + 9;
        Send(session, window, win::WM_MOUSEMOVE, x, y, 0);
        Send(session, window, win::WM_LBUTTONDOWN, x, y, win::MK_LBUTTON);
        Send(session, window, win::WM_MOUSEMOVE, 20, 140, win::MK_LBUTTON);
        Send(session, window, win::WM_LBUTTONUP, 20, 140, 0);  // let go away from the button
        flipping = session.skin.transition.mode == 4 && session.skin.transitionTimerId != 0;
        // The program is still there while the flip runs.
        flipping = flipping && ExitRoutineRunCount() == 0 && PlayerWindowExists();
    });
    driver.start(10);
    EXPECT_EQ(RunProgram(session), 0);
    EXPECT_TRUE(pressed);
    EXPECT_TRUE(flipping);
    EXPECT_EQ(ExitRoutineRunCount(), 1);
    EXPECT_FALSE(PlayerWindowExists());
    // The exit routine freed the player window's texts.
    EXPECT_TRUE(session.albumTitle.empty() &&
                session.albumTitle.capacity() <= std::string().capacity());
}

// Ctrl+Q is the close button's: the same flip, then the end. (ctest runs each test in a
// process of its own, so the program can end once per test.)
TEST(PlayerClose, ControlQFlipsAwayAndEndsTheProgram) {
    support::EnsureUserInterface();
    TempDir dir;
    fs::OverrideRunDirectory(dir.path);
    PlayerSession session;

    bool flipping = false;
    bool pressed = false;
    QTimer driver;
    QObject::connect(&driver, &QTimer::timeout, [&] {
        const win::HWND window = session.skin.GetWindowHandle();
        if (pressed || !window || session.skin.transition.mode != 3 ||
            session.skin.transitionTimerId != 0)
            return;
        pressed = true;
        win::SetFocus(window);
        QKeyEvent key(QEvent::KeyPress, Qt::Key_Q, Qt::ControlModifier);
        QCoreApplication::sendEvent(win::WidgetFromHandle(window), &key);
        flipping = session.skin.transition.mode == 4 && session.skin.transitionTimerId != 0 &&
                   ExitRoutineRunCount() == 0;
    });
    driver.start(10);
    EXPECT_EQ(RunProgram(session), 0);
    EXPECT_TRUE(pressed);
    EXPECT_TRUE(flipping);
    EXPECT_EQ(ExitRoutineRunCount(), 1);
    EXPECT_FALSE(PlayerWindowExists());
}

}  // namespace
