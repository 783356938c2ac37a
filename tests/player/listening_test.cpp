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
        SetSleepTimerTimings({});
    }
    void TearDown() override {
        SetSleepTimer({});
        PlayerWindowTest::TearDown();
    }
    // A book "b1" of `count` chapters at /<path><i>.mp3, chapter 0 current.
    void OpenBook(int count, const std::string& path = "whole", const std::string& albumId = "b1") {
        for (int i = 0; i < count; ++i)
            chapterList.Append({"第" + std::to_string(i + 1) + "集",
                                server.Url("/" + path + std::to_string(i) + ".mp3")});
        Setting("albumid", albumId);
        Setting("episodeid", "0");
        Setting("url", chapterList.At(0)->address);
        Open();
        chapterIndex = 0;
    }
    // Plays and waits until the stream moves and its length is known.
    static void PlayAndWait() {
        OnElementReleased(playButton, playButton);
        ASSERT_TRUE(WaitFor([] {
            return player.Mode() == StreamMode::Playing && player.GetPositionMs() > 0 &&
                   player.GetLengthMs() > 15000;
        }));
    }
    // Waits until the stream plays on from about `ms`.
    static bool PlaysFrom(std::int64_t ms) {
        return WaitFor([ms] {
            const std::int64_t position = player.GetPositionMs();
            return player.Mode() == StreamMode::Playing && position >= ms - kToleranceMs &&
                   position <= ms + kToleranceMs;
        });
    }
    static float FillWidth() {
        const SkinEngineProbe probe(skin);
        const auto lock = probe.Lock();
        const SkinElement* fill = probe.Element(progressFill);
        return fill && fill->visible ? fill->clip.width : 0;
    }

    ChapterServer server;
};

// A click halfway along the line seeks to half the chapter; hovering shows the time
// under the cursor in the read-out and leaving gives the read-out back; the part heard
// is drawn.
TEST_F(ListeningTest, ProgressLineShowsTheTimeUnderTheCursorAndSeeksOnClick) {
    OpenBook(1);
    ASSERT_TRUE(WaitFor(mouse::OpeningOver));
    PlayAndWait();
    const std::int64_t length = player.GetLengthMs();
    const int y = kProgressTop + kProgressHeight / 2;
    const int quarter = kProgressLeft + kProgressWidth / 4;
    mouse::MoveTo(Handle(), quarter, y);
    EXPECT_EQ(skin.GetElementText(timeElement), CentisecondText(length / 4).substr(0, 5) + " / " +
                                                    CentisecondText(length).substr(0, 5));
    mouse::MoveTo(Handle(), 20, 140);
    EXPECT_EQ(skin.GetElementText(timeElement), timeText);

    mouse::Click(Handle(), kProgressLeft + kProgressWidth / 2, y);
    ASSERT_TRUE(PlaysFrom(length / 2));
    ASSERT_TRUE(WaitFor([] { return FillWidth() >= kProgressWidth / 2; }));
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
    SeekChapterTo(2000);
    ASSERT_TRUE(PlaysFrom(2000));
    SkipForward();
    ASSERT_TRUE(PlaysFrom(6000));
    SkipBack();  // 15 s back from about 6 s: the start
    ASSERT_TRUE(PlaysFrom(0));
    EXPECT_EQ(chapterIndex, 0);

    OnElementReleased(pauseButton, pauseButton);
    SkipBy(9000);
    EXPECT_EQ(player.Mode(), StreamMode::Paused);
    EXPECT_NEAR(static_cast<double>(player.GetPositionMs()), 9000, kToleranceMs);
    EXPECT_NEAR(std::stod(ReadSetting("position")), 9000, kToleranceMs);
    OnElementReleased(playButton, playButton);
    ASSERT_TRUE(PlaysFrom(9000));

    SkipBy(30000);  // past the end
    EXPECT_EQ(chapterIndex, 1);
    EXPECT_EQ(ReadSetting("episodeid"), "1");
    ASSERT_TRUE(PlaysFrom(0));
}

// The wheel over the volume track or its speaker steps the volume by 5 % and stores it;
// elsewhere it does nothing, and the volume stays within 0 to 1000.
TEST_F(ListeningTest, WheelOverTheVolumeTrackStepsTheVolume) {
    Setting("voice", "600");
    OpenBook(1);
    ASSERT_TRUE(WaitFor(mouse::OpeningOver));
    const int trackY = skin.GetElementY(volumeTrack) + 14;
    const struct {
        int x, y, notches, volume;
    } cases[] = {
        {200, trackY, 1, 650},   {370, trackY, -3, 500}, {145, trackY, 2, 600},  // the speaker
        {200, 30, 4, 600},                                                       // the titles
        {250, trackY, 10, 1000},                                                 // clamped
    };
    for (const auto& c : cases) {
        mouse::Wheel(Handle(), c.x, c.y, c.notches);
        EXPECT_EQ(volumeLevel, c.volume) << c.x << "," << c.y;
        EXPECT_EQ(ReadSetting("voice"), std::to_string(c.volume));
        EXPECT_EQ(skin.GetElementX(volumeKnob), VolumeKnobX(c.volume));
    }
}

