#pragma once

// The one exit routine: registered once at start-up and run exactly once when the
// program ends, whether through EndProgram() or through the player window being
// destroyed.

#include <functional>

using ExitRoutine = std::function<void()>;

// False when a routine is already registered; the first one stays.
bool RegisterExitRoutine(ExitRoutine routine);

// Runs the registered routine the first time it is called; later calls do nothing.
void RunExitRoutine();

// How many times the registered routine has run (0 or 1).
int ExitRoutineRunCount();

// Ends the program: requests in progress are cancelled, loadings stop at their next
// check, the message loop unwinds and the exit routine runs before the process ends.
// Called from a handler nested inside a wait, it ends that wait's work too.
void EndProgram();

// True once EndProgram was called: long work on the user-interface thread (loading
// pages, opening a book) checks it after each wait and stops.
bool ProgramEnding();

// Forgets the registration, the run and the end, so that a test can start the
// program again.
void ResetExitRoutineForTesting();
