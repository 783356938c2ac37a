// Opening a book from the search window while the playback sequence's status timer
// ticks: the messages dispatched during the opening must not move the sequence on the
// list being replaced.

#include <QTreeWidget>
#include <chrono>
#include <filesystem>
#include <thread>

#include "catalogue/book_page.h"
#include "catalogue/list_view.h"
#include "catalogue/search_window.h"
#include "catalogue/site_search.h"
#include "loopback_server.h"
#include "platform/fs/files.h"
#include "player_fixture.h"

namespace {

class BookOpeningTest : public PlayerWindowTest {
  protected:
    void SetUp() override {
        PlayerWindowTest::SetUp();
        MakeCaches();
        // The cover answers slowly: the opening dispatches messages while it waits.
        site.http.Get("/cover.jpg", [](const httplib::Request&, httplib::Response& response) {
            std::this_thread::sleep_for(std::chrono::milliseconds(400));
            response.set_content("", "image/jpeg");
        });
        site.ServePage("/book/77", "<div class=\"d-cover d-book-cover\"><img src=\"" +
                                       site.Url("/cover.jpg") + "\" alt=\"\"></div>");
        ASSERT_TRUE(site.Start());
        Setting("site", "127.0.0.1:" + std::to_string(site.Port()));
    }
    void TearDown() override {
        delete searchWindow.data();
        PlayerWindowTest::TearDown();
    }

    support::LoopbackServer site;
    // What the player was told, kept for the fixture's own stop at the end.
    std::vector<std::string> commands;
    int ticks = 0;
};

// The old book's stream ends once the opening has named the new book, and the status
// timer ticks all through the opening. Without a hold a tick would start the old book's next
// chapter once the settings already name the new book.
TEST_F(BookOpeningTest, TheSequenceStandsStillWhileTheListIsReplaced) {
    ASSERT_TRUE(fs::WriteWholeFile(CachePath(ChapterListCache("77")),
                                   "新一|http://new/1.mp3*新二|http://new/2.mp3"));
    Open();
    chapterList = {
        {"旧一", "http://old/1.mp3"}, {"旧二", "http://old/2.mp3"}, {"旧三", "http://old/3.mp3"}};
    chapterIndex = 0;
    player = MciPlayer([this](const std::string& command, char* reply, unsigned size) {
        commands.push_back(command);
        if (command.starts_with("status MM position")) ++ticks;
        // The old book's stream ends once the settings name the new book.
        const bool ended = ReadSetting("albumid") == "77";
        const std::string answer =
            command == "status MM mode" ? (ended ? "stopped" : "playing") : "";
        if (reply && size > answer.size()) std::snprintf(reply, size, "%s", answer.c_str());
        return 0;
    });
    player.SetDeviceType("mp3");
    SetStatusTimer(5);

    LoadSearchWindow(window.get());
    ASSERT_TRUE(searchWindow);
    AppendRow(searchWindow->bookList, {"77", "新书", "作者", "播音"});
    searchWindow->bookList->setCurrentItem(searchWindow->bookList->topLevelItem(0));
    OpenSelectedBook();
    const int ticksDuringTheOpening = ticks;
    SetStatusTimer(0);

    // The timer did tick while the opening waited, and no tick moved on.
    EXPECT_GT(ticksDuringTheOpening, 0);
    for (const std::string& command : commands)
        EXPECT_EQ(command.find("http://old/"), std::string::npos) << command;
    EXPECT_EQ(chapterList.Count(), 2);
    EXPECT_EQ(chapterIndex, 0);
    EXPECT_EQ(streamUrl, "http://new/1.mp3");
    EXPECT_EQ(ReadSetting("url"), "http://new/1.mp3");
    EXPECT_EQ(ReadSetting("episode"), "新一");
    EXPECT_FALSE(PlaybackSequenceHeld());
    // Afterwards the sequence moves on the new list.
    OnStatusTick();
    EXPECT_EQ(chapterIndex, 1);
    EXPECT_EQ(ReadSetting("url"), "http://new/2.mp3");
}

}  // namespace
