#include "app/program.h"
#include "platform/win/message_loop.h"

int main(int argc, char** argv) {
    win::UserInterface userInterface(argc, argv);
    return RunProgram();
}
