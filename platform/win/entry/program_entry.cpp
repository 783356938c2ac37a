#include "platform/win/program_entry.h"

// The arguments of a Linux program are already the bytes the program reads.
int main(int argc, char** argv) { return ProgramMain(argc, argv); }
