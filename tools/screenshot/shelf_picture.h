#pragma once

#include <QString>

// The shelf: the player window with "新增 3 集" and the badge's mark for its book, and
// beside it the search window showing the shelf ("+N" on a followed book), written to
// `file` as a PNG; 0 on success. Runs the program in this process, in a fresh run
// directory, against the demo catalogue started in-process.
int WriteShelfPicture(int& argc, char** argv, const QString& file);
