/*
 * Maps the cursor's x over the progress track to a time in the chapter: hovering holds the
 * read-out at that time, dragging moves the fill with it, and release seeks there. Each handler
 * returns false, doing nothing, when the event is not about the track.
 */
#include "player/progress_line.h"

#include <algorithm>
#include <string>

#include "media/mci_player.h"
#include "platform/win/input.h"
#include "player/artwork.h"
#include "player/listening.h"
#include "player/playback.h"
#include "player/player_face.h"
#include "player/player_session.h"
#include "skin/skin_engine.h"

namespace {

std::string MinutesSeconds(std::int64_t ms) {
    const std::string text = CentisecondText(ms);
    // Drops the last three characters of CentisecondText's text.
    return text.substr(0, text.size() - 3);
}

// The read-out while the cursor is over the line: the time there, then the length.
void ShowTimeAt(PlayerSession& session, std::int32_t x) {
    const std::int64_t length = ChapterLengthMs(session);
    if (length <= 0) return;
    HoldReadOut(session,
                MinutesSeconds(ProgressTimeAtX(x, length)) + " / " + MinutesSeconds(length));
}

std::int32_t CursorX(PlayerSession& session) {
    win::POINT cursor{};
    win::GetCursorPos(&cursor);
    return cursor.x - session.skin.GetWindowLeft();
}

}  // namespace

std::int64_t ProgressTimeAtX(std::int32_t x, std::int64_t lengthMs) {
    const double fraction =
        std::clamp(static_cast<double>(x - kProgressLeft) / kProgressWidth, 0.0, 1.0);
    return static_cast<std::int64_t>(fraction * static_cast<double>(lengthMs));
}

bool OnProgressEnter(PlayerSession& session, ElementId hovered) {
    // The 0 test keeps an unmade track, whose id is 0, from matching an event with no element.
    if (hovered == 0 || hovered != session.progressTrack) return false;
    session.progressHovering = true;
    ShowTimeAt(session, CursorX(session));
    return true;
}

bool OnProgressLeave(PlayerSession& session, ElementId left) {
    if (left == 0 || left != session.progressTrack) return false;
    session.progressHovering = false;
    ReleaseReadOut(session);
    return true;
}

bool OnProgressMouseMove(PlayerSession& session, std::int32_t x, ElementId pressed) {
    const bool dragging = pressed != 0 && pressed == session.progressTrack;
    if (!session.progressHovering && !dragging) return false;
    ShowTimeAt(session, x);
    // A drag only redraws the fill; the seek waits for release.
    if (dragging)
        ShowProgress(session, ProgressTimeAtX(x, ChapterLengthMs(session)),
                     ChapterLengthMs(session));
    return true;
}

bool OnProgressReleased(PlayerSession& session, ElementId pressed) {
    if (pressed == 0 || pressed != session.progressTrack) return false;
    const std::int64_t length = ChapterLengthMs(session);
    // Released off the line, the held time goes; still over it, it stays.
    if (!session.progressHovering) ReleaseReadOut(session);
    if (length > 0) SeekChapterTo(session, ProgressTimeAtX(CursorX(session), length));
    return true;
}
