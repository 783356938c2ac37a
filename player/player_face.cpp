/*
 * Draws the player's face: the book and chapter titles with their marquees, the time read-out, the
 * window caption and sleep-timer text, the play/pause pair, the cover and badges, the progress
 * line and tooltips. All of it works on element ids and texts kept in PlayerSession, so these
 * functions assume the window's elements have been made. The read-out has three sources with a
 * fixed precedence: a held text, then a flashed one, then the tick's time, and every change
 * redraws through ShowTimeText.
 */
#include "player/player_face.h"

#include <algorithm>
#include <cstdio>
#include <optional>

#include "platform/fs/files.h"
#include "platform/gfx/picture_decoding.h"
#include "platform/win/screen.h"
#include "platform/win/timers.h"
#include "platform/win/tooltip.h"
#include "player/artwork.h"
#include "player/player_session.h"
#include "skin/skin_engine.h"
#include "state/settings.h"
#include "state/storage.h"

namespace {

// Play and pause: the visible one is drawn above the other.
constexpr std::int32_t frontZOrder = 100;
// One below the front, so the hidden button always lies under the shown one.
constexpr std::int32_t backZOrder = 99;

// Marquee: pixels per tick and the tick, in milliseconds.
constexpr std::int32_t albumScrollSpeed = 6;
constexpr std::int32_t chapterScrollSpeed = 10;
constexpr std::int32_t scrollInterval = 150;
constexpr std::int32_t headingLeft = -90;
constexpr std::int32_t repeatForever = 0;

// The knob travels 211 pixels to the right of its home at 157.
constexpr std::int32_t knobHome = 157;
// Volume 0 to 1000 maps linearly onto x 157 to 368. For example, 500 gives 157 + int(0.5 × 211) =
// 262.
constexpr std::int32_t knobTravel = 211;

// The chapter title is darker than the book title, except right after a book is
// opened, when it takes the book title's grey.
constexpr std::uint32_t chapterTitleColour = Rgb(53, 53, 53);

}  // namespace

// Every title uses this face; only the size differs between the book and chapter titles.
FontSpec TitleFont(std::int32_t size) {
    return MakeFontSpec(std::string("微软雅黑"), size, 0, 0, 0, 0);
}

void ShowAlbumTitle(PlayerSession& session) {
    session.skin.SetElementText(session.albumTitleElement, session.albumTitle,
                                TitleFont(albumTitleSize), ArgbFromColor(albumTitleColour, 255));
}

namespace {

// Titles that fit their clip never scroll. The travel passed to MoveElement is the title's byte
// length times the speed, less the clip width: a 30-byte title at speed 10 in a 200-pixel clip
// gives 100.
void StartMarquee(PlayerSession& session, ElementId element, const std::string& title,
                  std::int32_t speed, std::int32_t clipWidth) {
    if (session.skin.GetElementWidth(element) <= clipWidth) return;
    const auto length = static_cast<std::int32_t>(title.size());
    session.skin.SetElementHeading(element, headingLeft);
    session.skin.MoveElement(element, speed, scrollInterval, length * speed - clipWidth, 0, 0, 0, 0,
                             std::nullopt, repeatForever);
}

}  // namespace

std::int32_t VolumeKnobX(std::int32_t volume) {
    return knobHome + static_cast<std::int32_t>(volume / 1000.0 * knobTravel);
}

// The old element is deleted first, so each call leaves exactly one chapter-title element and
// restarts its scroll from home. The text uses the darker chapter colour, unlike ShowBook's
// in-place title.
void CreateChapterTitleElement(PlayerSession& session) {
    if (session.chapterTitleElement != 0) session.skin.DeleteElements(session.chapterTitleElement);
    session.chapterTitleElement = session.skin.CreateElement(titleLeft, chapterTitleTop, 1);
    session.skin.SetElementText(session.chapterTitleElement, session.chapterTitle,
                                TitleFont(chapterTitleSize),
                                ArgbFromColor(chapterTitleColour, 255));
    session.skin.SetElementClipRect(session.chapterTitleElement, titleLeft, chapterTitleTop,
                                    chapterClipWidth, chapterClipHeight);
    session.skin.SetElementTextBox(session.chapterTitleElement, 0, chapterClipHeight);
}

void StartAlbumTitleMarquee(PlayerSession& session) {
    StartMarquee(session, session.albumTitleElement, session.albumTitle, albumScrollSpeed,
                 albumClipWidth);
}

// The chapter title scrolls faster than the book title, 10 pixels per tick against 6.
void StartChapterTitleMarquee(PlayerSession& session) {
    StartMarquee(session, session.chapterTitleElement, session.chapterTitle, chapterScrollSpeed,
                 chapterClipWidth);
}

namespace {

// The same id is used to set the flash timer and, in its callback, to kill it.
constexpr win::UINT_PTR readOutFlashTimerId = 2;

void DrawReadOut(PlayerSession& session, const std::string& text) {
    session.skin.SetElementText(session.timeElement, text,
                                MakeFontSpec(std::string("Tahoma"), 11, 0, 0, 0, 0),
                                ArgbFromColor(Rgb(53, 53, 53), 255));
}

}  // namespace

