#include "platform/win/message_loop.h"

#include <QApplication>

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

}  // namespace

struct UserInterface::State {
    State(int& argc, char** argv) : application(argc, argv) {}
    QApplication application;
};

UserInterface::UserInterface(int& argc, char** argv) : state(std::make_unique<State>(argc, argv)) {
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
