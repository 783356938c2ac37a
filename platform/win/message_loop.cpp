#include "platform/win/message_loop.h"

#include <QApplication>
#include <QDir>
#include <QIcon>

namespace win {
namespace {

// Owned by the user-interface thread.
struct QuitState {
    bool posted = false;
    int exitCode = 0;
};

QuitState& Quit() {
    static QuitState state;
    return state;
}

void ApplyIdentity(const ApplicationIdentity& identity) {
    if (identity.desktopName.empty()) return;
    const QString name = QString::fromStdString(identity.desktopName);
    // Qt names the window class after the application and the program file.
    QCoreApplication::setApplicationName(name);
    QGuiApplication::setDesktopFileName(name);
    QIcon pictures;
    const QDir theme(QStringLiteral(":/icons/hicolor"));
    for (const QString& size : theme.entryList(QDir::Dirs)) {
        const QString file = theme.filePath(size + "/apps/" + name + ".png");
        if (QFile::exists(file)) pictures.addFile(file);
    }
    QApplication::setWindowIcon(QIcon::fromTheme(name, pictures));
}

}  // namespace

// Qt presents a window through X shared memory by default, and before each paint waits
// for the server to finish reading the last one: a round trip, and a wake-up of the
// user-interface thread and of Qt's X event thread, for every frame. A 420 x 160 window
// is cheaper sent in the request itself, which waits for nothing. Chosen only while the
// connection is made (the variable is read then) and not handed on to programs started
// later; a listener's own setting is left as it is.
static bool ChooseSocketPresentation() {
    if (qEnvironmentVariableIsSet("QT_XCB_NO_MITSHM")) return false;
    qputenv("QT_XCB_NO_MITSHM", "1");
    return true;
}

struct UserInterface::State {
    State(int& argc, char** argv)
        : chosen(ChooseSocketPresentation()), application(argc, argv) {
        if (chosen) qunsetenv("QT_XCB_NO_MITSHM");
    }
    bool chosen;
    QApplication application;
};

UserInterface::UserInterface(int& argc, char** argv, const ApplicationIdentity& identity)
    : state(std::make_unique<State>(argc, argv)) {
    ApplyIdentity(identity);
    // Windows end the program through their own handlers, never by the last one closing.
    QApplication::setQuitOnLastWindowClosed(false);
    Quit() = QuitState{};
}

UserInterface::~UserInterface() = default;

int RunMessageLoop() {
    QuitState& quit = Quit();
    if (!quit.posted) quit.exitCode = QApplication::exec();
    const int exitCode = quit.exitCode;
    quit = QuitState{};
    return exitCode;
}

void PostQuitMessage(int exitCode) {
    QuitState& quit = Quit();
    quit.posted = true;
    quit.exitCode = exitCode;
    QCoreApplication::exit(exitCode);
}

}  // namespace win
