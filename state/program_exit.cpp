#include "state/program_exit.h"

#include "platform/win/message_loop.h"

namespace {

// Owned by the user-interface thread.
struct ExitState {
    ExitRoutine routine = nullptr;
    int runs = 0;
};

ExitState exitState;

}  // namespace

bool RegisterExitRoutine(ExitRoutine routine) {
    if (exitState.routine) return false;
    exitState.routine = routine;
    return true;
}

void RunExitRoutine() {
    if (!exitState.routine || exitState.runs > 0) return;
    ++exitState.runs;
    exitState.routine();
}

int ExitRoutineRunCount() {
    return exitState.runs;
}

void EndProgram() {
    win::PostQuitMessage(0);
}

void ResetExitRoutineForTesting() {
    exitState = ExitState{};
}
