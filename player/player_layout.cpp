#include "player/player_layout.h"

#include <algorithm>
#include <optional>

#include "platform/fs/files.h"
#include "platform/gfx/picture_decoding.h"
#include "platform/win/screen.h"
#include "platform/win/timers.h"
#include "player/artwork.h"
#include "player/listening.h"
#include "player/playback.h"
#include "player/player_input.h"
#include "player/player_session.h"
#include "player/progress_line.h"
#include "player/window_position.h"
#include "skin/skin_engine.h"
#include "state/settings.h"
#include "state/storage.h"

namespace {

constexpr std::int32_t windowAlpha = 230;
constexpr std::int32_t backgroundCorner = 35;

// The two titles scroll inside these clips (window pixels).
constexpr std::int32_t titleLeft = 157;
constexpr std::int32_t albumTitleTop = 40;
constexpr std::int32_t albumClipWidth = 160;
constexpr std::int32_t albumClipHeight = 20;
constexpr std::int32_t chapterTitleTop = 60;
constexpr std::int32_t chapterClipWidth = 225;
constexpr std::int32_t chapterClipHeight = 25;
// The sleep timer's line above the book title.
constexpr std::int32_t sleepTimerTop = 22;
constexpr std::int32_t sleepTimerHeight = 15;

// The titles' font sizes (pixels) and colours, and the cover's size.
constexpr std::int32_t albumTitleSize = 12;
constexpr std::int32_t chapterTitleSize = 20;
constexpr std::int32_t coverWidth = 72;
constexpr std::int32_t coverHeight = 96;

// Play and pause: the visible one is drawn above the other.
constexpr std::int32_t frontZOrder = 100;
constexpr std::int32_t backZOrder = 99;

// Marquee: pixels per tick and the tick, in milliseconds.
constexpr std::int32_t albumScrollSpeed = 6;
constexpr std::int32_t chapterScrollSpeed = 10;
constexpr std::int32_t scrollInterval = 150;
constexpr std::int32_t headingLeft = -90;
constexpr std::int32_t repeatForever = 0;

// The knob travels 211 pixels to the right of its home at 157.
constexpr std::int32_t knobHome = 157;
constexpr std::int32_t knobTravel = 211;

// Colours are red, green, blue as the platform's colour value, red in the low byte.
constexpr std::uint32_t Rgb(std::uint32_t red, std::uint32_t green, std::uint32_t blue) {
    return red | (green << 8) | (blue << 16);
}

// The book title's grey; the chapter title is darker, except right after a book is
// opened, when it takes the book title's grey.
constexpr std::uint32_t albumTitleColour = Rgb(98, 98, 98);
constexpr std::uint32_t chapterTitleColour = Rgb(53, 53, 53);

FontSpec TitleFont(std::int32_t size) { return MakeFontSpec(std::string("微软雅黑"), size, 0, 0, 0, 0); }

void ShowAlbumTitle(PlayerSession& session) {
    session.skin.SetElementText(session.albumTitleElement, session.albumTitle,
                                TitleFont(albumTitleSize), ArgbFromColor(albumTitleColour, 255));
}

ElementId CreatePicture(PlayerSession& session, std::int32_t x, std::int32_t y,
                        std::int32_t visible, const std::string& name, std::string_view picture) {
    const ElementId id = session.skin.CreateElement(x, y, visible, name);
    session.skin.SetElementImage(id, ArtworkBytes(picture));
    return id;
}

void StartMarquee(PlayerSession& session, ElementId element, const std::string& title,
                  std::int32_t speed, std::int32_t clipWidth) {
    if (session.skin.GetElementWidth(element) <= clipWidth) return;
    const auto length = static_cast<std::int32_t>(title.size());
    session.skin.SetElementHeading(element, headingLeft);
    session.skin.MoveElement(element, speed, scrollInterval, length * speed - clipWidth, 0, 0, 0, 0,
                             std::nullopt, repeatForever);
}

}  // namespace

win::POINT PlayerWindowPlacement(std::int32_t screenWidth, std::int32_t screenHeight) {
    const double x = (screenWidth - static_cast<double>(playerWindowWidth)) / 2;
    const double y = (screenHeight - static_cast<double>(playerWindowHeight)) / 2 - 20;
    return {static_cast<win::LONG>(x), static_cast<win::LONG>(y)};
}

std::int32_t VolumeKnobX(std::int32_t volume) {
    return knobHome + static_cast<std::int32_t>(volume / 1000.0 * knobTravel);
}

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

void StartChapterTitleMarquee(PlayerSession& session) {
    StartMarquee(session, session.chapterTitleElement, session.chapterTitle, chapterScrollSpeed,
                 chapterClipWidth);
}

namespace {

constexpr win::UINT_PTR readOutFlashTimerId = 2;

void DrawReadOut(PlayerSession& session, const std::string& text) {
    session.skin.SetElementText(session.timeElement, text,
                                MakeFontSpec(std::string("Tahoma"), 11, 0, 0, 0, 0),
                                ArgbFromColor(Rgb(53, 53, 53), 255));
}

}  // namespace

