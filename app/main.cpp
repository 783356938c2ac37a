#include "app/program.h"
#include "platform/win/message_loop.h"

int main(int argc, char** argv) {
    // The name of the desktop entry, velmorandis.desktop, and of the icon.
    win::UserInterface userInterface(argc, argv, {.desktopName = "velmorandis"});
    return RunProgram();
}
