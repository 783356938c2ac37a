// Listening controls on real loopback streams: the progress line, skipping, the volume
// wheel, the speed, the sleep timer and a book's intro and outro. Positions come from
// the media position of the ~16 s chapters the chapter server plays.

#include "player/listening.h"

#include "chapter_server.h"
#include "media/mci_player.h"
#include "mouse.h"
#include "platform/mci/mci.h"
#include "player/player_input.h"
#include "player/progress_line.h"
#include "player_fixture.h"
#include "skin_engine_probe.h"
#include "state/book_places.h"

namespace {

using namespace std::chrono_literals;

// The whole-file chapters are the fixture four times: about 16.3 s.
constexpr std::int64_t kToleranceMs = 500;

class ListeningTest : public PlayerWindowTest {
  protected:
    void SetUp() override {
        PlayerWindowTest::SetUp();
        mci::SetAudioOutput(mci::AudioOutput::Fake);
        SetSleepTimerTimings(session, {});
    }
    void TearDown() override {
        SetSleepTimer(session, {});
        PlayerWindowTest::TearDown();
    }
    // A book "b1" of `count` chapters at /<path><i>.mp3, chapter 0 current.
    void OpenBook(int count, const std::string& path = "whole", const std::string& albumId = "b1") {
        for (int i = 0; i < count; ++i)
            session.chapterList.Append({"第" + std::to_string(i + 1) + "集",
                                        server.Url("/" + path + std::to_string(i) + ".mp3")});
        Setting("albumid", albumId);
        Setting("episodeid", "0");
        Setting("url", session.chapterList.At(0)->address);
        Open();
        session.chapterIndex = 0;
    }
    // Plays and waits until the stream moves and its length is known.
    void PlayAndWait() {
        OnElementReleased(session, session.playButton, session.playButton);
        ASSERT_TRUE(WaitFor([&] {
            return session.player.Mode() == StreamMode::Playing &&
                   session.player.GetPositionMs() > 0 && session.player.GetLengthMs() > 15000;
        }));
    }
    // Waits until the stream plays on from about `ms`.
    bool PlaysFrom(std::int64_t ms) {
        return WaitFor([&, ms] {
            const std::int64_t position = session.player.GetPositionMs();
            return session.player.Mode() == StreamMode::Playing && position >= ms - kToleranceMs &&
                   position <= ms + kToleranceMs;
        });
    }
    float FillWidth() {
        const SkinEngineProbe probe(session.skin);
        const auto lock = probe.Lock();
        const SkinElement* fill = probe.Element(session.progressFill);
        return fill && fill->visible ? fill->clip.width : 0;
    }

