// Chapter files kept on disk: names that stay inside the folder whatever the site
// sends, files that count only while whole, and a folder kept within its size by
// removing the oldest books' files first.

#include "state/audio_cache.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>

#include "temp_dir.h"

namespace {

namespace stdfs = std::filesystem;

// Every entry under `root`, as paths relative to it.
std::set<std::string> Tree(const std::string& root) {
    std::set<std::string> entries;
    for (const auto& entry : stdfs::recursive_directory_iterator(root))
        entries.insert(stdfs::relative(entry.path(), root).generic_string());
    return entries;
}

class AudioCacheTest : public ::testing::Test {
  protected:
    void SetUp() override { stdfs::create_directories(folder); }
    TempDir dir;
    const std::string folder = dir.path + "/caches/audio";
};

// Ids and addresses a hostile site could send: each file lands directly in the folder,
// under a name of letters, digits, "_" and "-", and reads back as its own chapter only.
TEST_F(AudioCacheTest, HostileIdsAndAddressesStayInsideTheFolder) {
    const std::string longId(5000, 'x');
    const struct {
        std::string bookId;
        std::string address;
    } cases[] = {
        {"../../escaped", "http://site/../../../etc/passwd"},
        {"a/b\\c", "http://site/a/b.mp3"},
        {"..", "file:///etc/shadow"},
        {"\xD6\xD0\xCE\xC4 - 1", "http://site/%2e%2e/x.mp3?name=../../y"},
        {"a-1", "http://site/1.mp3"},  // a dash in the id is no separator
        {"a", "http://site/1.mp3"},
        {longId, "http://site/" + std::string(3000, '/')},
        {std::string("nul\0byte", 8), "http://site/\r\n.mp3"},
    };
    const std::set<std::string> before = Tree(dir.path);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.bookId.substr(0, 40));
        ASSERT_TRUE(StoreChapterFile(folder, c.bookId, 1, c.address, "ID3 chapter bytes"));
        const auto path = CompleteChapterFile(folder, c.bookId, 1, c.address);
        ASSERT_TRUE(path);
        EXPECT_EQ(stdfs::path(*path).parent_path(), stdfs::path(folder));
        const std::string name = stdfs::path(*path).filename().string();
        EXPECT_LE(name.size(), 160u);
        EXPECT_EQ(name.find_first_not_of(
                      "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789_-."),
                  std::string::npos)
            << name;
        EXPECT_EQ(name.find(".."), std::string::npos);
        EXPECT_EQ(DownloadedChapters(folder, c.bookId).chapters, 1);
    }
    // Nothing outside the folder changed; inside it, one file per case.
    std::set<std::string> after = Tree(dir.path);
    std::erase_if(after,
                  [](const std::string& entry) { return entry.starts_with("caches/audio/"); });
    EXPECT_EQ(after, before);
    EXPECT_EQ(std::distance(stdfs::directory_iterator(folder), stdfs::directory_iterator()),
              std::ssize(cases));
}

// A file counts while its size is the one written: cut short or grown afterwards, it
// is no complete chapter. Another address at the same place in the list is another
// chapter; storing again replaces the file.
TEST_F(AudioCacheTest, OnlyAWholeFileOfTheSameAddressCounts) {
    ASSERT_TRUE(StoreChapterFile(folder, "book", 3, "http://site/3.mp3", std::string(1000, 'a')));
    const auto path = CompleteChapterFile(folder, "book", 3, "http://site/3.mp3");
    ASSERT_TRUE(path);
    EXPECT_FALSE(CompleteChapterFile(folder, "book", 3, "http://site/other.mp3"));
    EXPECT_FALSE(CompleteChapterFile(folder, "book", 4, "http://site/3.mp3"));
    EXPECT_FALSE(CompleteChapterFile(folder, "book", 3, ""));

    stdfs::resize_file(*path, 600);
    EXPECT_FALSE(CompleteChapterFile(folder, "book", 3, "http://site/3.mp3"));
    EXPECT_EQ(DownloadedChapters(folder, "book").chapters, 0);
    stdfs::resize_file(*path, 1400);
    EXPECT_FALSE(CompleteChapterFile(folder, "book", 3, "http://site/3.mp3"));

    ASSERT_TRUE(StoreChapterFile(folder, "book", 3, "http://site/3.mp3", std::string(700, 'b')));
    EXPECT_TRUE(CompleteChapterFile(folder, "book", 3, "http://site/3.mp3"));
    EXPECT_EQ(DownloadedChapters(folder, "book").chapters, 1);
    EXPECT_EQ(DownloadedChapters(folder, "book").bytes, 700u);
    EXPECT_EQ(std::distance(stdfs::directory_iterator(folder), stdfs::directory_iterator()), 1);

    // Empty and oversized bodies are never kept; dropping removes the file.
    EXPECT_FALSE(StoreChapterFile(folder, "book", 5, "http://site/5.mp3", ""));
    EXPECT_FALSE(StoreChapterFile(folder, "", 5, "http://site/5.mp3", "x"));
    DropChapterFile(folder, "book", 3, "http://site/3.mp3");
    EXPECT_EQ(DownloadedChapters(folder, "book").chapters, 0);
    // A user's own files in the folder are neither counted nor removed.
    std::ofstream(folder + "/notes.txt") << "mine";
    EXPECT_EQ(TrimAudioCache(folder, 0, ""), 0u);
    EXPECT_TRUE(stdfs::exists(folder + "/notes.txt"));
}

// Three books written an hour apart, 3 chapters of 100 bytes each: filled past a bound,
// the oldest book goes first, then the next; the book that plays goes last, its first
// chapters first.
TEST_F(AudioCacheTest, FillingPastTheBoundRemovesTheOldestBooksFirst) {
    const auto now = stdfs::file_time_type::clock::now();
    const std::string books[] = {"old", "middle", "new"};
    for (int b = 0; b < 3; ++b) {
        for (int i = 0; i < 3; ++i) {
            const std::string address = "http://site/" + books[b] + std::to_string(i);
            ASSERT_TRUE(StoreChapterFile(folder, books[b], i, address, std::string(100, 'c')));
            stdfs::last_write_time(*CompleteChapterFile(folder, books[b], i, address),
                                   now - std::chrono::hours(3 - b));
        }
    }
    EXPECT_EQ(TrimAudioCache(folder, 900, "old"), 0u);
    // 700 bytes: two files go, both of the oldest book not playing.
    EXPECT_EQ(TrimAudioCache(folder, 700, "old"), 2u);
    EXPECT_EQ(DownloadedChapters(folder, "middle").chapters, 1);
    EXPECT_TRUE(CompleteChapterFile(folder, "middle", 2, "http://site/middle2"));
    EXPECT_EQ(DownloadedChapters(folder, "old").chapters, 3);
    EXPECT_EQ(DownloadedChapters(folder, "new").chapters, 3);
    // 250 bytes: the rest of "middle", all of "new", then "old"'s first chapter.
    EXPECT_EQ(TrimAudioCache(folder, 250, "old"), 5u);
    EXPECT_EQ(
        DownloadedChapters(folder, "middle").chapters + DownloadedChapters(folder, "new").chapters,
        0);
    EXPECT_FALSE(CompleteChapterFile(folder, "old", 0, "http://site/old0"));
    EXPECT_TRUE(CompleteChapterFile(folder, "old", 2, "http://site/old2"));
}

}  // namespace
