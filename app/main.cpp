#include <cstdio>
#include <optional>

#include "app/command_line.h"
#include "app/program.h"
#include "platform/win/message_loop.h"
#include "platform/win/program_entry.h"
#include "platform/win/single_instance.h"
#include "player/player_window.h"

int ProgramMain(int argc, char** argv) {
    // --help and --version answer on the terminal; no window opens.
    if (const std::optional<int> status = AnswerCommandLine(argc, argv, stdout)) return *status;
    // The name of the desktop entry, velmorandis.desktop, and of the icon.
    win::UserInterface userInterface(argc, argv, {.desktopName = "velmorandis"});
    // One player per user: a second start brings the running one forward and ends.
    if (!win::ClaimSingleInstance("velmorandis", RaisePlayerWindow)) return 0;
    // Made after the user interface and gone before it.
    PlayerSession session;
    return RunProgram(session);
}
