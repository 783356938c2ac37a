#include "state/settings.h"

#include <gtest/gtest.h>
#include <filesystem>

#include <string>
#include <vector>

#include "platform/fs/files.h"
#include "platform/profile/private_profile.h"
#include "state/chapter_list.h"
#include "state/stored_text.h"
#include "temp_dir.h"

namespace {

// Each test gets an empty run directory of its own.
class SettingsTest : public ::testing::Test {
  protected:
    void SetUp() override { fs::OverrideRunDirectory(dir.path); }
    void MakeCacheFolders() { std::filesystem::create_directories(dir.path + "/caches/lists"); }
    TempDir dir;
    // The playback sequence the cache is read into.
    ChapterList chapterList;
};

TEST_F(SettingsTest, DefaultsWithNoFile) {
    struct Case {
        const char* key;
        std::string value;
    } cases[] = {
        {"album", "暂无，请点击搜索！"},
        {"albumid", ""},
        {"serialize", ""},
        {"episode", "暂无，请点击播放！"},
        {"episodeid", ""},
        {"url", ""},
        {"voice", "600"},
        {"key", ""},
        {"searchid", ""},
    };
    for (const Case& c : cases) EXPECT_EQ(ReadSetting(c.key), c.value) << c.key;
    EXPECT_EQ(ReadSettingNumber("voice"), 600);
    EXPECT_EQ(ReadSettingNumber("episodeid"), 0);
    EXPECT_FALSE(fs::FileExists(SettingsPath()));
}

TEST_F(SettingsTest, NumbersThatAreNotNumbersReadAsZero) {
    fs::WriteWholeFile(SettingsPath(),
                       "[CONFIG]\r\nepisodeid=abc\r\n voice = 250 \r\nsearchid=\r\n");
    EXPECT_EQ(ReadSettingNumber("episodeid"), 0);
    EXPECT_EQ(ReadSettingNumber("voice"), 250);
    EXPECT_EQ(ReadSettingNumber("searchid"), 0);
}

TEST_F(SettingsTest, PositionAndVolumeReadTheirSignAsAtoiDoes) {
    struct Case {
        const char* key;
        const char* value;
        int number;
    } cases[] = {
        {"episodeid", "-5", -5}, {"episodeid", "+7", 7}, {"voice", "-5", -5},
        {"voice", "+7x", 7},     {"searchid", "-3", 0},  {"searchid", "+2", 0},
    };
    for (const Case& c : cases) {
        WriteSetting(c.key, c.value);
        EXPECT_EQ(ReadSettingNumber(c.key), c.number) << c.key << "=" << c.value;
    }
}

TEST_F(SettingsTest, WriteCreatesTheFileAndReadsBack) {
    WriteSetting("album", "三体");
    WriteSetting("voice", "283");
    FinishSettingsFlush();
    EXPECT_EQ(fs::ReadWholeFile(SettingsPath()), "[config]\r\nalbum=三体\r\nvoice=283\r\n");
    EXPECT_EQ(ReadSetting("album"), "三体");
}

// A title from the site holding a line break must not become a key of its own.
TEST_F(SettingsTest, LineBreaksInAValueCannotInjectAKey) {
    WriteSetting("albumid", "42");
    WriteSetting("album", "三体\r\nalbumid=../../etc");
    EXPECT_EQ(ReadSetting("albumid"), "42");
    EXPECT_EQ(ReadSetting("album"), "三体albumid=../../etc");
    FinishSettingsFlush();
    EXPECT_EQ(fs::ReadWholeFile(SettingsPath()),
              "[config]\r\nalbumid=42\r\nalbum=三体albumid=../../etc\r\n");
}

// Titles of 300 KB from a hostile site, in every key that takes what the site sends:
// config.ini stays within the bound it is read with, so at the next start (a fresh read
// of the file) every setting is still there, the site's host among them; the values
// are cut at a character boundary.
TEST_F(SettingsTest, HugeValuesFromTheSiteCannotMakeTheFileUnreadable) {
    WriteSetting("site", "127.0.0.1:9000");
    WriteSetting("voice", "250");
    std::string huge;
    while (huge.size() < 300 * 1024) huge += "三体x";
    for (const char* key : {"album", "albumid", "episode", "url", "key"}) WriteSetting(key, huge);
    FinishSettingsFlush();
    const std::optional<std::uint64_t> size = fs::FileSize(SettingsPath());
    ASSERT_TRUE(size);
    EXPECT_LE(*size, profile::kMaxProfileFileBytes);
    const auto readAfterRestart = [&](const char* key) {
        return profile::GetPrivateProfileString(kSettingsSection, key, "<missing>", SettingsPath());
    };
    EXPECT_EQ(readAfterRestart("site"), "127.0.0.1:9000");
    EXPECT_EQ(readAfterRestart("voice"), "250");
    const std::string album = readAfterRestart("album");
    EXPECT_EQ(album, CutAtCharBoundary(huge, kMaxStoredTextBytes));
    EXPECT_TRUE(album.ends_with("三") || album.ends_with("体") || album.ends_with("x"))
        << album.size();
    EXPECT_EQ(ReadSetting("episode"), album);
}

TEST_F(SettingsTest, CachePathsAreBesideTheProgram) {
    EXPECT_EQ(SettingsPath(), dir.path + "/config.ini");
    EXPECT_EQ(CachePath(kCoverCache), dir.path + "/caches/cover.jpg");
    EXPECT_EQ(CachePath(ChapterListCache("7")), dir.path + "/caches/lists/7.txt");
}

TEST_F(SettingsTest, ChapterListCacheAtStartUp) {
    MakeCacheFolders();
    // Missing file: the list stays as it was.
    WriteSetting("albumid", "12");
    chapterList = {{"kept", "x"}};
    ReadChapterListCache(chapterList);
    EXPECT_EQ(chapterList, (ChapterList{{"kept", "x"}}));

    fs::WriteWholeFile(CachePath("/caches/lists/12.txt"),
                       "第一章|http://a/1.mp3*第二章|http://a/2.mp3");
    ReadChapterListCache(chapterList);
    EXPECT_EQ(chapterList,
              (ChapterList{{"第一章", "http://a/1.mp3"}, {"第二章", "http://a/2.mp3"}}));

    fs::WriteWholeFile(CachePath("/caches/lists/12.txt"), "");
    ReadChapterListCache(chapterList);
    EXPECT_TRUE(chapterList.Empty());
}

// An "albumid" that is empty or could leave caches/lists never becomes a path: the list
// stays as it was, even when a file of that name exists.
TEST_F(SettingsTest, AlbumIdThatCannotNameACacheFileIsNotRead) {
    MakeCacheFolders();
    fs::WriteWholeFile(dir.path + "/x.txt", "outside|1");
    fs::WriteWholeFile(CachePath("/caches/lists/.txt"), "empty id|1");
    fs::WriteWholeFile(CachePath("/caches/lists/a..b.txt"), "dots|1");
    // A lead byte before "/" or "." is one byte of its own: it hides neither.
    for (const char* id : {"", "../../x", "..", "a/b", "a\\b", "a..b", "\x81/x", "\x81..x"}) {
        EXPECT_FALSE(IsSafeAlbumId(id)) << id;
        WriteSetting("albumid", id);
        chapterList = {{"kept", "x"}};
        ReadChapterListCache(chapterList);
        EXPECT_EQ(chapterList, (ChapterList{{"kept", "x"}})) << id;
    }
    for (const char* id : {"10001", "abc-12_x", "三体"}) EXPECT_TRUE(IsSafeAlbumId(id)) << id;
}

// A settings file its user made read-only is left alone, and the listener is told once,
// however many writes are refused; a handler set anew (a new window) is told again.
TEST_F(SettingsTest, ReadOnlySettingsAreSaidOnce) {
    WriteSetting("album", "三体");
    std::vector<std::string> told;
    SetSettingsNoticeHandler([&](std::string_view notice) { told.emplace_back(notice); });
    WriteSetting("voice", "300");
    EXPECT_TRUE(told.empty());
    FinishSettingsFlush();
    // Read-only for everyone (0444; on Windows the read-only attribute).
    std::filesystem::permissions(SettingsPath(), std::filesystem::perms::owner_read |
                                                     std::filesystem::perms::group_read |
                                                     std::filesystem::perms::others_read);
    WriteSetting("voice", "400");
    WriteSetting("episode", "第二集");
    EXPECT_EQ(told, (std::vector<std::string>{std::string(kSettingsReadOnlyNotice)}));
    EXPECT_EQ(ReadSetting("voice"), "300");
    SetSettingsNoticeHandler([&](std::string_view notice) { told.emplace_back(notice); });
    WriteSetting("voice", "500");
    EXPECT_EQ(told.size(), 2u);
    SetSettingsNoticeHandler({});
}

}  // namespace
