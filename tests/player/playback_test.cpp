// The playback sequence over a book's chapters, served on loopback, and the status timer.

#include "chapter_server.h"
#include "player/player_input.h"
#include "player/player_session.h"
#include "player_fixture.h"
#include "state/book_places.h"

namespace {

TEST(ChapterEntries, SplitIntoTitleAndAddress) {
    const struct {
        const char* entry;
        const char* title;
        const char* address;
    } cases[] = {
        {"第一集|http://a/1.mp3", "第一集", "http://a/1.mp3"},
        {"a|b|http://a/2.mp3", "a", "b|http://a/2.mp3"},  // the title ends at the first "|"
        {"第\r\n二集|u", "第二集", "u"},                  // line breaks leave the title
        {"no separator", "", ""},
        {"|", "", ""},
        {"", "", ""},
    };
    for (const auto& c : cases) {
        const ChapterEntry chapter = ParseChapterEntry(c.entry);
        EXPECT_EQ(OneLineTitle(chapter.name), c.title) << c.entry;
        EXPECT_EQ(chapter.address, c.address) << c.entry;
    }
}

TEST(StatusReadOut, DropsTheHundredths) {
    EXPECT_EQ(TimeReadOut("01:05:37", "23:40:02"), "01:05 / 23:40");
    EXPECT_EQ(TimeReadOut("100:00:00", "00:00:00"), "100:00 / 00:00");
    EXPECT_EQ(TimeReadOut("", "x"), " / ");
}

class PlaybackTest : public PlayerWindowTest {
  protected:
    void OpenBook(int chapters, int index) {
        session.chapterList.Clear();
        for (int i = 1; i <= chapters; ++i) {
            session.chapterList.Append(
                {"第" + std::to_string(i) + "集", server.Url("/" + std::to_string(i) + ".mp3")});
        }
        Setting("album", "测试之书");
        Setting("url", server.Url("/1.mp3"));
        Open();
        session.chapterIndex = index;
    }
    // Centiseconds of the player's position now.
    int Position() {
        const std::string text = session.player.GetPositionText();
        int minutes = 0, seconds = 0, hundredths = 0;
        if (std::sscanf(text.c_str(), "%d:%d:%d", &minutes, &seconds, &hundredths) != 3) return -1;
        return minutes * 6000 + seconds * 100 + hundredths;
    }
    void Click(ElementId button) { OnElementReleased(session, button, button); }

