#include "app/program.h"
#include "platform/win/message_loop.h"
#include "platform/win/single_instance.h"
#include "player/player_window.h"

int main(int argc, char** argv) {
    // The name of the desktop entry, velmorandis.desktop, and of the icon.
    win::UserInterface userInterface(argc, argv, {.desktopName = "velmorandis"});
    // One player per user: a second start brings the running one forward and ends.
    if (!win::ClaimSingleInstance("velmorandis", RaisePlayerWindow)) return 0;
    return RunProgram();
}
