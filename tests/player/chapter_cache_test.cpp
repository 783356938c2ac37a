// The next chapters on disk, on loopback sites: fetched while a chapter plays, played
// from their files once complete (the site may be gone by then), downloaded ahead for
// listening offline, kept within the folder's bound, and never used when cut short.

#include "player/chapter_cache.h"

#include <atomic>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

#include "loopback_server.h"
#include "platform/mci/mci.h"
#include "platform/win/menus.h"
#include "player/player_input.h"
#include "player/player_menu.h"
#include "player_fixture.h"
#include "raw_server.h"
#include "state/audio_cache.h"

namespace {

using namespace std::chrono_literals;

// Chapters /c<n>.mp3, each the four-second fixture; once `down`, every request gets 503.
class BookSite : public support::LoopbackServer {
  public:
    BookSite() {
        std::ifstream file(PLAYER_TEST_MP3, std::ios::binary);
        std::ostringstream bytes;
        bytes << file.rdbuf();
        chapter = bytes.str();
        http.Get(R"(/c\d+\.mp3)", [this](const httplib::Request&, httplib::Response& response) {
            if (down) {
                response.status = 503;
                return;
            }
            response.set_content(chapter, "audio/mpeg");
        });
        Start();
    }
    // Requests for `path` so far.
    int Count(const std::string& path) const {
        int count = 0;
        for (const auto& request : Requests()) count += request.path == path;
        return count;
    }
    std::string chapter;
    std::atomic<bool> down{false};
};

// The command of the item of the player menu's "离线下载" submenu whose text starts so,
// and whether it can be chosen; none when there is no such item.
struct DownloadItem {
    win::UINT command = 0;
    bool enabled = false;
};
std::optional<DownloadItem> FindDownloadItem(PlayerSession& session,
                                             std::string_view startingWith) {
    win::HMENU menu = MakePlayerMenu(session);
    std::optional<DownloadItem> found;
    for (int i = 0; i < win::GetMenuItemCount(menu) && !found; ++i) {
        if (!win::GetMenuString(menu, i, win::MF_BYPOSITION).starts_with("离线下载")) continue;
        win::HMENU download = win::GetSubMenu(menu, i);
        for (int j = 0; j < win::GetMenuItemCount(download) && !found; ++j) {
            if (win::GetMenuString(download, j, win::MF_BYPOSITION).starts_with(startingWith)) {
                found = DownloadItem{
                    win::GetMenuItemID(download, j),
                    !(win::GetMenuState(download, j, win::MF_BYPOSITION) & win::MF_GRAYED)};
            }
        }
    }
    win::DestroyMenu(menu);
    return found;
}

class ChapterCacheTest : public PlayerWindowTest {
  protected:
    void SetUp() override {
        PlayerWindowTest::SetUp();
        mci::SetAudioOutput(mci::AudioOutput::Fake);
        MakeCaches();
    }
    void TearDown() override {
        DetachChapterCache(session);
        PlayerWindowTest::TearDown();
    }
    // Book "b1" of chapters at `addresses` (the site's /c<i>.mp3 when none), chapter 0
    // current, the cache attached.
    void OpenBook(int count, ChapterCacheOptions options = {},
                  std::vector<std::string> addresses = {}) {
        for (int i = 0; i < count; ++i) {
            if (static_cast<int>(addresses.size()) <= i)
                addresses.push_back(site.Url("/c" + std::to_string(i) + ".mp3"));
            session.chapterList.Append({"第" + std::to_string(i + 1) + "集", addresses[i]});
        }
        Setting("albumid", "b1");
        Setting("episodeid", "0");
        Setting("url", addresses[0]);
        Open();
        session.chapterIndex = 0;
        options.holdCheck = 100ms;
        AttachChapterCache(session, options);
    }
    std::string Address(int index) { return session.chapterList.At(index)->address; }
    bool OnDisk(int index) {
        return CompleteChapterFile(AudioCacheFolder(), "b1", index, Address(index)).has_value();
    }
    bool Playing() {
        return session.player.Mode() == StreamMode::Playing && session.player.GetPositionMs() > 300;
    }
    bool DownloadDone() {
        const DownloadProgress progress = OfflineDownloadProgress(session);
        return !progress.running && !ChapterDownloadRunning(session);
    }

