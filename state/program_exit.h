#pragma once

// The one exit routine: registered once at start-up and run exactly once when the
// program ends, whether through EndProgram() or through the player window being
// destroyed.

using ExitRoutine = void (*)();

// False when a routine is already registered; the first one stays.
bool RegisterExitRoutine(ExitRoutine routine);

// Runs the registered routine the first time it is called; later calls do nothing.
void RunExitRoutine();

// How many times the registered routine has run (0 or 1).
int ExitRoutineRunCount();

// Ends the program: the message loop unwinds and the exit routine runs before the
// process ends.
void EndProgram();

// Forgets the registration and the run, so that a test can start the program again.
void ResetExitRoutineForTesting();
