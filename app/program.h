#pragma once

#include "player/player_session.h"

// Start-up with the program's one player session: registers the exit routine, loads the
// player window and runs the message loop. Returns 0 when the loop ends, after the
// exit routine has run.
int RunProgram(PlayerSession& session);

// The exit routine: keeps the place, then frees the session's objects in their order,
// once.
void OnProgramExit(PlayerSession& session);