void ShowTimeText(PlayerSession& session) {
    DrawReadOut(session, session.heldReadOut      ? *session.heldReadOut
                         : session.flashedReadOut ? *session.flashedReadOut
                                                  : session.timeText);
}

void HoldReadOut(PlayerSession& session, const std::string& text) {
    session.heldReadOut = text;
    ShowTimeText(session);
}

void ReleaseReadOut(PlayerSession& session) {
    if (!session.heldReadOut) return;
    session.heldReadOut.reset();
    ShowTimeText(session);
}

void FlashReadOut(PlayerSession& session, const std::string& text) {
    session.flashedReadOut = text;
    ShowTimeText(session);
    win::SetTimer(session.skin.GetWindowHandle(), readOutFlashTimerId, kReadOutFlashMs,
                  [&session](win::HWND window, win::UINT, win::UINT_PTR id, win::DWORD) {
                      win::KillTimer(window, id);
                      session.flashedReadOut.reset();
                      ShowTimeText(session);
                  });
}

void UpdatePlayerCaption(PlayerSession& session) {
    const std::string sleep = SleepTimerText(session);
    win::SetWindowText(session.skin.GetWindowHandle(),
                       session.albumTitle + " / " + session.chapterTitle +
                           (sleep.empty() ? "" : " (" + sleep + ")"));
    // On the face, beside the badge, so the listener sees it without opening the menu.
    if (session.sleepTimerElement != 0) {
        if (!sleep.empty() && session.skin.GetElementText(session.sleepTimerElement) != sleep)
            session.skin.SetElementText(session.sleepTimerElement, sleep,
                                        MakeFontSpec(std::string("Tahoma"), 11, 0, 0, 0, 0),
                                        ArgbFromColor(albumTitleColour, 255));
        session.skin.SetElementVisible(session.sleepTimerElement, sleep.empty() ? 0 : 1);
    }
}

bool AlbumTitleCutOff(PlayerSession& session) {
    return session.albumTitleElement != 0 &&
           session.skin.GetElementWidth(session.albumTitleElement) > albumClipWidth;
}

bool OverCutOffAlbumTitle(PlayerSession& session, std::int32_t x, std::int32_t y) {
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
    session.skin.SetElementVisible(front, 1);
    session.skin.SetElementZOrder(front, frontZOrder);
    session.skin.SetElementVisible(back, 0);
    session.skin.SetElementZOrder(back, backZOrder);
}

namespace {

// A cover comes from the site: it is shown as its first frame decoded at the cover's
// size, within the bounds of a picture from the network; one that is refused shows
// the default cover.
std::string ShownCover(const std::string& downloaded) {
    std::string shown = gfx::PictureForDisplay(downloaded, coverWidth, coverHeight);
    return shown.empty() ? ArtworkBytes("default_cover.png") : shown;
}

}  // namespace

