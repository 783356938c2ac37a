#pragma once

#include <QString>

// The player window with its right-click menu open, written to `file` as one PNG; 0 on
// success. Runs the program in this process, on the settings and caches beside it as
// the player would.
int WriteMenuPicture(int& argc, char** argv, const QString& file);
