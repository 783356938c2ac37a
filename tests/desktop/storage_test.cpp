// Where settings and caches go when the program's folder cannot be written: the
// per-user folders, made as needed; and what the listener sees when nothing can be
// written at all. Run as an ordinary user (tests/desktop/as-user): root writes anywhere.

#include "state/storage.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QLineEdit>
#include <QTreeWidget>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>

#include "catalogue/book_page.h"
#include "catalogue/chapter_pages.h"
#include "catalogue/list_view.h"
#include "catalogue/search_window.h"
#include "catalogue/search_window_handlers.h"
#include "catalogue/site_search.h"
#include "demo_site.h"
#include "platform/fs/files.h"
#include "platform/win/message_loop.h"
#include "platform/win/message_pump.h"
#include "platform/win/window_widget.h"
#include "player/player_layout.h"
#include "player/player_session.h"
#include "search_window_widgets.h"
#include "skin/skin_engine.h"
#include "state/settings.h"
#include "temp_dir.h"

namespace {

namespace stdfs = std::filesystem;

bool WaitFor(const std::function<bool()>& condition,
             std::chrono::milliseconds limit = std::chrono::seconds(30)) {
    const auto deadline = std::chrono::steady_clock::now() + limit;
    while (!condition()) {
        if (std::chrono::steady_clock::now() > deadline) return false;
        win::DispatchMessagesFor(10);
    }
    return true;
}

bool IsFolder(const std::string& path) {
    return stdfs::is_directory(path);
}
bool IsFile(const std::string& path) {
    return stdfs::is_regular_file(path);
}

class StorageTest : public ::testing::Test {
  public:
    static void CloseUserInterface() { userInterface.reset(); }

  protected:
    static void SetUpTestSuite() {
        static int argc = 1;
        static char name[] = "desktop_storage_tests";
        static char* argv[] = {name, nullptr};
        if (!userInterface) userInterface = std::make_unique<win::UserInterface>(argc, argv);
    }

    void SetUp() override {
        ASSERT_NE(geteuid(), 0u) << "root writes anywhere: run through tests/desktop/as-user";
        setenv("HOME", home.path.c_str(), 1);
        unsetenv("XDG_CONFIG_HOME");
        unsetenv("XDG_CACHE_HOME");
        client.session = &session;
    }

    void TearDown() override {
        DestroySearchWindow(client);
        window.reset();
        session.skin.DetachWindow();
        // Writable again, so that the folders can be removed.
        for (const TempDir* dir : {&home, &program}) chmod(dir->path.c_str(), 0700);
    }

    // The program's folder, read-only or not, as the run directory.
    void UseProgramFolder(bool writable) {
        chmod(program.path.c_str(), writable ? 0755 : 0555);
        fs::OverrideRunDirectory(program.path);
    }

    void OpenPlayer() {
        window = std::make_unique<win::WindowWidget>();
        OnPlayerWindowCreated(session, window->Handle());
        window->show();
    }