    ChapterServer server;
};

// A click halfway along the line seeks to half the chapter; hovering shows the time
// under the cursor in the read-out and leaving gives the read-out back; the part heard
// is drawn.
TEST_F(ListeningTest, ProgressLineShowsTheTimeUnderTheCursorAndSeeksOnClick) {
    OpenBook(1);
    ASSERT_TRUE(WaitFor([&] { return mouse::OpeningOver(session.skin); }));
    PlayAndWait();
    const std::int64_t length = session.player.GetLengthMs();
    const int y = kProgressTop + kProgressHeight / 2;
    const int quarter = kProgressLeft + kProgressWidth / 4;
    mouse::MoveTo(session.skin, Handle(), quarter, y);
    EXPECT_EQ(
        session.skin.GetElementText(session.timeElement),
        CentisecondText(length / 4).substr(0, 5) + " / " + CentisecondText(length).substr(0, 5));
    mouse::MoveTo(session.skin, Handle(), 20, 140);
    EXPECT_EQ(session.skin.GetElementText(session.timeElement), session.timeText);

    mouse::Click(session.skin, Handle(), kProgressLeft + kProgressWidth / 2, y);
    ASSERT_TRUE(PlaysFrom(length / 2));
    ASSERT_TRUE(WaitFor([&] { return FillWidth() >= kProgressWidth / 2; }));
    EXPECT_LT(FillWidth(), kProgressWidth * 3 / 4);
}

// Skips move within the chapter, stop at its start, and past its end move on to the
// next chapter; a paused chapter stays paused at its new place.
TEST_F(ListeningTest, SkipsStayInsideTheChapterAndClampAtItsEdges) {
    Setting("skipforward", "4");
    OpenBook(2);
    EXPECT_EQ(SkipBackSeconds(), 15);
    EXPECT_EQ(SkipForwardSeconds(), 4);
    PlayAndWait();
    SeekChapterTo(session, 2000);
    ASSERT_TRUE(PlaysFrom(2000));
    SkipForward(session);
    ASSERT_TRUE(PlaysFrom(6000));
    SkipBack(session);  // 15 s back from about 6 s: the start
    ASSERT_TRUE(PlaysFrom(0));
    EXPECT_EQ(session.chapterIndex, 0);

    OnElementReleased(session, session.pauseButton, session.pauseButton);
    SkipBy(session, 9000);
    EXPECT_EQ(session.player.Mode(), StreamMode::Paused);
    EXPECT_NEAR(static_cast<double>(session.player.GetPositionMs()), 9000, kToleranceMs);
    EXPECT_NEAR(std::stod(ReadSetting("position")), 9000, kToleranceMs);
    OnElementReleased(session, session.playButton, session.playButton);
    ASSERT_TRUE(PlaysFrom(9000));

    SkipBy(session, 30000);  // past the end
    EXPECT_EQ(session.chapterIndex, 1);
    EXPECT_EQ(ReadSetting("episodeid"), "1");
    ASSERT_TRUE(PlaysFrom(0));
}

// The wheel over the volume track or its speaker steps the volume by 5 % and stores it;
// elsewhere it does nothing, and the volume stays within 0 to 1000.
TEST_F(ListeningTest, WheelOverTheVolumeTrackStepsTheVolume) {
    Setting("voice", "600");
    OpenBook(1);
    ASSERT_TRUE(WaitFor([&] { return mouse::OpeningOver(session.skin); }));
    const int trackY = session.skin.GetElementY(session.volumeTrack) + 14;
    const struct {
        int x, y, notches, volume;
    } cases[] = {
        {200, trackY, 1, 650},   {370, trackY, -3, 500}, {145, trackY, 2, 600},  // the speaker
        {200, 30, 4, 600},                                                       // the titles
        {250, trackY, 10, 1000},                                                 // clamped
    };
    for (const auto& c : cases) {
        mouse::Wheel(session.skin, Handle(), c.x, c.y, c.notches);
        EXPECT_EQ(session.volumeLevel, c.volume) << c.x << "," << c.y;
        EXPECT_EQ(ReadSetting("voice"), std::to_string(c.volume));
        EXPECT_EQ(session.skin.GetElementX(session.volumeKnob), VolumeKnobX(c.volume));
    }
}

// At 1.5x the chapter advances half as fast again as the clock, within the stated
// tolerance; the speed shows briefly and is kept for the book, the last choice going to
// books that have none.
TEST_F(ListeningTest, SpeedPlaysFasterAndIsKeptPerBook) {
    OpenBook(1);
    PlayAndWait();
    SetSpeed(session, 15);
    EXPECT_EQ(session.skin.GetElementText(session.timeElement), "1.5x");
    // The new rate takes hold at the seek that carries it.
    ASSERT_TRUE(WaitFor([&] { return session.player.Mode() == StreamMode::Playing; }));
    const std::int64_t startMs = session.player.GetPositionMs();
    const auto start = std::chrono::steady_clock::now();
    ASSERT_TRUE(WaitFor([&] { return std::chrono::steady_clock::now() - start >= 6s; }, 20s));
    const std::int64_t advanced = session.player.GetPositionMs() - startMs;
    const double wall =
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    EXPECT_NEAR(static_cast<double>(advanced), wall * 1.5, 600.0) << "wall " << wall;
    RecordProperty("advancedMs", std::to_string(advanced));
    RecordProperty("wallMs", std::to_string(static_cast<long>(wall)));
    EXPECT_EQ(ReadBookPlace("b1")->speedPercent, 150);
    EXPECT_EQ(ReadSetting("speed"), "150");

    // Another book takes the last choice until given its own; each keeps its own.
    Setting("albumid", "b2");
    LoadBookListening(session);
    EXPECT_EQ(CurrentSpeed(session), 15);
    ChangeSpeedBy(session, -7);
    EXPECT_EQ(CurrentSpeed(session), 8);
    ChangeSpeedBy(session, -9);
    EXPECT_EQ(CurrentSpeed(session), kMinSpeedTenths);
    SetSpeed(session, 8);
    Setting("albumid", "b1");
    NextCase();
    Open();
    EXPECT_EQ(CurrentSpeed(session), 15);
    Setting("albumid", "b3");
    LoadBookListening(session);
    EXPECT_EQ(CurrentSpeed(session), 8);
}

// "End of chapter": the chapter plays out, the next one does not start, and it waits
// at its beginning as the current chapter.
TEST_F(ListeningTest, SleepAtTheEndOfTheChapterStopsBeforeTheNext) {
    OpenBook(2);
    PlayAndWait();
    SetSleepTimer(session, {.endOfChapter = true});
    EXPECT_NE(win::GetWindowText(Handle()).find("本集结束"), std::string::npos);
    SeekChapterTo(session, session.player.GetLengthMs() - 2000);
    ASSERT_TRUE(
        WaitFor([&] { return session.skin.GetElementVisible(session.playButton) == 1; }, 30s));
    EXPECT_EQ(session.player.Mode(), StreamMode::NotOpen);  // closed, the next not opened
    EXPECT_EQ(session.chapterIndex, 1);
    EXPECT_EQ(ReadSetting("episodeid"), "1");
    EXPECT_EQ(ReadSetting("position"), "0");
    EXPECT_EQ(ReadBookPlace("b1")->chapterIndex, 1);
    EXPECT_EQ(CurrentSleepTimer(session), SleepTimerChoice());
    for (const auto& request : server.Requests()) EXPECT_NE(request.path, "/whole1.mp3");
    // Play starts it from its beginning.
    OnElementReleased(session, session.playButton, session.playButton);
    ASSERT_TRUE(PlaysFrom(0));
    EXPECT_EQ(server.Requests().back().path, "/whole1.mp3");
}

// The time left shows on the player's face while the timer is set, counting down with
// the playing time; turned off, it goes.
TEST_F(ListeningTest, SleepTimerShowsOnTheFace) {
    SetSleepTimerTimings(session, {.minute = 400ms, .fade = 2s});
    OpenBook(1);
    EXPECT_EQ(session.skin.GetElementVisible(session.sleepTimerElement), 0);
    SetSleepTimer(session, {.minutes = 15});
    EXPECT_EQ(session.skin.GetElementVisible(session.sleepTimerElement), 1);
    const std::string set = session.skin.GetElementText(session.sleepTimerElement);
    EXPECT_EQ(set, "定时 00:06");
    PlayAndWait();
    ASSERT_TRUE(WaitFor([&] {
        const std::string shown = session.skin.GetElementText(session.sleepTimerElement);
        return shown != set && shown == SleepTimerText(session);
    }));
    SetSleepTimer(session, {.endOfChapter = true});
    EXPECT_EQ(session.skin.GetElementText(session.sleepTimerElement), "定时 本集结束");
    SetSleepTimer(session, {});
    EXPECT_EQ(session.skin.GetElementVisible(session.sleepTimerElement), 0);
}

// 15 minutes of 400 ms each with a 2 s fade: the stream's volume ramps down while the
// setting stays, then playback pauses a few seconds before the fade began, at the
// listener's volume again. A pause does not count down.
TEST_F(ListeningTest, SleepTimerFadesThenPausesBeforeTheFade) {
    SetSleepTimerTimings(session, {.minute = 400ms, .fade = 2s});
    Setting("voice", "800");
    OpenBook(1);
    PlayAndWait();
    SeekChapterTo(session, 7000);
    ASSERT_TRUE(PlaysFrom(7000));
    SetSleepTimer(session, {.minutes = 15});
    ASSERT_EQ(SleepTimeLeft(session), 6000ms);
    EXPECT_NE(win::GetWindowText(Handle()).find("定时 00:06"), std::string::npos);

    // Paused for a while: the time left is where it was.
    OnElementReleased(session, session.pauseButton, session.pauseButton);
    const auto left = SleepTimeLeft(session);
    ASSERT_TRUE(support::LetTimersTick(3, 500));
    EXPECT_EQ(SleepTimeLeft(session), left);
    OnElementReleased(session, session.playButton, session.playButton);

    std::int64_t fadedFromMs = -1;
    int lowest = 800;
    ASSERT_TRUE(WaitFor(
        [&] {
            const int volume = std::atoi(session.player.GetVolumeText().c_str());
            if (session.player.Mode() == StreamMode::Playing && volume < 800 && fadedFromMs < 0)
                fadedFromMs = session.player.GetPositionMs();
            if (session.player.Mode() == StreamMode::Playing) lowest = std::min(lowest, volume);
            return session.skin.GetElementVisible(session.playButton) == 1;
        },
        30s));
    EXPECT_GT(fadedFromMs, 0);
    EXPECT_LT(lowest, 600);
    EXPECT_EQ(session.player.Mode(), StreamMode::Paused);
    EXPECT_EQ(session.player.GetVolumeText(), "800");
    EXPECT_EQ(ReadSetting("voice"), "800");
    // The fade began about 6 s of playing after 7 s, less the 2 s fade, so near 11 s;
    // the place is a few seconds before it.
    EXPECT_NEAR(static_cast<double>(session.player.GetPositionMs()), fadedFromMs - kSleepRewindMs,
                1000);
    EXPECT_NEAR(std::stod(ReadSetting("position")), fadedFromMs - kSleepRewindMs, 1000);
    EXPECT_FALSE(SleepTimeLeft(session));
}

// Intro 5 s and outro 4 s: each chapter starts at 00:05 and the next starts once the
// outro is reached; another book plays whole.
TEST_F(ListeningTest, IntroAndOutroAreSkippedInEveryChapterOfTheBook) {
    OpenBook(3);
    PlayAndWait();
    SeekChapterTo(session, 5000);
    ASSERT_TRUE(PlaysFrom(5000));
    MarkIntroHere(session);
    // Each mark is confirmed in the read-out.
    EXPECT_EQ(session.skin.GetElementText(session.timeElement), IntroMarkedText(IntroMs(session)));
    const std::int64_t length = session.player.GetLengthMs();
    SeekChapterTo(session, length - 4000);
    ASSERT_TRUE(PlaysFrom(length - 4000));
    MarkOutroHere(session);
    EXPECT_EQ(session.skin.GetElementText(session.timeElement), OutroMarkedText(OutroMs(session)));
    EXPECT_TRUE(OutroMarkedText(4000).starts_with("片尾 00:04")) << OutroMarkedText(4000);
    EXPECT_NEAR(static_cast<double>(IntroMs(session)), 5000, kToleranceMs);
    EXPECT_NEAR(static_cast<double>(OutroMs(session)), 4000, kToleranceMs);
    const BookPlace kept = *ReadBookPlace("b1");
    EXPECT_EQ(kept.introMs, IntroMs(session));
    EXPECT_EQ(kept.outroMs, OutroMs(session));

    // The outro reached: chapter 2 from its intro, and on to chapter 3 the same way.
    ASSERT_TRUE(WaitFor([&] { return session.chapterIndex == 1; }, 30s));
    ASSERT_TRUE(PlaysFrom(IntroMs(session)));
    std::int64_t lastHeard = 0;
    ASSERT_TRUE(WaitFor(
        [&] {
            if (session.chapterIndex == 1)
                lastHeard = std::max(lastHeard, session.player.GetPositionMs());
            return session.chapterIndex == 2;
        },
        30s));
    EXPECT_LE(lastHeard, length - OutroMs(session) + 1000);
    EXPECT_GE(lastHeard, length - OutroMs(session) - 1000);
    ASSERT_TRUE(PlaysFrom(IntroMs(session)));

    // Another book is not affected; coming back to this one skips again.
    Setting("albumid", "b2");
    PlayChapter(session, 0, *session.chapterList.At(0), ChapterStart::ChosenInList);
    EXPECT_EQ(IntroMs(session), 0);
    ASSERT_TRUE(PlaysFrom(0));
    Setting("albumid", "b1");
    PlayChapter(session, 0, *session.chapterList.At(0), ChapterStart::ChosenInList);
    ASSERT_TRUE(PlaysFrom(kept.introMs));

    // Reset: chapters play whole again.
    ResetIntroOutro(session);
    EXPECT_EQ(ReadBookPlace("b1")->introMs, 0);
    EXPECT_EQ(ReadBookPlace("b1")->outroMs, 0);
    NextChapter(session);
    ASSERT_TRUE(PlaysFrom(0));
}

}  // namespace
