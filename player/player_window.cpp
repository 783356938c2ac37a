#include "player/player_window.h"

#include <QPointer>
#include <QTimer>
#include <QWidget>

#include "app/program_exit.h"
#include "app/settings.h"
#include "ui_player_window.h"

namespace {

// Owned by the user-interface thread.
QPointer<QWidget> playerWindow;

void OnPlayerWindowCreated() { ReadChapterListCache(); }

}  // namespace

void LoadPlayerWindow() {
    auto* window = new QWidget;
    Ui::PlayerWindow record;
    record.setupUi(window);
    window->setAttribute(Qt::WA_DeleteOnClose);
    auto* statusTimer = new QTimer(window);
    statusTimer->setObjectName("statusTimer");
    // The start-up window going away ends the program.
    QObject::connect(window, &QObject::destroyed, [] { EndProgram(); });
    playerWindow = window;
    OnPlayerWindowCreated();
    window->show();
}

void DestroyPlayerWindow() { delete playerWindow.data(); }

bool PlayerWindowExists() { return !playerWindow.isNull(); }
