#pragma once

// Start-up: makes the process-wide objects, registers the exit routine, loads the
// player window and runs the message loop. Returns 0 when the loop ends, after the
// exit routine has run.
int RunProgram();
// The same with the catalogue client `catalogue`, which outlives the run.
struct CatalogueClient;
int RunProgram(CatalogueClient& catalogue);

// The exit routine: frees every process-wide object that exists, once.
void OnProgramExit();