    BookSite site;
};

// Chapter 2 is on disk while chapter 1 still plays; the site then goes down, and chapter
// 2 plays to its end from the file: the site saw one request for it (the download), no
// reconnect, and the read-out never said it was reconnecting.
TEST_F(ChapterCacheTest, NextChapterPlaysFromItsFileWithTheSiteDown) {
    OpenBook(3);
    OnElementReleased(session, session.playButton, session.playButton);
    ASSERT_TRUE(WaitFor([&] { return OnDisk(1) && session.chapterIndex == 0 && Playing(); }, 30s));
    ASSERT_TRUE(WaitFor([&] { return session.chapterIndex == 1 && Playing(); }, 30s));
    site.down = true;
    bool reconnected = false;
    ASSERT_TRUE(WaitFor(
        [&] {
            reconnected |= session.watch.health == StreamHealth::Reconnecting ||
                           session.timeText == kReconnectingText;
            return session.chapterIndex == 2;
        },
        30s));
    EXPECT_FALSE(reconnected);
    EXPECT_EQ(site.Count("/c1.mp3"), 1);
    for (const auto& request : site.Requests()) {
        if (request.path == "/c1.mp3") {
            EXPECT_TRUE(request.Header("Range").empty());
        }
    }
}

// Chapter 1 plays from the network while its own file completes (the download comes a
// few seconds late); from then on it plays from the file, from the place it had
// reached: never from its start, no reconnect, the site's stream not asked for again.
// The site stops serving the stream after the switch, and the chapter plays to its end.
TEST_F(ChapterCacheTest, MidChapterTheCompleteFileTakesOverFromTheNetwork) {
    const std::string chapter = site.chapter + site.chapter + site.chapter + site.chapter;
    constexpr std::size_t kPiece = 500;  // each 100 ms: a little faster than it plays
    std::atomic<int> streamRequests{0};
    std::atomic<bool> streamLeft{false};
    support::LoopbackServer slowSite;
    slowSite.http.Get("/b0.mp3", [&](const httplib::Request& request, httplib::Response& response) {
        // The download comes with the catalogue's Referer; the player's stream without.
        if (!request.get_header_value("Referer").empty()) {
            std::this_thread::sleep_for(3s);
            response.set_content(chapter, "audio/mpeg");
            return;
        }
        ++streamRequests;
        if (streamLeft) {
            response.status = 503;
            return;
        }
        response.set_content_provider(
            chapter.size(), "audio/mpeg",
            [&](std::size_t offset, std::size_t length, httplib::DataSink& sink) {
                std::this_thread::sleep_for(100ms);
                // The player went away: the site serves the stream no more.
                if (!sink.is_writable() ||
                    !sink.write(chapter.data() + offset, std::min(length, kPiece))) {
                    streamLeft = true;
                    return false;
                }
                return true;
            });
    });
    slowSite.Start();
    OpenBook(2, {}, {slowSite.Url("/b0.mp3"), site.Url("/c1.mp3")});
    OnElementReleased(session, session.playButton, session.playButton);
    ASSERT_TRUE(WaitFor([&] { return Playing(); }, 30s));

    std::int64_t heardBeforeFile = 0;
    std::int64_t lowestFromFile = INT64_MAX;
    bool reconnected = false;
    ASSERT_TRUE(WaitFor(
        [&] {
            if (session.chapterIndex != 0) return true;
            const std::int64_t position = session.player.GetPositionMs();
            const bool onDisk = OnDisk(0);
            if (!onDisk)
                heardBeforeFile = std::max(heardBeforeFile, position);
            else if (session.player.Mode() == StreamMode::Playing && position > 0)
                lowestFromFile = std::min(lowestFromFile, position);
            reconnected |= session.watch.health == StreamHealth::Reconnecting ||
                           session.timeText == kReconnectingText;
            return false;
        },
        60s));
    // The file comes 3 s in: well into the chapter, with room for a slow (sanitizer) build.
    EXPECT_GT(heardBeforeFile, 1500);
    // On from about where it was, not from the start.
    EXPECT_GE(lowestFromFile, heardBeforeFile - 1000);
    EXPECT_TRUE(streamLeft);
    EXPECT_FALSE(reconnected);
    EXPECT_EQ(streamRequests.load(), 1);
}

// "下载后面 10 集" of 11 chapters: progress is told as it goes; with the site down
// afterwards, each of the ten plays, and the site hears nothing more.
TEST_F(ChapterCacheTest, TenChaptersDownloadedPlayWithTheSiteDown) {
    OpenBook(11);
    std::vector<std::string> said;
    AddDownloadListener(
        session, [&] { said.push_back(DownloadProgressText(OfflineDownloadProgress(session))); });
    const auto item = FindDownloadItem(session, "下载后面 10 集");
    ASSERT_TRUE(item && item->enabled);
    EXPECT_FALSE(FindDownloadItem(session, "取消下载")->enabled);
    DoPlayerMenuCommand(session, item->command);
    ASSERT_TRUE(WaitFor([&] { return DownloadDone(); }, 60s));
    EXPECT_EQ(OfflineDownloadProgress(session).done, 10);
    EXPECT_EQ(DownloadedChapters("b1").chapters, 10);
    EXPECT_FALSE(OnDisk(0));
    ASSERT_FALSE(said.empty());
    EXPECT_EQ(said.front(), "正在下载 0/10 集");
    EXPECT_EQ(said.back(), "已下载 10 集");

    site.down = true;
    site.ClearRequests();
    for (int i = 1; i <= 10; ++i) {
        NextChapter(session);
        ASSERT_EQ(session.chapterIndex, i);
        ASSERT_TRUE(WaitFor([&] { return Playing(); }, 20s)) << "chapter " << i;
    }
    EXPECT_TRUE(site.Requests().empty());
}

// Bounded at three chapters' bytes: an older book's files go first when the listener's
// book fills the folder past the bound, and the folder ends within it.
TEST_F(ChapterCacheTest, FillingPastTheBoundRemovesTheOlderBook) {
    const std::string folder = AudioCacheFolder();
    std::filesystem::create_directories(folder);
    for (int i = 0; i < 2; ++i) {
        const std::string address = "http://elsewhere/" + std::to_string(i);
        ASSERT_TRUE(StoreChapterFile(folder, "older", i, address, site.chapter));
        std::filesystem::last_write_time(*CompleteChapterFile(folder, "older", i, address),
                                         std::filesystem::file_time_type::clock::now() - 24h);
    }
    OpenBook(6, {.limitBytes = site.chapter.size() * 3});
    DownloadNextChapters(session, 4);
    ASSERT_TRUE(WaitFor([&] { return DownloadDone(); }, 60s));
    EXPECT_EQ(DownloadedChapters(folder, "older").chapters, 0);
    const BookOnDisk book = DownloadedChapters(folder, "b1");
    EXPECT_EQ(book.chapters, 3);
    EXPECT_LE(book.bytes, site.chapter.size() * 3);
    // The listener's next chapter is among those kept: only earlier ones went.
    EXPECT_TRUE(OnDisk(4));
}

// A server announcing more bytes than it sends leaves no file; a file damaged on disk
// gives way to the network, which plays the chapter.
TEST_F(ChapterCacheTest, CutShortOrDamagedFilesAreNeverPlayed) {
    support::RawServer truncating(
        "HTTP/1.1 200 OK\r\nContent-Length: 500000\r\nConnection: close\r\n\r\nID3" +
        std::string(3000, 'a'));
    OpenBook(3, {}, {site.Url("/c0.mp3"), truncating.Url("/c1.mp3")});
    DownloadNextChapters(session, 1);
    ASSERT_TRUE(WaitFor([&] { return DownloadDone(); }, 30s));
    EXPECT_EQ(OfflineDownloadProgress(session).failed, 1);
    EXPECT_EQ(DownloadProgressText(OfflineDownloadProgress(session)), "已下载 0 集，1 集失败");
    EXPECT_EQ(DownloadedChapters("b1").chapters, 0);
    // Not even its temporary is left.
    EXPECT_TRUE(fs::ListFolderFiles(AudioCacheFolder(), 100).empty());

    // Chapter 3's file holds no audio at all, under a name that says it is whole.
    ASSERT_TRUE(StoreChapterFile(AudioCacheFolder(), "b1", 2, Address(2), "not audio at all"));
    session.chapterIndex = 1;
    site.ClearRequests();
    NextChapter(session);
    ASSERT_EQ(session.chapterIndex, 2);
    ASSERT_TRUE(WaitFor([&] { return Playing(); }, 30s));
    EXPECT_GE(site.Count("/c2.mp3"), 1);
    EXPECT_FALSE(CompleteChapterFile(AudioCacheFolder(), "b1", 2, Address(2)));
}

// A chapter larger than the folder may hold is refused as it comes and leaves no file,
// temporary included, while one exactly that large is kept.
TEST_F(ChapterCacheTest, AChapterOverTheCapLeavesNoFile) {
    support::LoopbackServer larger;
    larger.http.Get("/c2.mp3", [&](const httplib::Request&, httplib::Response& response) {
        response.set_content(site.chapter + "x", "audio/mpeg");
    });
    larger.Start();
    OpenBook(3, {.limitBytes = site.chapter.size()},
             {site.Url("/c0.mp3"), site.Url("/c1.mp3"), larger.Url("/c2.mp3")});
    DownloadNextChapters(session, 2);
    ASSERT_TRUE(WaitFor([&] { return DownloadDone(); }, 30s));
    EXPECT_EQ(OfflineDownloadProgress(session).done, 1);
    EXPECT_EQ(OfflineDownloadProgress(session).failed, 1);
    EXPECT_TRUE(OnDisk(1));
    EXPECT_FALSE(OnDisk(2));
    EXPECT_EQ(fs::ListFolderFiles(AudioCacheFolder(), 100).size(), 1u);
}

// A download that trickles is cancelled from the menu's item at once, and leaves
// nothing behind.
TEST_F(ChapterCacheTest, CancellingEndsTheDownloadInProgress) {
    support::RawServer trickling("HTTP/1.1 200 OK\r\nContent-Length: 50000000\r\n\r\n",
                                 std::string(1000, 'a'));
    OpenBook(3, {}, {site.Url("/c0.mp3"), trickling.Url("/c1.mp3"), trickling.Url("/c2.mp3")});
    DownloadNextChapters(session, kAllChapters);
    ASSERT_TRUE(WaitFor([&] { return trickling.BytesSent() > 20000; }, 30s));
    EXPECT_TRUE(ChapterDownloadRunning(session));
    const auto cancel = FindDownloadItem(session, "取消下载");
    ASSERT_TRUE(cancel && cancel->enabled);
    EXPECT_FALSE(FindDownloadItem(session, "下载后面 10 集")->enabled);
    DoPlayerMenuCommand(session, cancel->command);
    EXPECT_EQ(DownloadProgressText(OfflineDownloadProgress(session)), "下载已取消");
    ASSERT_TRUE(WaitFor([&] { return !ChapterDownloadRunning(session); }, 10s));
    EXPECT_EQ(ChapterDownloadsStarted(session), 1u);
    EXPECT_EQ(trickling.Heads().size(), 1u);
    EXPECT_EQ(DownloadedChapters("b1").chapters, 0);
}

// While the live stream is being tried again, downloads wait and the one in progress
// stops; once playback is sound they go on, the stopped one from the start.
TEST_F(ChapterCacheTest, DownloadsWaitWhileTheLiveStreamStruggles) {
    support::RawServer trickling("HTTP/1.1 200 OK\r\nContent-Length: 50000000\r\n\r\n",
                                 std::string(1000, 'a'));
    OpenBook(3, {}, {site.Url("/c0.mp3"), trickling.Url("/c1.mp3"), site.Url("/c2.mp3")});
    session.watch.health = StreamHealth::Reconnecting;
    DownloadNextChapters(session, 2);
    // A few of the hold's checks (every 100 ms here) start nothing.
    ASSERT_TRUE(support::LetTimersTick(5, 100));
    EXPECT_EQ(ChapterDownloadsStarted(session), 0u);
    EXPECT_TRUE(trickling.Heads().empty());

    session.watch.health = StreamHealth::Playing;
    ASSERT_TRUE(
        WaitFor([&] { return ChapterDownloadRunning(session) && trickling.BytesSent() > 0; }));
    session.watch.health = StreamHealth::Reconnecting;
    ASSERT_TRUE(WaitFor([&] { return !ChapterDownloadRunning(session); }, 10s));
    EXPECT_EQ(ChapterDownloadsStarted(session), 1u);
    EXPECT_TRUE(OfflineDownloadProgress(session).running);

    session.watch.health = StreamHealth::Playing;
    ASSERT_TRUE(WaitFor([&] { return trickling.Heads().size() == 2; }, 10s));
    EXPECT_EQ(ChapterDownloadsStarted(session), 2u);
    CancelChapterDownloads(session);
    ASSERT_TRUE(WaitFor([&] { return !ChapterDownloadRunning(session); }, 10s));
}

}  // namespace
