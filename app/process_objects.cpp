#include "app/process_objects.h"

std::vector<std::string> chapterList;
MciPlayer player;

void CreateProcessObjects() {
    chapterList.clear();
    player = MciPlayer();
}

void DestroyProcessObjects() {
    chapterList.clear();
    chapterList.shrink_to_fit();
    // Sends no command: a stream still open is left to end with the process.
    player = MciPlayer();
}
