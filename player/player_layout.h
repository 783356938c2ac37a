#pragma once

// The player window's creation handler: attaches the skin engine, builds every element,
// restores the book, chapter and volume from the settings, starts the opening
// transitions and prepares the media player.

#include <cstdint>
#include <optional>
#include <string>

#include "platform/win/window.h"
#include "player/player_session.h"
#include "skin/skin_types.h"
#include "state/chapter_list.h"

// The player window's size once the engine has taken it over.
constexpr std::int32_t playerWindowWidth = 420;
constexpr std::int32_t playerWindowHeight = 160;

// Where the window is placed on a screen of the given size: centred, 20 pixels above
// the middle.
win::POINT PlayerWindowPlacement(std::int32_t screenWidth, std::int32_t screenHeight);

// The knob's x for a volume of 0 to 1000.
std::int32_t VolumeKnobX(std::int32_t volume);

// Runs once while the window is being loaded, with its handle.
void OnPlayerWindowCreated(PlayerSession& session, win::HWND window);

// Runs when the fade-in has finished: the flip, then the title scrolls.
std::int32_t OnOpeningDone(PlayerSession& session);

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