// At 1.5x the chapter advances half as fast again as the clock, within the stated
// tolerance; the speed shows briefly and is kept for the book, the last choice going to
// books that have none.
TEST_F(ListeningTest, SpeedPlaysFasterAndIsKeptPerBook) {
    OpenBook(1);
    PlayAndWait();
    SetSpeed(15);
    EXPECT_EQ(skin.GetElementText(timeElement), "1.5x");
    // The new rate takes hold at the seek that carries it.
    ASSERT_TRUE(WaitFor([] { return player.Mode() == StreamMode::Playing; }));
    const std::int64_t startMs = player.GetPositionMs();
    const auto start = std::chrono::steady_clock::now();
    ASSERT_TRUE(WaitFor([&] { return std::chrono::steady_clock::now() - start >= 6s; }, 20s));
    const std::int64_t advanced = player.GetPositionMs() - startMs;
    const double wall =
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    EXPECT_NEAR(static_cast<double>(advanced), wall * 1.5, 600.0) << "wall " << wall;
    RecordProperty("advancedMs", std::to_string(advanced));
    RecordProperty("wallMs", std::to_string(static_cast<long>(wall)));
    EXPECT_EQ(ReadBookPlace("b1")->speedPercent, 150);
    EXPECT_EQ(ReadSetting("speed"), "150");

    // Another book takes the last choice until given its own; each keeps its own.
    Setting("albumid", "b2");
    LoadBookListening();
    EXPECT_EQ(CurrentSpeed(), 15);
    ChangeSpeedBy(-7);
    EXPECT_EQ(CurrentSpeed(), 8);
    ChangeSpeedBy(-9);
    EXPECT_EQ(CurrentSpeed(), kMinSpeedTenths);
    SetSpeed(8);
    Setting("albumid", "b1");
    TearDown();
    ResetPlayerState();
    Open();
    EXPECT_EQ(CurrentSpeed(), 15);
    Setting("albumid", "b3");
    LoadBookListening();
    EXPECT_EQ(CurrentSpeed(), 8);
}

// "End of chapter": the chapter plays out, the next one does not start, and it waits
// at its beginning as the current chapter.
TEST_F(ListeningTest, SleepAtTheEndOfTheChapterStopsBeforeTheNext) {
    OpenBook(2);
    PlayAndWait();
    SetSleepTimer({.endOfChapter = true});
    EXPECT_NE(win::GetWindowText(Handle()).find("本集结束"), std::string::npos);
    SeekChapterTo(player.GetLengthMs() - 2000);
    ASSERT_TRUE(WaitFor([] { return skin.GetElementVisible(playButton) == 1; }, 30s));
    EXPECT_EQ(player.Mode(), StreamMode::NotOpen);  // closed, the next not opened
    EXPECT_EQ(chapterIndex, 1);
    EXPECT_EQ(ReadSetting("episodeid"), "1");
    EXPECT_EQ(ReadSetting("position"), "0");
    EXPECT_EQ(ReadBookPlace("b1")->chapterIndex, 1);
    EXPECT_EQ(CurrentSleepTimer(), SleepTimerChoice());
    for (const auto& request : server.Requests()) EXPECT_NE(request.path, "/whole1.mp3");
    // Play starts it from its beginning.
    OnElementReleased(playButton, playButton);
    ASSERT_TRUE(PlaysFrom(0));
    EXPECT_EQ(server.Requests().back().path, "/whole1.mp3");
}

// The time left shows on the player's face while the timer is set, counting down with
// the playing time; turned off, it goes.
TEST_F(ListeningTest, SleepTimerShowsOnTheFace) {
    SetSleepTimerTimings({.minute = 400ms, .fade = 2s});
    OpenBook(1);
    EXPECT_EQ(skin.GetElementVisible(sleepTimerElement), 0);
    SetSleepTimer({.minutes = 15});
    EXPECT_EQ(skin.GetElementVisible(sleepTimerElement), 1);
    const std::string set = skin.GetElementText(sleepTimerElement);
    EXPECT_EQ(set, "定时 00:06");
    PlayAndWait();
    ASSERT_TRUE(WaitFor([&] {
        const std::string shown = skin.GetElementText(sleepTimerElement);
        return shown != set && shown == SleepTimerText();
    }));
    SetSleepTimer({.endOfChapter = true});
    EXPECT_EQ(skin.GetElementText(sleepTimerElement), "定时 本集结束");
    SetSleepTimer({});
    EXPECT_EQ(skin.GetElementVisible(sleepTimerElement), 0);
}

