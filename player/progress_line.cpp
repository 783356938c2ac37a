#include "player/progress_line.h"

#include <algorithm>
#include <string>

#include "media/mci_player.h"
#include "platform/win/input.h"
#include "player/artwork.h"
#include "player/listening.h"
#include "player/playback.h"
#include "player/player_layout.h"
#include "player/player_state.h"
#include "skin/skin_engine.h"
#include "state/process_objects.h"

namespace {

bool hovering = false;

std::string MinutesSeconds(std::int64_t ms) {
    const std::string text = CentisecondText(ms);
    return text.substr(0, text.size() - 3);
}

// The read-out while the cursor is over the line: the time there, then the length.
void ShowTimeAt(std::int32_t x) {
    const std::int64_t length = ChapterLengthMs();
    if (length <= 0) return;
    HoldReadOut(MinutesSeconds(ProgressTimeAtX(x, length)) + " / " + MinutesSeconds(length));
}

std::int32_t CursorX() {
    win::POINT cursor{};
    win::GetCursorPos(&cursor);
    return cursor.x - skin.GetWindowLeft();
}

}  // namespace

void CreateProgressLine() {
    hovering = false;
    progressTrack = skin.CreateElement(kProgressLeft, kProgressTop, 1, "进度");
    skin.SetElementImage(progressTrack, ArtworkBytes("progress_track.png"));
    progressFill = skin.CreateElement(kProgressLeft, kProgressTop, 0);
    skin.SetElementImage(progressFill, ArtworkBytes("progress_fill.png"));
    skin.SetElementClickThrough(progressFill, 1);
}

void ShowProgress(std::int64_t positionMs, std::int64_t lengthMs) {
    const double fraction =
        lengthMs > 0 ? std::clamp(static_cast<double>(positionMs) / lengthMs, 0.0, 1.0) : 0.0;
    const auto width = static_cast<std::int32_t>(fraction * kProgressWidth);
    // A clip of no width would not clip at all: an empty line hides the fill.
    skin.SetElementVisible(progressFill, width > 0 ? 1 : 0);
    if (width > 0) {
        skin.SetElementClipRect(progressFill, kProgressLeft, kProgressTop,
                                static_cast<float>(width), kProgressHeight);
    }
}

std::int64_t ProgressTimeAtX(std::int32_t x, std::int64_t lengthMs) {
    const double fraction =
        std::clamp(static_cast<double>(x - kProgressLeft) / kProgressWidth, 0.0, 1.0);
    return static_cast<std::int64_t>(fraction * static_cast<double>(lengthMs));
}

bool OnProgressEnter(ElementId hovered) {
    if (hovered == 0 || hovered != progressTrack) return false;
    hovering = true;
    ShowTimeAt(CursorX());
    return true;
}

bool OnProgressLeave(ElementId left) {
    if (left == 0 || left != progressTrack) return false;
    hovering = false;
    ReleaseReadOut();
    return true;
}

bool OnProgressMouseMove(std::int32_t x, ElementId pressed) {
    const bool dragging = pressed != 0 && pressed == progressTrack;
    if (!hovering && !dragging) return false;
    ShowTimeAt(x);
    if (dragging) ShowProgress(ProgressTimeAtX(x, ChapterLengthMs()), ChapterLengthMs());
    return true;
}

bool OnProgressReleased(ElementId pressed) {
    if (pressed == 0 || pressed != progressTrack) return false;
    const std::int64_t length = ChapterLengthMs();
    if (!hovering) ReleaseReadOut();
    if (length > 0) SeekChapterTo(ProgressTimeAtX(CursorX(), length));
    return true;
}
