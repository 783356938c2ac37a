// Keeping the listener's place: the position across a restart, streams that drop, fail
// or never answer, served on loopback.

#include "chapter_server.h"
#include "platform/mci/mci.h"
#include "player/player_input.h"
#include "player_fixture.h"
#include "silent_server.h"

namespace {

using namespace std::chrono_literals;

using support::SilentServer;

class RecoveryTest : public PlayerWindowTest {
  protected:
    void SetUp() override {
        PlayerWindowTest::SetUp();
        mci::SetAudioOutput(mci::AudioOutput::Fake);
    }
    // A book of chapters at these addresses, its settings naming chapter `index`.
    void OpenBook(const std::vector<std::string>& addresses, int index) {
        session.chapterList.Clear();
        for (std::size_t i = 0; i < addresses.size(); ++i)
            session.chapterList.Append({"第" + std::to_string(i + 1) + "集", addresses[i]});
        Setting("episodeid", std::to_string(index));
        Setting("url", addresses[index]);
        Open();
        session.chapterIndex = index;
    }
    void Click(ElementId button) { OnElementReleased(session, button, button); }

    ChapterServer server;
};

// Played to about 6 s of 16, then the program ends; at the next start the read-out shows the
// place and play resumes a few seconds before it. A place within 5 s of the end starts
// the next chapter instead.
TEST_F(RecoveryTest, PlaceInsideTheChapterSurvivesARestart) {
    const std::vector<std::string> book = {server.Url("/long1.mp3"), server.Url("/long2.mp3")};
    OpenBook(book, 0);
    Click(session.playButton);
    ASSERT_TRUE(WaitFor([&] { return session.player.GetPositionMs() >= 6000; }, 30s));
    SavePosition(session);  // what the exit routine does
    const std::int64_t saved = std::stoll(ReadSetting("position"));
    EXPECT_GE(saved, 6000);
    EXPECT_GT(std::stoll(ReadSetting("length")), 16000);
    // The next start has the book's chapters as its cache would give them.
    const ChapterList chapters = session.chapterList;
    NextCase();

    session.chapterList = chapters;
    Open();
    EXPECT_EQ(session.timeText.substr(0, 5), CentisecondText(saved).substr(0, 5));
    EXPECT_EQ(session.timeText.substr(5), " / 00:16");
    Click(session.playButton);
    ASSERT_TRUE(WaitFor([&] {
        return session.player.Mode() == StreamMode::Playing && session.player.GetPositionMs() > 0;
    }));
    const std::int64_t resumed = session.player.GetPositionMs();
    EXPECT_GE(resumed, saved - 4000);
    EXPECT_LE(resumed, saved - 2000);
    EXPECT_EQ(session.chapterIndex, 0);
    // The stream was asked for from near there, not played through from its start.
    EXPECT_TRUE(WaitFor([&] {
        const auto requests = server.Requests();
        return requests.size() >= 2 && requests.back().Header("Range").starts_with("bytes=");
    }));
    NextCase();

    // Heard to within 5 s of its end: the next chapter.
    Setting("position", "12000");
    Setting("length", "16300");
    session.chapterList = chapters;
    Open();
    Click(session.playButton);
    EXPECT_EQ(session.chapterIndex, 1);
    EXPECT_EQ(ReadSetting("episodeid"), "1");
}

// The connection drops at 40 %, then the site answers 503 for 2 s: the same chapter is
// asked for again from about where it dropped, only then does the next one follow.
TEST_F(RecoveryTest, DroppedStreamResumesWhereItDroppedThenAdvances) {
    SetRecoveryTimings(session, {.stall = 5s,
                                 .backOff = {300ms, 600ms, 1200ms},
                                 .every = 1s,
                                 .giveUpAfter = 30s,
                                 .saveEvery = 5s});
    OpenBook({server.Url("/drops.mp3"), server.Url("/2.mp3")}, 0);
    Click(session.playButton);
    bool sawReconnecting = false;
    ASSERT_TRUE(WaitFor(
        [&] {
            sawReconnecting |= session.timeText == kReconnectingText;
            return session.chapterIndex == 1;
        },
        60s));
    EXPECT_TRUE(sawReconnecting);
    ASSERT_TRUE(WaitFor([&] { return server.Requests().back().path == "/2.mp3"; }));

    const auto requests = server.Requests();
    const std::size_t size = server.shortChapter.size();
    std::size_t resumedAt = 0;
    bool resumedBeforeNext = false;
    for (const auto& request : requests) {
        if (request.path == "/2.mp3") break;
        if (request.path == "/drops.mp3" && request.Header("Range").starts_with("bytes=")) {
            resumedAt = std::stoul(request.Header("Range").substr(6));
            resumedBeforeNext = true;
        }
    }
    ASSERT_TRUE(resumedBeforeNext);
    // From where the listener had got to: playback runs a little behind the download.
    EXPECT_GE(resumedAt, size * 1 / 10);
    EXPECT_LE(resumedAt, size * 4 / 10);
    EXPECT_EQ(ReadSetting("episodeid"), "1");
}

// A site that is down and a server that never answers: three starts of the chapter
// fail in a row; the player stays on it, says why, keeps it in the settings, and takes
// every press at once.
TEST_F(RecoveryTest, FailingChapterStaysAndSaysWhy) {
    constexpr auto kPressBound = 750ms;
    SilentServer silent;
    // Only the silent server needs the stall watch, and a short one keeps the test short;
    // the others must end for their own reason, and keep the program's watch time so
    // that no slow run ends them by the watch instead.
    const struct {
        std::string address;
        const char* readOut;
        std::chrono::milliseconds stall;
    } cases[] = {
        {"http://127.0.0.1:1/1.mp3", "无法连接", 10s},
        {silent.Url("/1.mp3"), "无响应", 1s},
        {server.Url("/missing"), "无法播放本集", 10s},  // not found: never tried again
    };
    for (const auto& c : cases) {
        SetRecoveryTimings(session, {.stall = c.stall,
                                     .backOff = {100ms, 200ms},
                                     .every = 300ms,
                                     .giveUpAfter = 2s,
                                     .saveEvery = 5s});
        OpenBook({server.Url("/0.mp3"), c.address, server.Url("/2.mp3")}, 1);
        StartChapter(session);
        for (int start = 0; start < 3; ++start) {
            ASSERT_TRUE(WaitFor(
                [&] { return session.skin.GetElementVisible(session.playButton) == 1; }, 30s))
                << c.address << " start " << start;
            EXPECT_EQ(session.timeText, c.readOut)
                << c.address << " start " << start << ": " << win::GetWindowText(Handle());
            EXPECT_NE(win::GetWindowText(Handle()).find(" - "), std::string::npos);
            EXPECT_EQ(session.chapterIndex, 1);
            EXPECT_EQ(ReadSetting("episodeid"), "1");
            EXPECT_EQ(ReadSetting("url"), c.address);
            // Play tries again at once, and pause is taken at once while it does. A press
            // held up by the site would wait for a server that never answers; the bound
            // leaves room for a slow sanitizer build.
            auto pressed = std::chrono::steady_clock::now();
            Click(session.playButton);
            EXPECT_LT(std::chrono::steady_clock::now() - pressed, kPressBound);
            EXPECT_EQ(session.skin.GetElementVisible(session.pauseButton), 1);
            if (start == 1) {
                pressed = std::chrono::steady_clock::now();
                Click(session.pauseButton);
                EXPECT_LT(std::chrono::steady_clock::now() - pressed, kPressBound);
                EXPECT_EQ(session.skin.GetElementVisible(session.playButton), 1);
                Click(session.playButton);
            }
        }
        ASSERT_TRUE(
            WaitFor([&] { return session.skin.GetElementVisible(session.playButton) == 1; }, 30s));
        EXPECT_EQ(session.chapterIndex, 1);
        for (const auto& request : server.Requests()) EXPECT_NE(request.path, "/2.mp3");
        NextCase();
        RemoveSettings();
    }
}

}  // namespace
