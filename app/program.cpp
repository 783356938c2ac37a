#include "app/program.h"

#include "app/process_objects.h"
#include "app/program_exit.h"
#include "platform/win/message_loop.h"
#include "player/player_state.h"
#include "player/player_window.h"

int RunProgram() {
    CreateProcessObjects();
    RegisterExitRoutine(OnProgramExit);
    LoadPlayerWindow();
    win::RunMessageLoop();
    // Either way out leaves the same order: the window is gone, then the exit routine runs.
    DestroyPlayerWindow();
    RunExitRoutine();
    return 0;
}

void OnProgramExit() {
    DestroySkin();
    FreePlayerTexts();
    DestroyProcessObjects();
}
