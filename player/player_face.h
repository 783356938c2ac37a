#pragma once

// The player window's face: what it draws of the session (the titles and their
// marquees, the read-out, the caption, play or pause, the book's badge and cover, the
// progress line's fill) and where those parts are. Nothing here acts on playback.

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "platform/win/window.h"
#include "player/player_session.h"
#include "skin/skin_types.h"
#include "state/chapter_list.h"

// The player window's size once the engine has taken it over.
constexpr std::int32_t playerWindowWidth = 420;
constexpr std::int32_t playerWindowHeight = 160;

// ---- Where the face's parts are (window pixels), for the window's creation too

// The two titles scroll inside these clips.
inline constexpr std::int32_t titleLeft = 157;
inline constexpr std::int32_t albumTitleTop = 40;
inline constexpr std::int32_t albumClipWidth = 160;
inline constexpr std::int32_t albumClipHeight = 20;
inline constexpr std::int32_t chapterTitleTop = 60;
inline constexpr std::int32_t chapterClipWidth = 225;
inline constexpr std::int32_t chapterClipHeight = 25;
// The sleep timer's line above the book title.
inline constexpr std::int32_t sleepTimerTop = 22;
inline constexpr std::int32_t sleepTimerHeight = 15;
// The book title's font size (pixels) and the cover's size.
inline constexpr std::int32_t albumTitleSize = 12;
inline constexpr std::int32_t chapterTitleSize = 20;
inline constexpr std::int32_t coverWidth = 72;
inline constexpr std::int32_t coverHeight = 96;

// Colours are red, green, blue as the platform's colour value, red in the low byte.
constexpr std::uint32_t Rgb(std::uint32_t red, std::uint32_t green, std::uint32_t blue) {
    return red | (green << 8) | (blue << 16);
}
// The book title's grey.
inline constexpr std::uint32_t albumTitleColour = Rgb(98, 98, 98);

// The chapter's progress line under the chapter title: its picture takes the mouse over
// its whole height,
// the drawn line is 3 pixels in its middle.
inline constexpr std::int32_t kProgressLeft = 157;
inline constexpr std::int32_t kProgressTop = 81;
inline constexpr std::int32_t kProgressWidth = 225;
inline constexpr std::int32_t kProgressHeight = 11;

// A picture element of the face: where it goes, whether it shows at first, its name and
// its artwork.
struct FacePicture {
    std::int32_t x = 0;
    std::int32_t y = 0;
    bool visible = true;
    const char* name = "";
    std::string_view picture;
};
// Makes the element with its picture; returns its id.
ElementId CreateFacePicture(PlayerSession& session, const FacePicture& face);

// The titles' font at a size.
FontSpec TitleFont(std::int32_t size);
// Shows `albumTitle` in its element, in its font and grey.
void ShowAlbumTitle(PlayerSession& session);
// A cover from the site as shown: its first frame at the cover's size, within the
// bounds of a picture from the network; the default cover for one refused.
std::string ShownCover(const std::string& downloaded);

// The knob's x for a volume of 0 to 1000.
std::int32_t VolumeKnobX(std::int32_t volume);

// Makes the chapter title element afresh at its home place and shows `chapterTitle`
// in it, replacing the one there was.
void CreateChapterTitleElement(PlayerSession& session);

// Scrolls the book or the chapter title left, over and over, when it is drawn wider
// than its clip; the distance of one pass is reckoned from the title's byte length.
void StartAlbumTitleMarquee(PlayerSession& session);
void StartChapterTitleMarquee(PlayerSession& session);

// Shows `timeText` in the time element, in its font and colour; while another text
// holds the read-out (below), `timeText` only changes and shows again after.
void ShowTimeText(PlayerSession& session);

// The read-out shows `text` in place of `timeText` until cleared (the time under the
// cursor on the progress line) ...
void HoldReadOut(PlayerSession& session, const std::string& text);
void ReleaseReadOut(PlayerSession& session);
// ... or for a moment (the new speed).
void FlashReadOut(PlayerSession& session, const std::string& text);
inline constexpr std::int32_t kReadOutFlashMs = 1500;

// The caption on the taskbar button: book title " / " chapter title, and the sleep
// timer's time left while it runs; the time left shows on the window's face too.
void UpdatePlayerCaption(PlayerSession& session);

// Whether the book title is drawn wider than its place, and whether window point x, y
// lies on that place while it is.
bool AlbumTitleCutOff(PlayerSession& session);
bool OverCutOffAlbumTitle(PlayerSession& session, std::int32_t x, std::int32_t y);

// Play and pause share one place: the one shown is visible and drawn above the other.
enum class PlayPauseButton { Play, Pause };
void ShowPlayPauseButton(PlayerSession& session, PlayPauseButton shown);

// What opening a book shows on the player window. The catalogue calls ShowBook with each
// part as it learns it, so the window changes while the book's pages still arrive;
// parts not given stay as they are.
struct ShownBook {
    enum class Publication { Finished, Ongoing };
    struct Cover {
        // The cached cover file's bytes (empty ones show no picture); the default cover
        // when there is no file.
        std::optional<std::string> cachedBytes;
    };

    // One of the two badges shows.
    std::optional<Publication> publication = std::nullopt;
    // `albumTitle`, in the book title's font and grey.
    std::optional<std::string> title = std::nullopt;
    // At the cover's place and size.
    std::optional<Cover> cover = std::nullopt;
    // The new list's first chapter becomes the current one, ready to play: index 0, its
    // name shown as it stands in the book title's grey, its address as `streamUrl`,
    // and the caption.
    std::optional<ChapterEntry> firstChapter = std::nullopt;
};
void ShowBook(PlayerSession& session, const ShownBook& book);

// Makes the two elements, empty.
void CreateProgressLine(PlayerSession& session);

// Draws the part heard of a chapter of `lengthMs`; nothing while the length is unknown.
void ShowProgress(PlayerSession& session, std::int64_t positionMs, std::int64_t lengthMs);

// The tooltip waits on this timer of the window for the cursor to rest on one element.
inline constexpr win::UINT_PTR toolTipTimerId = 0x5108;
// The tooltip, shown or waited for, goes.
void CancelToolTip(PlayerSession& session);
// The tooltip of `id`, shown or waited for, goes: the element was hidden.
void CancelToolTipOf(PlayerSession& session, ElementId id);

// "14:32" for a time left.
std::string MinutesSecondsText(std::chrono::milliseconds left);
// What the caption adds while the timer runs: "定时 14:32", "定时 本集结束"; empty when off.
std::string SleepTimerText(PlayerSession& session);
