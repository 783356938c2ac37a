#include "player/player_layout.h"

#include <algorithm>
#include <optional>

#include "platform/fs/files.h"
#include "platform/win/screen.h"
#include "player/artwork.h"
#include "player/listening.h"
#include "player/playback.h"
#include "player/player_controls.h"
#include "player/player_face.h"
#include "player/player_input.h"
#include "player/player_session.h"
#include "player/window_position.h"
#include "skin/skin_engine.h"
#include "state/settings.h"
#include "state/storage.h"

namespace {

constexpr std::int32_t windowAlpha = 230;
constexpr std::int32_t backgroundCorner = 35;
// The engine's switches and kinds, as it takes them.
constexpr std::int32_t kOff = 0;
constexpr std::int32_t kOn = 1;
constexpr std::int32_t kSlicedBackground = 1;
constexpr std::int32_t kOpeningFlipKind = 1;
// The window stands this far above the middle of the screen.
constexpr double kAboveTheMiddle = 20;
// A text box given only its height.
constexpr std::int32_t kNoBoxWidth = 0;

}  // namespace

win::POINT PlayerWindowPlacement(std::int32_t screenWidth, std::int32_t screenHeight) {
    const double x = (screenWidth - static_cast<double>(playerWindowWidth)) / 2;
    const double y = (screenHeight - static_cast<double>(playerWindowHeight)) / 2 - kAboveTheMiddle;
    return {static_cast<win::LONG>(x), static_cast<win::LONG>(y)};
}

