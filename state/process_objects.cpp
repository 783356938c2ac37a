#include "state/process_objects.h"

#include <memory>

SkinEngine skin;
ChapterList chapterList;
MciPlayer player;

void CreateProcessObjects() {
    // A fresh engine with no window and no elements, also when a program started
    // earlier in the same process (a test) left it destroyed.
    std::destroy_at(&skin);
    std::construct_at(&skin);
    chapterList.Clear();
    player = MciPlayer();
}

void DestroySkin() {
    skin.Destroy();
}

void DestroyProcessObjects() {
    chapterList.Free();
    // Sends no command: a stream still open is left to end with the process.
    player = MciPlayer();
}