    TempDir home;
    TempDir program;
    PlayerSession session;
    std::unique_ptr<win::WindowWidget> window;
    CatalogueClient client;
    static inline std::unique_ptr<win::UserInterface> userInterface;
};

class UserInterfaceEnvironment : public ::testing::Environment {
  public:
    void TearDown() override { StorageTest::CloseUserInterface(); }
};
const ::testing::Environment* const environment =
    ::testing::AddGlobalTestEnvironment(new UserInterfaceEnvironment);

// The base folders follow XDG_CONFIG_HOME and XDG_CACHE_HOME when they are absolute,
// and default to ~/.config and ~/.cache.
TEST_F(StorageTest, ReadOnlyProgramFolderUsesThePerUserFolders) {
    const struct {
        const char* configHome;  // nullptr: unset; relative values do not count
        const char* cacheHome;
        std::string configFolder, cacheFolder;
    } cases[] = {
        {nullptr, nullptr, home.path + "/.config", home.path + "/.cache"},
        {"/CONFIG", "/CACHE", home.path + "/xdg-config", home.path + "/xdg-cache"},
        {"relative/config", "relative/cache", home.path + "/.config", home.path + "/.cache"},
    };
    for (const auto& c : cases) {
        // A fresh program folder for each case: the choice is made once per run directory.
        TempDir caseProgram;
        chmod(caseProgram.path.c_str(), 0555);
        if (c.configHome) {
            const std::string config = c.configHome[0] == '/' ? c.configFolder : c.configHome;
            const std::string cache = c.cacheHome[0] == '/' ? c.cacheFolder : c.cacheHome;
            setenv("XDG_CONFIG_HOME", config.c_str(), 1);
            setenv("XDG_CACHE_HOME", cache.c_str(), 1);
        }
        fs::OverrideRunDirectory(caseProgram.path);
        const Storage& storage = CurrentStorage();
        EXPECT_EQ(storage.mode, StorageMode::PerUser);
        EXPECT_TRUE(storage.writable);
        EXPECT_EQ(SettingsPath(), c.configFolder + "/velmorandis/config.ini");
        EXPECT_EQ(CachePath(ChapterListCache("7")), c.cacheFolder + "/velmorandis/lists/7.txt");
        EXPECT_EQ(CachePath(kCoverCache), c.cacheFolder + "/velmorandis/cover.jpg");
        EXPECT_TRUE(IsFolder(c.cacheFolder + "/velmorandis/lists"));
        WriteSetting("voice", "300");
        FinishSettingsFlush();
        EXPECT_TRUE(IsFile(c.configFolder + "/velmorandis/config.ini"));
        EXPECT_EQ(ReadSetting("voice"), "300");
        EXPECT_FALSE(IsFile(caseProgram.path + "/config.ini"));
        chmod(caseProgram.path.c_str(), 0700);
        unsetenv("XDG_CONFIG_HOME");
        unsetenv("XDG_CACHE_HOME");
    }
}

// A writable program folder keeps everything beside the program, and gets the cache
// folders it lacked.
TEST_F(StorageTest, WritableProgramFolderStaysPortable) {
    UseProgramFolder(true);
    EXPECT_EQ(CurrentStorage().mode, StorageMode::Portable);
    EXPECT_EQ(SettingsPath(), program.path + "/config.ini");
    EXPECT_EQ(CachePath(ChapterListCache("7")), program.path + "/caches/lists/7.txt");
    EXPECT_TRUE(IsFolder(program.path + "/caches/lists"));
    EXPECT_FALSE(stdfs::exists(home.path + "/.config"));
}

// With the home folder read-only too, nothing can be kept, and the title area says so.
TEST_F(StorageTest, NothingWritableIsSaid) {
    chmod(home.path.c_str(), 0555);
    UseProgramFolder(false);
    EXPECT_FALSE(CurrentStorage().writable);
    OpenPlayer();
    EXPECT_EQ(session.albumTitle, kNothingWritableNotice);
}

// Opening a book from a read-only install keeps the settings and the chapter list in
// the per-user folders, and the next start shows the book again.
TEST_F(StorageTest, ABookOpenedFromAReadOnlyInstallIsThereAtTheNextStart) {
    demo_site::DemoSite site(demo_site::DemoSite::DefaultDataDirectory(),
                             demo_site::RequestLog::kQuiet);
    ASSERT_TRUE(site.Start(0)) << site.Error();
    UseProgramFolder(false);
    WriteSetting("site", "127.0.0.1:" + std::to_string(site.Port()));
    OpenPlayer();
    LoadSearchWindow(client, window->Handle());
    ASSERT_TRUE(client.searchWindow);
    Edit(client.searchWindow->keywordBox)->setText("holmes");
    SearchFirstPage(client);
    ASSERT_TRUE(WaitFor(
        [&] { return client.searchWindow && RowCount(client.searchWindow->bookList) > 0; }));
    List(client.searchWindow->bookList)
        ->setCurrentItem(List(client.searchWindow->bookList)->topLevelItem(0));
    OpenSelectedBook(client);
    const std::string id = ReadSetting("albumid");
    ASSERT_FALSE(id.empty());
    const std::string lists = home.path + "/.cache/velmorandis/lists/" + id + ".txt";
    EXPECT_TRUE(WaitFor([&] { return !client.chapterListLoading && IsFile(lists); }));
    // Written behind, at once for a book opened.
    EXPECT_TRUE(WaitFor([&] { return IsFile(home.path + "/.config/velmorandis/config.ini"); }));
    const std::string album = ReadSetting("album");
    const std::int32_t chapters = session.chapterList.Count();
    EXPECT_GT(chapters, 0);

    DestroySearchWindow(client);
    window.reset();
    session.skin.DetachWindow();
    // The next start: a session of its own.
    std::destroy_at(&session);
    std::construct_at(&session);
    client.session = &session;
    OpenPlayer();
    EXPECT_EQ(session.albumTitle, album);
    EXPECT_NE(session.albumTitle, kDefaultAlbum);
    EXPECT_EQ(session.chapterList.Count(), chapters);
}

}  // namespace
