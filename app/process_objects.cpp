#include "app/process_objects.h"

std::vector<std::string> chapterList;

void CreateProcessObjects() { chapterList.clear(); }

void DestroyProcessObjects() {
    chapterList.clear();
    chapterList.shrink_to_fit();
}
