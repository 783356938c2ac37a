#pragma once

#include <QString>

// The player window in a state worth showing, written to `file` as a PNG; 0 on
// success. `state` is "book-end" (a finished book's last chapter heard to its end) or
// "sleep-timer" (a chapter playing with the sleep timer set). Runs the program in this
// process, in a fresh run directory, against the demo catalogue started in-process.
int WritePlayerPicture(int& argc, char** argv, const QString& state, const QString& file);
