// Writes a PNG of the whole screen: screenshot <file.png>. Used by scripts/run on
// machines without a display, where the program runs under Xvfb.
//
// screenshot --menu <file.png> runs the player itself, opens its right-click menu and
// writes the player window with the menu over it (docs/player-menu.png). Any display
// serves, a virtual one or QT_QPA_PLATFORM=offscreen included.

#include <QGuiApplication>
#include <QPixmap>
#include <QScreen>
#include <cstdio>
#include <cstring>

#ifdef SCREENSHOT_MENU
#include "menu_picture.h"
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
    QGuiApplication application(argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "usage: screenshot <file.png> | screenshot --menu <file.png>\n");
        return 2;
    }
    QScreen* screen = QGuiApplication::primaryScreen();
    if (!screen || !screen->grabWindow(0).save(QString::fromLocal8Bit(argv[1]), "PNG")) {
        std::fprintf(stderr, "screenshot: could not grab the screen\n");
        return 1;
    }
    return 0;
}
