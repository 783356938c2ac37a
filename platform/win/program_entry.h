#pragma once

// The program's own start: the platform owns the process entry (main on Linux, the
// wide-character wmain of a Windows window program) and calls this with the
// arguments as the program reads them, code page 936 text, argv[argc] null.
// Linked into the program only (platform_win_entry), never into test programs.
int ProgramMain(int argc, char** argv);
