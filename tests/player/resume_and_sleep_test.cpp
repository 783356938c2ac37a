// Coming back to a book: the lead-in before the saved place grows with the time away.
// Falling asleep: a key or click in the sleep timer's last minute starts it again, and
// the timer can stop after a number of chapters. On loopback streams.

#include <chrono>
#include <optional>

#include "chapter_server.h"
#include "platform/mci/mci.h"
#include "player/listening.h"
#include "player/playback.h"
#include "player/player_actions.h"
#include "player/player_input.h"
#include "player/shelf_keeping.h"
#include "player_fixture.h"
#include "state/book_places.h"
#include "state/shelf.h"

namespace {

using namespace std::chrono_literals;

TEST(ResumeLeadIn, GrowsWithTheTimeAway) {
    const struct {
        std::chrono::seconds away;
        std::chrono::milliseconds leadIn;
    } cases[] = {
        {0s, 3s},
        {5min, 3s},
        {10min, 5s},
        {59min, 5s},
        {1h, 10s},
        {5h, 10s},
        {6h, 20s},
        {23h, 20s},
        {24h, 30s},
        {72h, 30s},
        {std::chrono::seconds(INT32_MAX), 30s},
    };
    for (const auto& c : cases) EXPECT_EQ(ResumeLeadIn(c.away), c.leadIn) << c.away.count() << " s";
}

class ResumeAndSleepTest : public PlayerWindowTest {
  protected:
    void SetUp() override {
        PlayerWindowTest::SetUp();
        mci::SetAudioOutput(mci::AudioOutput::Fake);
    }
    void TearDown() override {
        SetSleepTimer(session, {});
        PlayerWindowTest::TearDown();
    }
    // Book "b1" of `count` chapters at /<path><i>.mp3, chapter 0 current.
    void OpenBook(int count, const std::string& path) {
        for (int i = 0; i < count; ++i)
            session.chapterList.Append({"第" + std::to_string(i + 1) + "集",
                                        server.Url("/" + path + std::to_string(i) + ".mp3")});
        Setting("albumid", "b1");
        Setting("episodeid", "0");
        Setting("url", session.chapterList.At(0)->address);
        Open();
        session.chapterIndex = 0;
    }
    void Press(ElementId button) { OnElementReleased(session, button, button); }
    // The position once the stream plays.
    std::int64_t PlayingFrom() {
        EXPECT_TRUE(WaitFor([&] {
            return session.player.Mode() == StreamMode::Playing &&
                   session.player.GetPositionMs() > 0;
        }));
        return session.player.GetPositionMs();
    }
    static std::string SecondsAgo(std::chrono::seconds ago) {
        return std::to_string(std::chrono::duration_cast<std::chrono::seconds>(
                                  (std::chrono::system_clock::now() - ago).time_since_epoch())
                                  .count());
    }
    ChapterServer server;
};

// A place 14 s into a 16 s chapter, saved some time ago: the first play starts the
// table's lead-in before it. No time kept (an older settings file) counts as minutes.
TEST_F(ResumeAndSleepTest, RestoredPlaceStartsFurtherBackTheLongerAway) {
    const struct {
        std::string savedAt;
        std::int64_t startsAtMs;
    } cases[] = {
        {"", 11000}, {SecondsAgo(2min), 11000}, {SecondsAgo(3h), 4000}, {SecondsAgo(48h), 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.savedAt);
        Setting("position", "14000");
        Setting("length", "30000");
        Setting("savedat", c.savedAt);
        OpenBook(1, "whole");
        Press(session.playButton);
        EXPECT_NEAR(static_cast<double>(PlayingFrom()), c.startsAtMs, 700);
        NextCase();
    }
}

// A book opened again (from the shelf or the results) starts before its place by the
// lead-in of the time since the shelf last saw it listened to; a book not on the shelf
// as after minutes.
TEST_F(ResumeAndSleepTest, ABookOpenedAgainStartsFurtherBackTheLongerAway) {
    const struct {
        std::optional<std::chrono::seconds> away;
        std::int64_t startsAtMs;
    } cases[] = {{std::nullopt, 11000}, {2min, 11000}, {3h, 4000}, {48h, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.away ? c.away->count() : -1);
        OpenBook(1, "whole");
        if (c.away) PutBookFirst({.id = "b1", .lastListened = std::stoll(SecondsAgo(*c.away))});
        BookPlace place;
        place.positionMs = 14000;
        WriteBookPlace("b1", place);
        EnterBookPlace(session, "b1");
        Press(session.playButton);
        EXPECT_NEAR(static_cast<double>(PlayingFrom()), c.startsAtMs, 700);
        // Listened to just now: the shelf says so.
        ASSERT_TRUE(FindShelfBook("b1"));
        EXPECT_LT(TimeAwayFromBook("b1", std::stoll(SecondsAgo(0s))), 60s);
        NextCase();
        RemoveFromShelf("b1");
    }
}

// A pause of seconds resumes where it stood; one of two hours (its time moved back)
// resumes 10 s before.
TEST_F(ResumeAndSleepTest, LongPauseResumesALittleBefore) {
    OpenBook(1, "whole");
    Press(session.playButton);
    PlayingFrom();
    SeekChapterTo(session, 13000);
    ASSERT_TRUE(WaitFor([&] { return session.player.GetPositionMs() >= 13100; }));
    Press(session.pauseButton);
    const std::int64_t paused = session.player.GetPositionMs();
    Press(session.playButton);
    EXPECT_NEAR(static_cast<double>(PlayingFrom()), paused, 400);
    Press(session.pauseButton);
    const std::int64_t pausedAgain = session.player.GetPositionMs();
    session.watch.pausedAt = std::chrono::system_clock::now() - 2h;
    Press(session.playButton);
    ASSERT_TRUE(WaitFor([&] {
        return session.player.Mode() == StreamMode::Playing &&
               session.player.GetPositionMs() < pausedAgain - 5000;
    }));
    EXPECT_NEAR(static_cast<double>(session.player.GetPositionMs()), pausedAgain - 10000, 700);
}

// 15 "minutes" of 400 ms with a 2 s fade: a click before the fade changes nothing; a
// click, and later a key, in the fade call it off and start the whole time again.
TEST_F(ResumeAndSleepTest, KeyOrClickInTheLastMinuteRestartsTheSleepTimer) {
    SetSleepTimerTimings(session, {.minute = 400ms, .fade = 2s});
    Setting("voice", "800");
    OpenBook(1, "long");
    Press(session.playButton);
    PlayingFrom();
    SetSleepTimer(session, {.minutes = 15});
    ASSERT_TRUE(WaitFor([&] { return *SleepTimeLeft(session) < 5500ms; }));
    const auto before = SleepTimeLeft(session);
    OnElementPressed(session, 0);
    EXPECT_EQ(SleepTimeLeft(session), before);

    const auto fading = [&] { return std::atoi(session.player.GetVolumeText().c_str()) < 800; };
    ASSERT_TRUE(WaitFor(fading, 20s));
    OnElementPressed(session, 0);
    EXPECT_EQ(SleepTimeLeft(session), 6000ms);
    EXPECT_EQ(session.player.GetVolumeText(), "800");
    EXPECT_EQ(session.playRequested, true);

    ASSERT_TRUE(WaitFor(fading, 20s));
    OnPlayerKeyDown(session, 0x10, 0);  // shift alone: no action of its own
    EXPECT_EQ(SleepTimeLeft(session), 6000ms);
    EXPECT_EQ(session.player.GetVolumeText(), "800");
}

// "播完 2 集后" in a book of three: the first two chapters play to their ends, then
// playback stops with the third waiting at its beginning, and the timer is off.
TEST_F(ResumeAndSleepTest, StopsAfterTheChosenNumberOfChapters) {
    OpenBook(3, "short");
    Press(session.playButton);
    PlayingFrom();
    SetSleepTimer(session, {.chapters = 2});
    EXPECT_EQ(SleepTimerChoiceText(CurrentSleepTimer(session)), "播完 2 集后");
    EXPECT_NE(win::GetWindowText(Handle()).find("还剩 2 集"), std::string::npos);
    ASSERT_TRUE(WaitFor([&] { return session.chapterIndex == 1 && PlayingFrom() >= 0; }, 30s));
    EXPECT_TRUE(session.playRequested);
    ASSERT_TRUE(WaitFor([&] { return !session.playRequested; }, 30s));
    EXPECT_EQ(session.chapterIndex, 2);
    EXPECT_EQ(session.player.Mode(), StreamMode::NotOpen);
    EXPECT_EQ(CurrentSleepTimer(session), SleepTimerChoice());
    // Every choice of chapters is on offer.
    int chapterChoices = 0;
    for (const SleepTimerChoice& choice : SleepTimerChoices())
        chapterChoices += choice.chapters > 0;
    EXPECT_EQ(chapterChoices, kMaxSleepChapters);
}

}  // namespace
