#pragma once

#include "player/player_session.h"

struct CatalogueClient;

// Start-up with the program's one player session: registers the exit routine, loads the
// player window and runs the message loop. Returns 0 when the loop ends, after the
// exit routine has run. The catalogue client is the run's own unless one is given (it
// must outlive the run).
int RunProgram(PlayerSession& session);
int RunProgram(PlayerSession& session, CatalogueClient& catalogue);

// The exit routine: keeps the place, then frees the session's objects in their order,
// and the catalogue's next-page address, once.
void OnProgramExit(PlayerSession& session, CatalogueClient& catalogue);
