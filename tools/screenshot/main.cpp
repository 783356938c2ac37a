// Writes a PNG of the whole screen: screenshot <file.png>. Used by scripts/run on
// machines without a display, where the program runs under Xvfb.
//
// screenshot --menu <file.png> runs the player itself, opens its right-click menu and
// writes the player window with the menu over it (docs/player-menu.png). Any display
// serves, a virtual one or QT_QPA_PLATFORM=offscreen included.
//
// screenshot --player book-end|sleep-timer <file.png> runs the player against the demo
// catalogue (in-process, in a fresh run directory) and writes the player window at the
// end of a finished book (docs/player-book-end.png) or playing with the sleep timer set
// (docs/player-sleep-timer.png).

#include <QGuiApplication>
#include <QPixmap>
#include <QScreen>
#include <cstdio>
#include <cstring>

#ifdef SCREENSHOT_MENU
#include "menu_picture.h"
#include "player_picture.h"
#include "shelf_picture.h"
#endif

int main(int argc, char** argv) {
    if (argc == 3 && std::strcmp(argv[1], "--menu") == 0) {
#ifdef SCREENSHOT_MENU
        const QString file = QString::fromLocal8Bit(argv[2]);
        int qtArgc = 1;
        return WriteMenuPicture(qtArgc, argv, file);
#else
        std::fprintf(stderr, "screenshot: built without the player\n");
        return 2;
#endif
    }
    if (argc == 3 && std::strcmp(argv[1], "--shelf") == 0) {
#ifdef SCREENSHOT_MENU
        const QString file = QString::fromLocal8Bit(argv[2]);
        int qtArgc = 1;
        return WriteShelfPicture(qtArgc, argv, file);
#else
        std::fprintf(stderr, "screenshot: built without the player\n");
        return 2;
#endif
    }
    if (argc == 4 && std::strcmp(argv[1], "--player") == 0) {
#ifdef SCREENSHOT_MENU
        const QString state = QString::fromLocal8Bit(argv[2]);
        const QString file = QString::fromLocal8Bit(argv[3]);
        int qtArgc = 1;
        return WritePlayerPicture(qtArgc, argv, state, file);
#else
        std::fprintf(stderr, "screenshot: built without the player\n");
        return 2;
#endif
    }
    QGuiApplication application(argc, argv);
    if (argc != 2) {
        std::fprintf(stderr,
                     "usage: screenshot <file.png> | screenshot --menu <file.png> | "
                     "screenshot --player book-end|sleep-timer <file.png> | "
                     "screenshot --shelf <file.png>\n");
        return 2;
    }
    QScreen* screen = QGuiApplication::primaryScreen();
    if (!screen || !screen->grabWindow(0).save(QString::fromLocal8Bit(argv[1]), "PNG")) {
        std::fprintf(stderr, "screenshot: could not grab the screen\n");
        return 1;
    }
    return 0;
}