// While a hold shows, say the reconnect text, a flash and the tick's time still change but stay
// unseen. On release, the flash shows if it is still live, otherwise the time.
void ShowTimeText(PlayerSession& session) {
    DrawReadOut(session, session.heldReadOut      ? *session.heldReadOut
                         : session.flashedReadOut ? *session.flashedReadOut
                                                  : session.timeText);
}

// A new hold replaces any earlier one and stays until ReleaseReadOut.
void HoldReadOut(PlayerSession& session, const std::string& text) {
    session.heldReadOut = text;
    ShowTimeText(session);
}

void ReleaseReadOut(PlayerSession& session) {
    // Without a hold there is nothing to redraw.
    if (!session.heldReadOut) return;
    session.heldReadOut.reset();
    ShowTimeText(session);
}

void FlashReadOut(PlayerSession& session, const std::string& text) {
    session.flashedReadOut = text;
    ShowTimeText(session);
    // The callback kills its own timer, so it fires once. It captures the session by reference, so
    // the session must outlive the timer. A flash that expires while a hold is shown is never
    // seen.
    win::SetTimer(session.skin.GetWindowHandle(), readOutFlashTimerId, kReadOutFlashMs,
                  [&session](win::HWND window, win::UINT, win::UINT_PTR id, win::DWORD) {
                      win::KillTimer(window, id);
                      session.flashedReadOut.reset();
                      ShowTimeText(session);
                  });
}

// The caption reads as "book / chapter", followed by " (sleep text)" while a sleep timer is set.
void UpdatePlayerCaption(PlayerSession& session) {
    const std::string sleep = SleepTimerText(session);
    win::SetWindowText(session.skin.GetWindowHandle(),
                       session.albumTitle + " / " + session.chapterTitle +
                           (sleep.empty() ? "" : " (" + sleep + ")"));
    // On the face, beside the badge, so the listener sees it without opening the menu.
    if (session.sleepTimerElement != 0) {
        // The face text is rewritten only when it differs, so unchanged ticks do not redraw it.
        // With no sleep timer the old text stays set but hidden.
        if (!sleep.empty() && session.skin.GetElementText(session.sleepTimerElement) != sleep)
            session.skin.SetElementText(session.sleepTimerElement, sleep,
                                        MakeFontSpec(std::string("Tahoma"), 11, 0, 0, 0, 0),
                                        ArgbFromColor(albumTitleColour, 255));
        session.skin.SetElementVisible(session.sleepTimerElement, sleep.empty() ? 0 : 1);
    }
}

bool AlbumTitleCutOff(PlayerSession& session) {
    // The title counts as cut off when its drawn width exceeds the clip; this is false before the
    // element exists.
    return session.albumTitleElement != 0 &&
           session.skin.GetElementWidth(session.albumTitleElement) > albumClipWidth;
}

bool OverCutOffAlbumTitle(PlayerSession& session, std::int32_t x, std::int32_t y) {
    // A title that fits gives false even when the point lies inside its area.
    return x >= titleLeft && x < titleLeft + albumClipWidth && y >= albumTitleTop &&
           y < albumTitleTop + albumClipHeight && AlbumTitleCutOff(session);
}

void ShowPlayPauseButton(PlayerSession& session, PlayPauseButton shown) {
    const ElementId front =
        shown == PlayPauseButton::Pause ? session.pauseButton : session.playButton;
    const ElementId back =
        shown == PlayPauseButton::Pause ? session.playButton : session.pauseButton;
    // The hidden one's tooltip ("暂停" after a pause) does not stay.
    CancelToolTipOf(session, back);
    // Visibility and order are set for both buttons, so whichever was shown before ends up hidden
    // below.
    session.skin.SetElementVisible(front, 1);
    session.skin.SetElementZOrder(front, frontZOrder);
    session.skin.SetElementVisible(back, 0);
    session.skin.SetElementZOrder(back, backZOrder);
}

// A cover comes from the site: it is shown as its first frame decoded at the cover's
// size, within the bounds of a picture from the network; one that is refused shows
// the default cover.
std::string ShownCover(const std::string& downloaded) {
    std::string shown = gfx::PictureForDisplay(downloaded, coverWidth, coverHeight);
    return shown.empty() ? ArtworkBytes("default_cover.png") : shown;
}