// 15 minutes of 400 ms each with a 2 s fade: the stream's volume ramps down while the
// setting stays, then playback pauses a few seconds before the fade began, at the
// listener's volume again. A pause does not count down.
TEST_F(ListeningTest, SleepTimerFadesThenPausesBeforeTheFade) {
    SetSleepTimerTimings({.minute = 400ms, .fade = 2s});
    Setting("voice", "800");
    OpenBook(1);
    PlayAndWait();
    SeekChapterTo(7000);
    ASSERT_TRUE(PlaysFrom(7000));
    SetSleepTimer({.minutes = 15});
    ASSERT_EQ(SleepTimeLeft(), 6000ms);
    EXPECT_NE(win::GetWindowText(Handle()).find("定时 00:06"), std::string::npos);

    // Paused for a while: the time left is where it was.
    OnElementReleased(pauseButton, pauseButton);
    const auto left = SleepTimeLeft();
    ASSERT_TRUE(support::LetTimersTick(3, 500));
    EXPECT_EQ(SleepTimeLeft(), left);
    OnElementReleased(playButton, playButton);

    std::int64_t fadedFromMs = -1;
    int lowest = 800;
    ASSERT_TRUE(WaitFor(
        [&] {
            const int volume = std::atoi(player.GetVolumeText().c_str());
            if (player.Mode() == StreamMode::Playing && volume < 800 && fadedFromMs < 0)
                fadedFromMs = player.GetPositionMs();
            if (player.Mode() == StreamMode::Playing) lowest = std::min(lowest, volume);
            return skin.GetElementVisible(playButton) == 1;
        },
        30s));
    EXPECT_GT(fadedFromMs, 0);
    EXPECT_LT(lowest, 600);
    EXPECT_EQ(player.Mode(), StreamMode::Paused);
    EXPECT_EQ(player.GetVolumeText(), "800");
    EXPECT_EQ(ReadSetting("voice"), "800");
    // The fade began about 6 s of playing after 7 s, less the 2 s fade, so near 11 s;
    // the place is a few seconds before it.
    EXPECT_NEAR(static_cast<double>(player.GetPositionMs()), fadedFromMs - kSleepRewindMs, 1000);
    EXPECT_NEAR(std::stod(ReadSetting("position")), fadedFromMs - kSleepRewindMs, 1000);
    EXPECT_FALSE(SleepTimeLeft());
}

// Intro 5 s and outro 4 s: each chapter starts at 00:05 and the next starts once the
// outro is reached; another book plays whole.
TEST_F(ListeningTest, IntroAndOutroAreSkippedInEveryChapterOfTheBook) {
    OpenBook(3);
    PlayAndWait();
    SeekChapterTo(5000);
    ASSERT_TRUE(PlaysFrom(5000));
    MarkIntroHere();
    // Each mark is confirmed in the read-out.
    EXPECT_EQ(skin.GetElementText(timeElement), IntroMarkedText(IntroMs()));
    const std::int64_t length = player.GetLengthMs();
    SeekChapterTo(length - 4000);
    ASSERT_TRUE(PlaysFrom(length - 4000));
    MarkOutroHere();
    EXPECT_EQ(skin.GetElementText(timeElement), OutroMarkedText(OutroMs()));
    EXPECT_TRUE(OutroMarkedText(4000).starts_with("片尾 00:04")) << OutroMarkedText(4000);
    EXPECT_NEAR(static_cast<double>(IntroMs()), 5000, kToleranceMs);
    EXPECT_NEAR(static_cast<double>(OutroMs()), 4000, kToleranceMs);
    const BookPlace kept = *ReadBookPlace("b1");
    EXPECT_EQ(kept.introMs, IntroMs());
    EXPECT_EQ(kept.outroMs, OutroMs());

    // The outro reached: chapter 2 from its intro, and on to chapter 3 the same way.
    ASSERT_TRUE(WaitFor([] { return chapterIndex == 1; }, 30s));
    ASSERT_TRUE(PlaysFrom(IntroMs()));
    std::int64_t lastHeard = 0;
    ASSERT_TRUE(WaitFor(
        [&] {
            if (chapterIndex == 1) lastHeard = std::max(lastHeard, player.GetPositionMs());
            return chapterIndex == 2;
        },
        30s));
    EXPECT_LE(lastHeard, length - OutroMs() + 1000);
    EXPECT_GE(lastHeard, length - OutroMs() - 1000);
    ASSERT_TRUE(PlaysFrom(IntroMs()));

    // Another book is not affected; coming back to this one skips again.
    Setting("albumid", "b2");
    PlayChapter(0, *chapterList.At(0), ChapterStart::ChosenInList);
    EXPECT_EQ(IntroMs(), 0);
    ASSERT_TRUE(PlaysFrom(0));
    Setting("albumid", "b1");
    PlayChapter(0, *chapterList.At(0), ChapterStart::ChosenInList);
    ASSERT_TRUE(PlaysFrom(kept.introMs));

    // Reset: chapters play whole again.
    ResetIntroOutro();
    EXPECT_EQ(ReadBookPlace("b1")->introMs, 0);
    EXPECT_EQ(ReadBookPlace("b1")->outroMs, 0);
    NextChapter();
    ASSERT_TRUE(PlaysFrom(0));
}

}  // namespace