namespace {

// The volume track, made right after the buttons.
constexpr FacePicture kVolumeTrack = {
    .x = 157, .y = 90, .name = "Loading", .picture = "volume_track.png"};
// The knob's height; its x follows the volume.
constexpr std::int32_t volumeKnobTop = 92;

// The cover at the face's left, the badge at its top-left corner.
constexpr std::int32_t coverLeft = 45;
constexpr std::int32_t coverTop = 40;
constexpr std::int32_t badgeLeft = 100;
constexpr std::int32_t badgeTop = 23;

// The read-out under the progress line, clipped a little lower than it sits.
constexpr std::int32_t readOutLeft = 157;
constexpr std::int32_t readOutTop = 113;
constexpr std::int32_t readOutClipTop = 115;
constexpr std::int32_t readOutClipWidth = 100;
constexpr std::int32_t readOutClipHeight = 13;

// The speaker at the volume track's quiet end.
constexpr FacePicture kSpeaker = {.x = 140, .y = 97, .name = "音量", .picture = "speaker.png"};

// The volume the media player is prepared with, before the listener's is given with
// the first stream.
constexpr std::string_view kPreparedVolume = "611";

// Centred a little above the middle, translucent; then where the listener left it,
// when that still fits the work area. No blur; the nine-sliced background.
void AttachToWindow(PlayerSession& session, win::HWND window) {
    const win::POINT place = PlayerWindowPlacement(win::GetSystemMetrics(win::SM_CXSCREEN),
                                                   win::GetSystemMetrics(win::SM_CYSCREEN));
    session.skin.AttachWindow(window, place.x, place.y, playerWindowWidth, playerWindowHeight,
                              std::nullopt, windowAlpha);
    PlaceWindowFromSettings(session);
    session.skin.SetBlurBehind(kOff);
    session.skin.SetBackgroundImage(ArtworkBytes("background.png"), std::nullopt,
                                    kSlicedBackground);
    session.skin.SetBackgroundSlices(0, 0, backgroundCorner, backgroundCorner);
}

// The buttons and the volume slider; play shows, and nothing is asked to play yet.
void CreateButtons(PlayerSession& session) {
    for (const PlayerControl& control : PlayerControls())
        session.*control.id = CreateFacePicture(session, control.face);
    session.volumeTrack = CreateFacePicture(session, kVolumeTrack);
    session.playRequested = false;
    // A hand-edited negative volume is silence, not a knob left of its track.
    session.volumeLevel = std::max(0, ReadSettingNumber("voice"));
    session.volumeKnob = CreateFacePicture(session, {.x = VolumeKnobX(session.volumeLevel),
                                                     .y = volumeKnobTop,
                                                     .name = "Slider",
                                                     .picture = "volume_knob.png"});
    // The track lets the mouse through.
    session.skin.SetElementClickThrough(session.volumeTrack, kOn);
}

// The cached cover of the book, or the default one.
void CreateCover(PlayerSession& session) {
    session.coverElement = session.skin.CreateElement(coverLeft, coverTop, kOn, "Loading");
    const std::string coverPath = CachePath(kCoverCache);
    std::optional<std::string> cover;
    if (fs::FileSize(coverPath) >= 1) cover = fs::ReadWholeFile(coverPath);
    session.skin.SetElementImage(session.coverElement,
                                 cover ? ShownCover(*cover) : ArtworkBytes("default_cover.png"));
    session.skin.SetElementSize(session.coverElement, coverWidth, coverHeight);
}

// Finished or still being published; both badges exist, one shows, and none on the
// placeholder cover while no book was opened.
void CreateBadges(PlayerSession& session) {
    const bool finished = ReadSetting("serialize") == "0";
    const bool book = !ReadSetting("albumid").empty();
    session.finishedBadge = CreateFacePicture(session, {.x = badgeLeft,
                                                        .y = badgeTop,
                                                        .visible = book && finished,
                                                        .name = "完结",
                                                        .picture = "badge_finished.png"});
    session.ongoingBadge = CreateFacePicture(session, {.x = badgeLeft,
                                                       .y = badgeTop,
                                                       .visible = book && !finished,
                                                       .name = "连载",
                                                       .picture = "badge_ongoing.png"});
}

// The book and chapter titles from the settings.
void CreateTitles(PlayerSession& session) {
    session.albumTitle = ReadSetting("album", kDefaultAlbum);
    // Said once, where the listener looks first: nothing of this run will be kept.
    if (!CurrentStorage().writable) session.albumTitle = std::string(kNothingWritableNotice);
    session.albumTitleElement = session.skin.CreateElement(titleLeft, albumTitleTop, kOn);
    ShowAlbumTitle(session);
    // A settings write refused later is said there too, once; the next book replaces it.
    SetSettingsNoticeHandler([&session](std::string_view notice) {
        session.skin.SetElementText(session.albumTitleElement, std::string(notice),
                                    TitleFont(albumTitleSize),
                                    ArgbFromColor(albumTitleColour, 255));
    });
    session.skin.SetElementClipRect(session.albumTitleElement, titleLeft, albumTitleTop,
                                    albumClipWidth, albumClipHeight);
    session.skin.SetElementTextBox(session.albumTitleElement, kNoBoxWidth, albumClipHeight);

    session.chapterTitle = ReadSetting("episode", kDefaultEpisode);
    session.chapterTitleElement = 0;
    CreateChapterTitleElement(session);
}

// The time read-out, at zero until the saved place is shown.
void CreateReadOut(PlayerSession& session) {
    session.timeText = "00:00 / 00:00";
    session.heldReadOut.reset();
    session.flashedReadOut.reset();
    session.timeElement = session.skin.CreateElement(readOutLeft, readOutTop, kOn);
    ShowTimeText(session);
    session.skin.SetElementClipRect(session.timeElement, readOutLeft, readOutClipTop,
                                    readOutClipWidth, readOutClipHeight);
}

// Only the buttons and the knob take the mouse.
void LetTheMouseThrough(PlayerSession& session) {
    for (const ElementId id :
         {session.finishedBadge, session.timeElement, session.coverElement,
          session.albumTitleElement, session.chapterTitleElement, session.ongoingBadge}) {
        session.skin.SetElementClickThrough(id, kOn);
    }
}

// Added after the window's first elements, which keep their ids: the speaker that says
// what the volume track is, the progress line under the chapter title, and the sleep
// timer's time left in the free strip above the book title (hidden while the timer is
// off).
void CreateLaterElements(PlayerSession& session) {
    session.speakerElement = CreateFacePicture(session, kSpeaker);
    session.skin.SetElementClickThrough(session.speakerElement, kOn);
    CreateProgressLine(session);
    session.sleepTimerElement = session.skin.CreateElement(titleLeft, sleepTimerTop, kOff);
    session.skin.SetElementClipRect(session.sleepTimerElement, titleLeft, sleepTimerTop,
                                    albumClipWidth, sleepTimerHeight);
    session.skin.SetElementClickThrough(session.sleepTimerElement, kOn);
}

// The caption, the chapter the listener stopped at and the place inside it (shown now,
// played from on play), the book's own speed, intro and outro; a sleep timer does not
// outlive its window.
void RestoreListening(PlayerSession& session) {
    UpdatePlayerCaption(session);
    session.streamUrl = ReadSetting("url", "");
    ReadChapterListCache(session.chapterList);
    session.chapterIndex = ReadSettingNumber("episodeid");
    RestoreSavedPlace(session);
    LoadBookListening(session);
    SetSleepTimer(session, {});
}

// Ready, but nothing is opened until play is pressed.
void PrepareMediaPlayer(PlayerSession& session) {
    session.player.SetDeviceType("mp3");
    session.player.Prepare("毫秒");
    session.player.SetVolume(std::string(kPreparedVolume));
}

}  // namespace

void OnPlayerWindowCreated(PlayerSession& session, win::HWND window) {
    AttachToWindow(session, window);
    CreateButtons(session);
    CreateCover(session);
    CreateBadges(session);
    CreateTitles(session);
    CreateReadOut(session);
    LetTheMouseThrough(session);
    CreateLaterElements(session);
    RestoreListening(session);
    // The opening transition, then the input handlers.
    session.skin.FadeInWindow([&session] { return OnOpeningDone(session); });
    RegisterPlayerInputHandlers(session);
    PrepareMediaPlayer(session);
}

std::int32_t OnOpeningDone(PlayerSession& session) {
    session.skin.FlipWindow(EventHandler(), EventHandler(), kOpeningFlipKind);
    StartAlbumTitleMarquee(session);
    StartChapterTitleMarquee(session);
    return 0;
}
