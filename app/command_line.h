#pragma once

// What the program says about itself on the command line: `--help` (or `-h`) prints a
// short usage and `--version` the version, each on standard output, and the program
// ends without opening a window. Other arguments start the player as before.

#include <cstdio>
#include <optional>
#include <string>

// The usage text, UTF-8.
std::string UsageText();
// "velmorandis <version>", UTF-8.
std::string VersionText();

// When the arguments ask for the usage or the version: prints it to `out` and gives the
// exit status (0). Otherwise nothing is printed and the player starts.
std::optional<int> AnswerCommandLine(int argc, const char* const* argv, std::FILE* out);
