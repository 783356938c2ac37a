#include "menu_picture.h"

#include <QColor>
#include <QImage>
#include <QPainter>
#include <QTimer>
#include <chrono>
#include <cstdio>
#include <optional>

#include "app/program.h"
#include "platform/win/menus.h"
#include "platform/win/message_loop.h"
#include "platform/win/window_widget.h"
#include "player/player_menu.h"
#include "player/player_window.h"
#include "skin/skin_engine.h"
#include "state/program_exit.h"

namespace {

// Where the right-click lands, in the player window: beside the time read-out, so that
// the menu covers the buttons and leaves the cover and the titles in view.
constexpr QPoint kClickAt(300, 100);
// Plain space around the two, in the colour of an empty desktop.
constexpr int kMargin = 16;
const QColor kBackground(0xf4, 0xf4, 0xf4);
// Long enough for a slow start under a virtual display, short enough to fail plainly.
constexpr std::chrono::seconds kDeadline(30);
// How long the window stands still after its opening fade before it is drawn.
constexpr std::chrono::milliseconds kSettle(500);

// The two windows where they stand on the screen, each from its own pixels: the
// player's rounded corners keep their alpha and the menu is the toolkit's own.
QImage Compose(QWidget& playerWindow, QWidget& menu) {
    const QRect playerRect(playerWindow.mapToGlobal(QPoint(0, 0)), playerWindow.size());
    const QRect menuRect(menu.mapToGlobal(QPoint(0, 0)), menu.size());
    const QRect all = playerRect.united(menuRect).adjusted(-kMargin, -kMargin, kMargin, kMargin);
    QImage picture(all.size(), QImage::Format_RGB32);
    picture.fill(kBackground);
    QPainter painter(&picture);
    painter.drawPixmap(playerRect.topLeft() - all.topLeft(), playerWindow.grab());
    painter.drawPixmap(menuRect.topLeft() - all.topLeft(), menu.grab());
    return picture;
}

}  // namespace

int WriteMenuPicture(int& argc, char** argv, const QString& file) {
    win::UserInterface userInterface(argc, argv, {.desktopName = "velmorandis"});
    PlayerSession session;
    using Clock = std::chrono::steady_clock;
    const Clock::time_point deadline = Clock::now() + kDeadline;
    std::optional<Clock::time_point> shownSince;
    int result = 1;
    bool menuAsked = false;
    QTimer driver;
    QObject::connect(&driver, &QTimer::timeout, [&] {
        if (Clock::now() > deadline) {
            std::fprintf(stderr, "screenshot: the player's menu did not open in time\n");
            driver.stop();
            EndProgram();
            return;
        }
        // The opening fade first, then a moment for the first frames after it.
        if (!PlayerWindowExists() || session.skin.transitionTimerId != 0) return;
        if (!shownSince) shownSince = Clock::now();
        if (Clock::now() - *shownSince < kSettle) return;
        QWidget* menu = win::TrackedMenuWidget();
        if (!menu) {
            // The menu runs its own loop until closed, where this driver goes on ticking:
            // it is opened from a call of its own.
            if (!menuAsked) {
                menuAsked = true;
                QTimer::singleShot(0, [&] {
                    ShowPlayerMenu(session, session.skin.GetWindowLeft() + kClickAt.x(),
                                   session.skin.GetWindowTop() + kClickAt.y());
                });
            }
            return;
        }
        QWidget* playerWindow = win::WidgetFromHandle(session.skin.GetWindowHandle());
        if (playerWindow && Compose(*playerWindow, *menu).save(file, "PNG")) {
            result = 0;
        } else {
            std::fprintf(stderr, "screenshot: could not write %s\n", file.toLocal8Bit().data());
        }
        driver.stop();
        win::EndMenu();
        EndProgram();
    });
    driver.start(50);
    RunProgram(session);
    return result;
}