void ShowBook(PlayerSession& session, const ShownBook& book) {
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
        const std::optional<std::string>& bytes = book.cover->cachedBytes;
        // An empty cover (the site sent none) removes the picture, as it always has.
        session.skin.SetElementImage(session.coverElement, !bytes
                                                               ? ArtworkBytes("default_cover.png")
                                                           : bytes->empty() ? std::string()
                                                                            : ShownCover(*bytes));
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

void OnPlayerWindowCreated(PlayerSession& session, win::HWND window) {
    // Centred a little above the middle, translucent.
    const win::POINT place = PlayerWindowPlacement(win::GetSystemMetrics(win::SM_CXSCREEN),
                                                   win::GetSystemMetrics(win::SM_CYSCREEN));
    session.skin.AttachWindow(window, place.x, place.y, playerWindowWidth, playerWindowHeight,
                              std::nullopt, windowAlpha);
    // Where the listener left it, when that still fits the work area.
    PlaceWindowFromSettings(session);
    // No blur; the nine-sliced background.
    session.skin.SetBlurBehind(0);
    session.skin.SetBackgroundImage(ArtworkBytes("background.png"), std::nullopt, 1);
    session.skin.SetBackgroundSlices(0, 0, backgroundCorner, backgroundCorner);

    // The buttons and the volume slider.
    session.minimiseButton = CreatePicture(session, 330, 40, 1, "最小化", "minimise.png");
    session.closeButton = CreatePicture(session, 365, 40, 1, "关闭", "close.png");
    session.previousButton = CreatePicture(session, 247, 110, 1, "上一集", "previous.png");
    session.playButton = CreatePicture(session, 289, 111, 1, "播放", "play.png");
    session.pauseButton = CreatePicture(session, 287, 110, 0, "暂停", "pause.png");
    session.playRequested = false;
    session.nextButton = CreatePicture(session, 323, 110, 1, "下一集", "next.png");
    session.searchButton = CreatePicture(session, 364, 112, 1, "搜索", "search.png");
    session.volumeTrack = CreatePicture(session, 157, 90, 1, "Loading", "volume_track.png");
    // A hand-edited negative volume is silence, not a knob left of its track.
    session.volumeLevel = std::max(0, ReadSettingNumber("voice"));
    session.volumeKnob = CreatePicture(session, VolumeKnobX(session.volumeLevel), 92, 1, "Slider",
                                       "volume_knob.png");
    // The track lets the mouse through.
    session.skin.SetElementClickThrough(session.volumeTrack, 1);

    // The cached cover of the book, or the default one.
    session.coverElement = session.skin.CreateElement(45, 40, 1, "Loading");
    const std::string coverPath = CachePath(kCoverCache);
    std::optional<std::string> cover;
    if (fs::FileSize(coverPath) >= 1) cover = fs::ReadWholeFile(coverPath);
    session.skin.SetElementImage(session.coverElement,
                                 cover ? ShownCover(*cover) : ArtworkBytes("default_cover.png"));
    session.skin.SetElementSize(session.coverElement, coverWidth, coverHeight);

    // Finished or still being published; both badges exist, one shows, and none on
    // the placeholder cover while no book was opened.
    const bool finished = ReadSetting("serialize") == "0";
    const bool book = !ReadSetting("albumid").empty();
    session.finishedBadge =
        CreatePicture(session, 100, 23, book && finished ? 1 : 0, "完结", "badge_finished.png");
    session.ongoingBadge =
        CreatePicture(session, 100, 23, book && !finished ? 1 : 0, "连载", "badge_ongoing.png");

    // The three texts.
    session.albumTitle = ReadSetting("album", kDefaultAlbum);
    // Said once, where the listener looks first: nothing of this run will be kept.
    if (!CurrentStorage().writable) session.albumTitle = std::string(kNothingWritableNotice);
    session.albumTitleElement = session.skin.CreateElement(titleLeft, albumTitleTop, 1);
    ShowAlbumTitle(session);
    // A settings write refused later is said there too, once; the next book replaces it.
    SetSettingsNoticeHandler([&session](std::string_view notice) {
        session.skin.SetElementText(session.albumTitleElement, std::string(notice),
                                    TitleFont(albumTitleSize),
                                    ArgbFromColor(albumTitleColour, 255));
    });
    session.skin.SetElementClipRect(session.albumTitleElement, titleLeft, albumTitleTop,
                                    albumClipWidth, albumClipHeight);
    session.skin.SetElementTextBox(session.albumTitleElement, 0, albumClipHeight);

    session.chapterTitle = ReadSetting("episode", kDefaultEpisode);
    session.chapterTitleElement = 0;
    CreateChapterTitleElement(session);

    session.timeText = "00:00 / 00:00";
    session.heldReadOut.reset();
    session.flashedReadOut.reset();
    session.timeElement = session.skin.CreateElement(157, 113, 1);
    ShowTimeText(session);
    session.skin.SetElementClipRect(session.timeElement, 157, 115, 100, 13);

    // Only the buttons and the knob take the mouse.
    for (const ElementId id :
         {session.finishedBadge, session.timeElement, session.coverElement,
          session.albumTitleElement, session.chapterTitleElement, session.ongoingBadge}) {
        session.skin.SetElementClickThrough(id, 1);
    }
    // Added after the window's first elements, which keep their ids: the speaker that
    // says what the volume track is, and the progress line under the chapter title.
    session.speakerElement = CreatePicture(session, 140, 97, 1, "音量", "speaker.png");
    session.skin.SetElementClickThrough(session.speakerElement, 1);
    CreateProgressLine(session);
    // The sleep timer's time left, in the free strip above the book title; hidden
    // while the timer is off.
    session.sleepTimerElement = session.skin.CreateElement(titleLeft, sleepTimerTop, 0);
    session.skin.SetElementClipRect(session.sleepTimerElement, titleLeft, sleepTimerTop,
                                    albumClipWidth, sleepTimerHeight);
    session.skin.SetElementClickThrough(session.sleepTimerElement, 1);

    // The caption, and the chapter the listener stopped at.
    UpdatePlayerCaption(session);
    session.streamUrl = ReadSetting("url", "");
    ReadChapterListCache(session.chapterList);
    session.chapterIndex = ReadSettingNumber("episodeid");
    // Where the listener was inside the chapter: shown now, played from on play.
    RestoreSavedPlace(session);
    // The book's own speed, intro and outro; a sleep timer does not outlive its window.
    LoadBookListening(session);
    SetSleepTimer(session, {});

    // The opening transition, then the input handlers.
    session.skin.FadeInWindow([&session] { return OnOpeningDone(session); });
    RegisterPlayerInputHandlers(session);

    // Ready, but nothing is opened until play is pressed.
    session.player.SetDeviceType("mp3");
    session.player.Prepare("毫秒");
    session.player.SetVolume("611");
}

std::int32_t OnOpeningDone(PlayerSession& session) {
    session.skin.FlipWindow(EventHandler(), EventHandler(), 1);
    StartAlbumTitleMarquee(session);
    StartChapterTitleMarquee(session);
    return 0;
}