    ChapterServer server;
};

TEST_F(PlaybackTest, PlayShowsTheTimePauseKeepsThePlaceAndPlayResumes) {
    OpenBook(2, 0);
    Click(session.playButton);
    EXPECT_EQ(session.skin.GetElementVisible(session.pauseButton), 1);
    EXPECT_EQ(session.skin.GetElementVisible(session.playButton), 0);
    EXPECT_EQ(StatusTimerPeriod(session), 500);
    ASSERT_TRUE(WaitFor([&] { return Position() >= 100; }));
    ASSERT_TRUE(WaitFor([&] {
        return session.timeText != "00:00 / 00:00" && session.timeText.ends_with("/ 00:04");
    }));
    EXPECT_EQ(session.skin.GetElementText(session.timeElement), session.timeText);
    EXPECT_EQ(win::GetWindowText(Handle()), "测试之书 / 暂无，请点击播放！");

    Click(session.pauseButton);
    EXPECT_EQ(StatusTimerPeriod(session), 0);
    EXPECT_EQ(session.skin.GetElementVisible(session.playButton), 1);
    EXPECT_EQ(session.skin.GetElementZOrder(session.playButton), 100);
    EXPECT_EQ(session.skin.GetElementZOrder(session.pauseButton), 99);
    const int paused = Position();
    const std::string shown = session.timeText;
    win::DispatchMessagesFor(700);
    EXPECT_LE(Position() - paused, 5);   // at a standstill
    EXPECT_EQ(session.timeText, shown);  // and the read-out with it

    Click(session.playButton);
    // Resumed where it stood, not from the beginning.
    EXPECT_GE(Position(), paused - 5);
    ASSERT_TRUE(WaitFor([&] { return Position() > paused + 20; }));
    EXPECT_EQ(session.chapterIndex, 0);
}

TEST_F(PlaybackTest, EndOfAChapterStartsTheNextAndRemembersIt) {
    OpenBook(2, 0);
    Click(session.playButton);
    ASSERT_TRUE(WaitFor([&] { return session.chapterIndex == 1; }));
    EXPECT_EQ(session.chapterTitle, "第2集");
    EXPECT_EQ(session.skin.GetElementText(session.chapterTitleElement), "第2集");
    EXPECT_EQ(session.streamUrl, server.Url("/2.mp3"));
    EXPECT_EQ(ReadSetting("episodeid"), "1");
    EXPECT_EQ(ReadSetting("episode"), "第2集");
    EXPECT_EQ(ReadSetting("url"), server.Url("/2.mp3"));
    EXPECT_EQ(StatusTimerPeriod(session), 500);
    EXPECT_EQ(session.skin.GetElementVisible(session.pauseButton), 1);
    // The next tick brings the caption up to date; the book title stays.
    ASSERT_TRUE(WaitFor([&] { return win::GetWindowText(Handle()) == "测试之书 / 第2集"; }));
    ASSERT_TRUE(WaitFor([&] { return session.player.Mode() == StreamMode::Playing; }));
}

// The last chapter heard to its end ends the book: the play button, the read-out says
// the book is over (or, still being published, that no newer chapter is out), the
// place stays at the end for this book, and play starts the chapter again.
TEST_F(PlaybackTest, TheEndOfTheLastChapterEndsTheBook) {
    const struct {
        const char* serialize;
        std::string_view readOut;
    } cases[] = {{"0", kBookFinishedText}, {"1", kNewestChapterText}};
    for (const auto& c : cases) {
        RemoveSettings();
        Setting("serialize", c.serialize);
        Setting("albumid", "77");
        OpenBook(2, 0);
        session.chapterIndex = 1;
        StartChapter(session);
        ASSERT_TRUE(WaitFor([&] { return session.player.Mode() == StreamMode::Playing; }))
            << c.serialize;
        ASSERT_TRUE(WaitFor([&] {
            return session.skin.GetElementVisible(session.playButton) == 1;
        })) << c.serialize;
        EXPECT_EQ(session.skin.GetElementVisible(session.pauseButton), 0);
        EXPECT_EQ(session.timeText, c.readOut);
        EXPECT_EQ(session.skin.GetElementText(session.timeElement), c.readOut);
        EXPECT_EQ(StatusTimerPeriod(session), 0);
        EXPECT_EQ(CurrentPlaybackState(session), PlaybackState::Stopped);
        EXPECT_EQ(session.chapterIndex, 1);
        // The place is the chapter's end, in the settings and for the book.
        const std::int64_t end = ReadSettingNumber("position");
        EXPECT_GT(end, 3500) << c.serialize;
        EXPECT_EQ(ReadSettingNumber("length"), end);
        EXPECT_EQ(ChapterPositionMs(session), end);
        EXPECT_EQ(ReadBookPlace("77").value_or(BookPlace()).positionMs, end);
        EXPECT_EQ(session.skin.GetElementVisible(session.progressFill), 1);

        // Play hears the chapter again from its beginning.
        Click(session.playButton);
        EXPECT_EQ(session.skin.GetElementVisible(session.pauseButton), 1);
        ASSERT_TRUE(WaitFor([&] { return Position() > 0; })) << c.serialize;
        EXPECT_LT(Position(), 300) << c.serialize;
        NextCase();
    }
}

// At either end of the list, and with no list or a stale index, next and previous only
// stop and close the stream.
TEST_F(PlaybackTest, NextAndPreviousAtTheEndsOnlyStop) {
    const struct {
        int chapters, index;
        bool next;
    } cases[] = {{5, 4, true}, {5, 0, false}, {0, 0, true}, {0, 0, false},
                 {2, 7, true}, {2, 7, false}, {2, -3, true}};
    for (const auto& c : cases) {
        const std::string label = std::to_string(c.chapters) + "/" + std::to_string(c.index) +
                                  (c.next ? " next" : " previous");
        RemoveSettings();
        OpenBook(c.chapters, c.index);
        Click(session.playButton);
        ASSERT_TRUE(WaitFor([&] { return session.player.Mode() == StreamMode::Playing; })) << label;
        const std::string titleShown = session.skin.GetElementText(session.chapterTitleElement);
        const ElementId titleElement = session.chapterTitleElement;
        c.next ? NextChapter(session) : PreviousChapter(session);
        EXPECT_EQ(StatusTimerPeriod(session), 0) << label;
        EXPECT_NE(session.player.Mode(), StreamMode::Playing) << label;
        EXPECT_NE(session.player.Mode(), StreamMode::Paused) << label;
        EXPECT_EQ(session.chapterIndex, c.index) << label;
        EXPECT_EQ(session.chapterTitleElement, titleElement) << label;
        EXPECT_EQ(session.skin.GetElementText(session.chapterTitleElement), titleShown) << label;
        EXPECT_EQ(session.skin.GetElementVisible(session.pauseButton), 1) << label;
        EXPECT_EQ(ReadSetting("episodeid"), "") << label;
        NextCase();
    }
}

TEST_F(PlaybackTest, NextAndPreviousMoveOneChapterEvenWhilePaused) {
    OpenBook(3, 1);
    Click(session.playButton);
    Click(session.pauseButton);
    NextChapter(session);
    EXPECT_EQ(session.chapterIndex, 2);
    EXPECT_EQ(StatusTimerPeriod(session), 500);
    EXPECT_EQ(session.skin.GetElementVisible(session.pauseButton), 1);
    ASSERT_TRUE(WaitFor([&] { return session.player.Mode() == StreamMode::Playing; }));
    PreviousChapter(session);
    PreviousChapter(session);
    EXPECT_EQ(session.chapterIndex, 0);
    EXPECT_EQ(ReadSetting("episodeid"), "0");
    EXPECT_EQ(ReadSetting("episode"), "第1集");
    // The title element is made afresh at its home place each time.
    EXPECT_EQ(session.skin.GetElementX(session.chapterTitleElement), 157);
    EXPECT_EQ(session.skin.GetElementCount(), 19);
}

TEST_F(PlaybackTest, TitleWithALineBreakShowsOnOneLine) {
    OpenBook(1, 0);
    session.chapterList.Append({"第二\r\n集", server.Url("/2.mp3")});
    NextChapter(session);
    EXPECT_EQ(session.chapterTitle, "第二集");
    EXPECT_EQ(session.skin.GetElementText(session.chapterTitleElement), "第二集");
    EXPECT_EQ(ReadSetting("episode"), "第二集");
}

// A book opened before its chapters were listed: once the list has arrived, play starts
// the current chapter rather than showing the pause button over silence.
TEST_F(PlaybackTest, PlayAfterTheListArrivedStartsTheCurrentChapter) {
    OpenBook(3, 0);
    session.streamUrl.clear();
    session.chapterIndex = 1;
    Click(session.playButton);
    EXPECT_EQ(session.streamUrl, server.Url("/2.mp3"));
    EXPECT_EQ(ReadSetting("url"), server.Url("/2.mp3"));
    EXPECT_TRUE(WaitFor([&] { return session.player.Mode() == StreamMode::Playing; }));
    EXPECT_EQ(session.skin.GetElementVisible(session.pauseButton), 1);
}

// Play with no book opened yet says so and opens the search window; a book whose
// chapters have not come yet says that. Neither shows the pause button over silence.
TEST_F(PlaybackTest, PlayWithNothingToPlaySaysWhy) {
    int loads = 0;
    session.loadSearchWindow = [&] { ++loads; };
    Open();
    Click(session.playButton);
    EXPECT_EQ(loads, 1);
    EXPECT_EQ(session.skin.GetElementText(session.timeElement), kSearchFirstText);
    EXPECT_EQ(session.skin.GetElementVisible(session.playButton), 1);
    EXPECT_EQ(StatusTimerPeriod(session), 0);
    NextCase();

    Setting("albumid", "77");
    Open();
    Click(session.playButton);
    EXPECT_EQ(loads, 1);
    EXPECT_EQ(session.skin.GetElementText(session.timeElement), kChaptersComingText);
    EXPECT_EQ(session.skin.GetElementVisible(session.playButton), 1);
    session.loadSearchWindow = nullptr;
}

// A cache file may name anything; only an http(s) address without separators is
// opened. The fixture file itself would play if it were opened.
TEST_F(PlaybackTest, OnlyStreamAddressesAreOpened) {
    const std::string local = PLAYER_TEST_MP3;
    for (const std::string& address :
         {local, "file://" + local, server.Url("/2.mp3") + "|" + local}) {
        RemoveSettings();
        OpenBook(1, 0);
        session.chapterList.Append({"本地", address});
        NextChapter(session);
        EXPECT_EQ(session.chapterIndex, 1) << address;
        EXPECT_EQ(ReadSetting("url"), address);
        EXPECT_EQ(StatusTimerPeriod(session), 0) << address;
        EXPECT_EQ(session.skin.GetElementVisible(session.playButton), 1) << address;
        Click(session.playButton);
        win::DispatchMessagesFor(300);
        EXPECT_NE(session.player.Mode(), StreamMode::Playing) << address;
    }
}

}  // namespace
