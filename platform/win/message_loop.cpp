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

struct UserInterface::State {
    State(int& argc, char** argv) : application(argc, argv) {}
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
