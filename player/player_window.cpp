#include "player/player_window.h"

#include <QPointer>
#include <QWidget>

#include "platform/win/window_widget.h"
#include "player/player_layout.h"
#include "state/program_exit.h"
#include "ui_player_window.h"

namespace {

// Owned by the user-interface thread.
QPointer<QWidget> playerWindow;

}  // namespace

void LoadPlayerWindow(PlayerSession& session) {
    auto* window = new win::WindowWidget;
    Ui::PlayerWindow record;
    record.setupUi(window);
    window->setAttribute(Qt::WA_DeleteOnClose);
    // The start-up window going away ends the program.
    QObject::connect(window, &QObject::destroyed, [] { EndProgram(); });
    playerWindow = window;
    OnPlayerWindowCreated(session, window->Handle());
    window->show();
}

void DestroyPlayerWindow() { delete playerWindow.data(); }

bool PlayerWindowExists() { return !playerWindow.isNull(); }

void RaisePlayerWindow() {
    QWidget* window = playerWindow.data();
    if (!window) return;
    if (window->isMinimized()) window->showNormal();
    window->raise();
    window->activateWindow();
}
