#pragma once

// The program's own start: the platform owns the process entry (main on Linux, the
// wide-character wmain of a Windows window program) and calls this with the
// arguments, argv[argc] null: on Windows converted from UTF-16 to code page 936, on
// Linux the bytes as given. Linked into the program alone (platform_win_entry), never
// into test programs.
int ProgramMain(int argc, char** argv);
