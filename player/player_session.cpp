/*
 * Reads the session's fields to say what the chapter and stream are doing, and holds the exit
 * routine's three steps, which are meant to run in the order the header gives.
 */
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

bool HasNextChapter(const PlayerSession& session) {
    // Index -1 still finds chapter 0; with 10 chapters, index 9 gives 10, so there is no next.
    const std::int32_t next = session.chapterIndex + 1;
    return next >= 0 && next < session.chapterList.Count();
}

bool HasPreviousChapter(const PlayerSession& session) {
    const std::int32_t previous = session.chapterIndex - 1;
    return previous >= 0 && previous < session.chapterList.Count();
}

PlaybackState CurrentPlaybackState(const PlayerSession& session) {
    // A pause wins over any health, reconnecting included.
    if (session.watch.paused) return PlaybackState::Paused;
    // Asked to play: opening, reconnecting or playing. An end or a failure leaves it
    // stopped.
    const bool asked = session.watch.health == StreamHealth::Starting ||
                       session.watch.health == StreamHealth::Playing ||
                       session.watch.health == StreamHealth::Reconnecting;
    return asked ? PlaybackState::Playing : PlaybackState::Stopped;
}

std::int64_t ChapterPositionMs(PlayerSession& session) {
    // Then the player is not asked: resumeMs is where the next play starts.
    if (session.watch.resumePending || session.watch.atBookEnd) return session.watch.resumeMs;
    return session.player.GetPositionMs();
}

bool PlaceWaitingForPlay(const PlayerSession& session) {
    return session.watch.resumePending && !session.watch.paused;
}

bool StreamReconnecting(const PlayerSession& session) {
    // A reopen after a loss (attempt above 0) counts; the first start does not.
    return session.watch.health == StreamHealth::Reconnecting ||
           (session.watch.health == StreamHealth::Starting && session.watch.attempt > 0);
}

std::int64_t ChapterLengthMs(PlayerSession& session) {
    const std::int64_t length = session.player.GetLengthMs();
    // 0 or below means unknown, so the kept length stands in.
    return length > 0 ? length : session.watch.savedLengthMs;
}

std::optional<std::chrono::milliseconds> SleepTimeLeft(const PlayerSession& session) {
    // Minutes of 0 or less give none, end-of-chapter and chapter choices included.
    if (session.sleepTimer.choice.minutes <= 0) return std::nullopt;
    return session.sleepTimer.left;
}
