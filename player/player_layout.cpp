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
#include "player/player_state.h"
#include "player/progress_line.h"
#include "player/window_position.h"
#include "skin/skin_engine.h"
#include "state/process_objects.h"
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

void ShowAlbumTitle() {
    skin.SetElementText(albumTitleElement, albumTitle, TitleFont(albumTitleSize),
                        ArgbFromColor(albumTitleColour, 255));
}

ElementId CreatePicture(std::int32_t x, std::int32_t y, std::int32_t visible, const std::string& name,
                        std::string_view picture) {
    const ElementId id = skin.CreateElement(x, y, visible, name);
    skin.SetElementImage(id, ArtworkBytes(picture));
    return id;
}

void StartMarquee(ElementId element, const std::string& title, std::int32_t speed,
                  std::int32_t clipWidth) {
    if (skin.GetElementWidth(element) <= clipWidth) return;
    const auto length = static_cast<std::int32_t>(title.size());
    skin.SetElementHeading(element, headingLeft);
    skin.MoveElement(element, speed, scrollInterval, length * speed - clipWidth, 0, 0, 0, 0,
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

void CreateChapterTitleElement() {
    if (chapterTitleElement != 0) skin.DeleteElements(chapterTitleElement);
    chapterTitleElement = skin.CreateElement(titleLeft, chapterTitleTop, 1);
    skin.SetElementText(chapterTitleElement, chapterTitle, TitleFont(chapterTitleSize),
                        ArgbFromColor(chapterTitleColour, 255));
    skin.SetElementClipRect(chapterTitleElement, titleLeft, chapterTitleTop, chapterClipWidth,
                            chapterClipHeight);
    skin.SetElementTextBox(chapterTitleElement, 0, chapterClipHeight);
}

void StartAlbumTitleMarquee() {
    StartMarquee(albumTitleElement, albumTitle, albumScrollSpeed, albumClipWidth);
}

void StartChapterTitleMarquee() {
    StartMarquee(chapterTitleElement, chapterTitle, chapterScrollSpeed, chapterClipWidth);
}

namespace {

// What holds the read-out in place of `timeText`: the cursor's time over the progress
// line, or a flash; the cursor's wins.
std::optional<std::string> heldReadOut;
std::optional<std::string> flashedReadOut;
constexpr win::UINT_PTR readOutFlashTimerId = 2;

void DrawReadOut(const std::string& text) {
    skin.SetElementText(timeElement, text, MakeFontSpec(std::string("Tahoma"), 11, 0, 0, 0, 0),
                        ArgbFromColor(Rgb(53, 53, 53), 255));
}

}  // namespace

void ShowTimeText() {
    DrawReadOut(heldReadOut ? *heldReadOut : flashedReadOut ? *flashedReadOut : timeText);
}

void HoldReadOut(const std::string& text) {
    heldReadOut = text;
    ShowTimeText();
}

void ReleaseReadOut() {
    if (!heldReadOut) return;
    heldReadOut.reset();
    ShowTimeText();
}

void FlashReadOut(const std::string& text) {
    flashedReadOut = text;
    ShowTimeText();
    win::SetTimer(skin.GetWindowHandle(), readOutFlashTimerId, kReadOutFlashMs,
                  [](win::HWND window, win::UINT, win::UINT_PTR id, win::DWORD) {
                      win::KillTimer(window, id);
                      flashedReadOut.reset();
                      ShowTimeText();
                  });
}

void UpdatePlayerCaption() {
    const std::string sleep = SleepTimerText();
    win::SetWindowText(skin.GetWindowHandle(), albumTitle + " / " + chapterTitle +
                                                   (sleep.empty() ? "" : " (" + sleep + ")"));
    // On the face, beside the badge, so the listener sees it without opening the menu.
    if (sleepTimerElement != 0) {
        if (!sleep.empty() && skin.GetElementText(sleepTimerElement) != sleep)
            skin.SetElementText(sleepTimerElement, sleep,
                                MakeFontSpec(std::string("Tahoma"), 11, 0, 0, 0, 0),
                                ArgbFromColor(albumTitleColour, 255));
        skin.SetElementVisible(sleepTimerElement, sleep.empty() ? 0 : 1);
    }
}

bool AlbumTitleCutOff() {
    return albumTitleElement != 0 && skin.GetElementWidth(albumTitleElement) > albumClipWidth;
}

bool OverCutOffAlbumTitle(std::int32_t x, std::int32_t y) {
    return x >= titleLeft && x < titleLeft + albumClipWidth && y >= albumTitleTop &&
           y < albumTitleTop + albumClipHeight && AlbumTitleCutOff();
}

void ShowPlayPauseButton(PlayPauseButton shown) {
    const ElementId front = shown == PlayPauseButton::Pause ? pauseButton : playButton;
    const ElementId back = shown == PlayPauseButton::Pause ? playButton : pauseButton;
    // The hidden one's tooltip ("暂停" after a pause) does not stay.
    CancelToolTipOf(back);
    skin.SetElementVisible(front, 1);
    skin.SetElementZOrder(front, frontZOrder);
    skin.SetElementVisible(back, 0);
    skin.SetElementZOrder(back, backZOrder);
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

void ShowBook(const ShownBook& book) {
    if (book.publication) {
        // The other badge goes first: at no time do both show.
        const bool finished = *book.publication == ShownBook::Publication::Finished;
        skin.SetElementVisible(finished ? ongoingBadge : finishedBadge, 0);
        skin.SetElementVisible(finished ? finishedBadge : ongoingBadge, 1);
    }
    if (book.title) {
        // From its home place: the previous title's scroll does not carry over.
        albumTitle = *book.title;
        skin.StopMove(albumTitleElement);
        skin.SetElementPosition(albumTitleElement, titleLeft, albumTitleTop);
        ShowAlbumTitle();
        StartAlbumTitleMarquee();
    }
    if (book.cover) {
        const std::optional<std::string>& bytes = book.cover->cachedBytes;
        // An empty cover (the site sent none) removes the picture, as it always has.
        skin.SetElementImage(coverElement, !bytes           ? ArtworkBytes("default_cover.png")
                                           : bytes->empty() ? std::string()
                                                            : ShownCover(*bytes));
        skin.SetElementSize(coverElement, coverWidth, coverHeight);
    }
    if (book.firstChapter) {
        // Shown in place, not on a fresh element: nothing scrolls until the chapter plays.
        chapterIndex = 0;
        chapterTitle = book.firstChapter->name;
        skin.StopMove(chapterTitleElement);
        skin.SetElementPosition(chapterTitleElement, titleLeft, chapterTitleTop);
        skin.SetElementText(chapterTitleElement, chapterTitle, TitleFont(chapterTitleSize),
                            ArgbFromColor(albumTitleColour, 255));
        streamUrl = book.firstChapter->address;
        UpdatePlayerCaption();
    }
}

void OnPlayerWindowCreated(win::HWND window) {
    // Centred a little above the middle, translucent.
    const win::POINT place = PlayerWindowPlacement(win::GetSystemMetrics(win::SM_CXSCREEN),
                                                   win::GetSystemMetrics(win::SM_CYSCREEN));
    skin.AttachWindow(window, place.x, place.y, playerWindowWidth, playerWindowHeight,
                      std::nullopt, windowAlpha);
    // Where the listener left it, when that still fits the work area.
    PlaceWindowFromSettings();
    // No blur; the nine-sliced background.
    skin.SetBlurBehind(0);
    skin.SetBackgroundImage(ArtworkBytes("background.png"), std::nullopt, 1);
    skin.SetBackgroundSlices(0, 0, backgroundCorner, backgroundCorner);

    // The buttons and the volume slider.
    minimiseButton = CreatePicture(330, 40, 1, "最小化", "minimise.png");
    closeButton = CreatePicture(365, 40, 1, "关闭", "close.png");
    previousButton = CreatePicture(247, 110, 1, "上一集", "previous.png");
    playButton = CreatePicture(289, 111, 1, "播放", "play.png");
    pauseButton = CreatePicture(287, 110, 0, "暂停", "pause.png");
    nextButton = CreatePicture(323, 110, 1, "下一集", "next.png");
    searchButton = CreatePicture(364, 112, 1, "搜索", "search.png");
    volumeTrack = CreatePicture(157, 90, 1, "Loading", "volume_track.png");
    // A hand-edited negative volume is silence, not a knob left of its track.
    volumeLevel = std::max(0, ReadSettingNumber("voice"));
    volumeKnob = CreatePicture(VolumeKnobX(volumeLevel), 92, 1, "Slider", "volume_knob.png");
    // The track lets the mouse through.
    skin.SetElementClickThrough(volumeTrack, 1);

    // The cached cover of the book, or the default one.
    coverElement = skin.CreateElement(45, 40, 1, "Loading");
    const std::string coverPath = CachePath(kCoverCache);
    std::optional<std::string> cover;
    if (fs::FileSize(coverPath) >= 1) cover = fs::ReadWholeFile(coverPath);
    skin.SetElementImage(coverElement,
                         cover ? ShownCover(*cover) : ArtworkBytes("default_cover.png"));
    skin.SetElementSize(coverElement, coverWidth, coverHeight);

    // Finished or still being published; both badges exist, one shows, and none on
    // the placeholder cover while no book was opened.
    const bool finished = ReadSetting("serialize") == "0";
    const bool book = !ReadSetting("albumid").empty();
    finishedBadge = CreatePicture(100, 23, book && finished ? 1 : 0, "完结", "badge_finished.png");
    ongoingBadge = CreatePicture(100, 23, book && !finished ? 1 : 0, "连载", "badge_ongoing.png");

    // The three texts.
    albumTitle = ReadSetting("album", kDefaultAlbum);
    // Said once, where the listener looks first: nothing of this run will be kept.
    if (!CurrentStorage().writable) albumTitle = std::string(kNothingWritableNotice);
    albumTitleElement = skin.CreateElement(titleLeft, albumTitleTop, 1);
    ShowAlbumTitle();
    // A settings write refused later is said there too, once; the next book replaces it.
    SetSettingsNoticeHandler([](std::string_view notice) {
        skin.SetElementText(albumTitleElement, std::string(notice), TitleFont(albumTitleSize),
                            ArgbFromColor(albumTitleColour, 255));
    });
    skin.SetElementClipRect(albumTitleElement, titleLeft, albumTitleTop, albumClipWidth,
                            albumClipHeight);
    skin.SetElementTextBox(albumTitleElement, 0, albumClipHeight);

    chapterTitle = ReadSetting("episode", kDefaultEpisode);
    chapterTitleElement = 0;
    CreateChapterTitleElement();

    timeText = "00:00 / 00:00";
    heldReadOut.reset();
    flashedReadOut.reset();
    timeElement = skin.CreateElement(157, 113, 1);
    ShowTimeText();
    skin.SetElementClipRect(timeElement, 157, 115, 100, 13);

    // Only the buttons and the knob take the mouse.
    for (const ElementId id : {finishedBadge, timeElement, coverElement, albumTitleElement,
                               chapterTitleElement, ongoingBadge}) {
        skin.SetElementClickThrough(id, 1);
    }
    // Added after the window's first elements, which keep their ids: the speaker that
    // says what the volume track is, and the progress line under the chapter title.
    speakerElement = CreatePicture(140, 97, 1, "音量", "speaker.png");
    skin.SetElementClickThrough(speakerElement, 1);
    CreateProgressLine();
    // The sleep timer's time left, in the free strip above the book title; hidden
    // while the timer is off.
    sleepTimerElement = skin.CreateElement(titleLeft, sleepTimerTop, 0);
    skin.SetElementClipRect(sleepTimerElement, titleLeft, sleepTimerTop, albumClipWidth,
                            sleepTimerHeight);
    skin.SetElementClickThrough(sleepTimerElement, 1);

    // The caption, and the chapter the listener stopped at.
    UpdatePlayerCaption();
    streamUrl = ReadSetting("url", "");
    ReadChapterListCache();
    chapterIndex = ReadSettingNumber("episodeid");
    // Where the listener was inside the chapter: shown now, played from on play.
    RestoreSavedPlace();
    // The book's own speed, intro and outro; a sleep timer does not outlive its window.
    LoadBookListening();
    SetSleepTimer({});

    // The opening transition, then the input handlers.
    skin.FadeInWindow(OnOpeningDone);
    RegisterPlayerInputHandlers();

    // Ready, but nothing is opened until play is pressed.
    player.SetDeviceType("mp3");
    player.Prepare("毫秒");
    player.SetVolume("611");
}

std::int32_t OnOpeningDone() {
    skin.FlipWindow(EventHandler(), EventHandler(), 1);
    StartAlbumTitleMarquee();
    StartChapterTitleMarquee();
    return 0;
}
