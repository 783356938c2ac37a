#include "state/program_exit.h"

#include "platform/win/message_loop.h"
#include "web/web_request.h"

namespace {

// Owned by the user-interface thread.
struct ExitState {
    ExitRoutine routine = nullptr;
    int runs = 0;
    bool ending = false;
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
    exitState.ending = true;
    // A request waited for inside a handler's caller would otherwise run to its deadline.
    web::CancelRequests();
    win::PostQuitMessage(0);
}

bool ProgramEnding() {
    return exitState.ending;
}

void ResetExitRoutineForTesting() {
    exitState = ExitState{};
}