void ShowBook(PlayerSession& session, const ShownBook& book) {
    // The change count rises on every call, even one that sets no field. Each optional field is
    // applied only when present, so a partial update leaves the rest of the face as it was.
    ++session.shownBookChanges;
    if (book.publication) {
        // The other badge goes first: at no time do both show.
        const bool finished = *book.publication == ShownBook::Publication::Finished;
        session.skin.SetElementVisible(finished ? session.ongoingBadge : session.finishedBadge, 0);
        session.skin.SetElementVisible(finished ? session.finishedBadge : session.ongoingBadge, 1);
    }
    if (book.title) {
        // From its home place: the previous title's scroll does not carry over.
        session.albumTitle = *book.title;
        session.skin.StopMove(session.albumTitleElement);
        session.skin.SetElementPosition(session.albumTitleElement, titleLeft, albumTitleTop);
        ShowAlbumTitle(session);
        StartAlbumTitleMarquee(session);
    }
    if (book.cover) {
        // A missing cachedBytes shows the default cover, while an empty one clears the picture.
        const std::optional<std::string>& bytes = book.cover->cachedBytes;
        // An empty cover (the site sent none) removes the picture, as it always has.
        session.skin.SetElementImage(session.coverElement, !bytes
                                                               ? ArtworkBytes("default_cover.png")
                                                           : bytes->empty() ? std::string()
                                                                            : ShownCover(*bytes));
        // The size is set again after each new picture.
        session.skin.SetElementSize(session.coverElement, coverWidth, coverHeight);
    }
    if (book.firstChapter) {
        // Shown in place, not on a fresh element: nothing scrolls until the chapter plays.
        session.chapterIndex = 0;
        session.chapterTitle = book.firstChapter->name;
        session.skin.StopMove(session.chapterTitleElement);
        session.skin.SetElementPosition(session.chapterTitleElement, titleLeft, chapterTitleTop);
        session.skin.SetElementText(session.chapterTitleElement, session.chapterTitle,
                                    TitleFont(chapterTitleSize),
                                    ArgbFromColor(albumTitleColour, 255));
        session.streamUrl = book.firstChapter->address;
        UpdatePlayerCaption(session);
    }
}

void CreateProgressLine(PlayerSession& session) {
    // The track is made visible and named; the fill is made hidden and click-through, so presses
    // reach the track.
    session.progressHovering = false;
    session.progressTrack = session.skin.CreateElement(kProgressLeft, kProgressTop, 1, "进度");
    session.skin.SetElementImage(session.progressTrack, ArtworkBytes("progress_track.png"));
    session.progressFill = session.skin.CreateElement(kProgressLeft, kProgressTop, 0);
    session.skin.SetElementImage(session.progressFill, ArtworkBytes("progress_fill.png"));
    session.skin.SetElementClickThrough(session.progressFill, 1);
}

void ShowProgress(PlayerSession& session, std::int64_t positionMs, std::int64_t lengthMs) {
    // A length of 0 or less draws an empty line, and a position past the end clamps to full. For
    // example, 90000 of 360000 ms is a quarter of kProgressWidth.
    const double fraction =
        lengthMs > 0 ? std::clamp(static_cast<double>(positionMs) / lengthMs, 0.0, 1.0) : 0.0;
    const auto width = static_cast<std::int32_t>(fraction * kProgressWidth);
    // A clip of no width would not clip at all: an empty line hides the fill.
    session.skin.SetElementVisible(session.progressFill, width > 0 ? 1 : 0);
    if (width > 0) {
        session.skin.SetElementClipRect(session.progressFill, kProgressLeft, kProgressTop,
                                        static_cast<float>(width), kProgressHeight);
    }
}

void CancelToolTip(PlayerSession& session) {
    // Stops any pending tooltip timer, forgets which element the tip belonged to and hides it.
    win::KillTimer(session.skin.GetWindowHandle(), toolTipTimerId);
    session.toolTipElement = 0;
    win::HideToolTip();
}

void CancelToolTipOf(PlayerSession& session, ElementId id) {
    // Does nothing unless the given element is the one whose tooltip is pending or shown.
    if (id != 0 && id == session.toolTipElement) CancelToolTip(session);
}

std::string MinutesSecondsText(std::chrono::milliseconds left) {
    // Seconds are truncated and minutes do not wrap into hours: 125000 ms gives "02:05", 1999 ms
    // gives "00:01", and 3725 s gives "62:05".
    const auto seconds = std::chrono::duration_cast<std::chrono::seconds>(left).count();
    char text[32];
    std::snprintf(text, sizeof text, "%02lld:%02lld", static_cast<long long>(seconds / 60),
                  static_cast<long long>(seconds % 60));
    return text;
}

std::string SleepTimerText(PlayerSession& session) {
    // An end-of-chapter choice wins over a chapter count, which wins over a time. For example, a
    // choice of 3 chapters with 2 left reads "定时 还剩 2 集". With no timer the text is empty, which
    // hides the face element.
    if (session.sleepTimer.choice.endOfChapter) return "定时 本集结束";
    if (session.sleepTimer.choice.chapters > 0)
        return "定时 还剩 " + std::to_string(session.sleepTimer.chaptersLeft) + " 集";
    if (const auto left = SleepTimeLeft(session)) return "定时 " + MinutesSecondsText(*left);
    return "";
}

ElementId CreateFacePicture(PlayerSession& session, const FacePicture& face) {
    // The face's visibility becomes 1 or 0, and its picture is loaded from the artwork by file
    // name.
    const ElementId id =
        session.skin.CreateElement(face.x, face.y, face.visible ? 1 : 0, std::string(face.name));
    session.skin.SetElementImage(id, ArtworkBytes(face.picture));
    return id;
}
