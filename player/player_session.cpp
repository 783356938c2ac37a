#include "player/player_session.h"

void DestroySkin(PlayerSession& session) {
    session.skin.Destroy();
}

void FreePlayerTexts(PlayerSession& session) {
    // Freed, not only emptied: the memory goes back before the process ends.
    std::string().swap(session.albumTitle);
    std::string().swap(session.chapterTitle);
    std::string().swap(session.timeText);
    std::string().swap(session.streamUrl);
}

void DestroyPlayerObjects(PlayerSession& session) {
    session.chapterList.Free();
    // Sends no command: a stream still open is left to end with the process.
    session.player = MciPlayer();
}
