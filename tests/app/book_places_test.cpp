#include "state/book_places.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "platform/fs/files.h"
#include "state/settings.h"
#include "temp_dir.h"

namespace {

BookPlace Place(int index, std::int64_t positionMs) {
    BookPlace place;
    place.chapterIndex = index;
    place.positionMs = positionMs;
    return place;
}

class BookPlacesTest : public ::testing::Test {
  protected:
    void SetUp() override { fs::OverrideRunDirectory(dir.path); }
    TempDir dir;
};

// Ids and titles the site could send: none breaks the file, reaches a path or touches
// another book's place.
TEST_F(BookPlacesTest, HostileIdsRoundTripAndStayInTheFile) {
    const BookPlace neighbour{.chapterIndex = 7,
                              .positionMs = 1234,
                              .chapterTitle = "第八集",
                              .address = "http://a/8.mp3"};
    WriteBookPlace("plain", neighbour);
    const std::string ids[] = {
        "a=b",
        "[config]",
        "../../etc/passwd",
        "x/y\\z",
        "line\r\nbreak\r\n[x]\nk=v",
        "tab\there",
        "%41",
        std::string("\x81\x30\xFF\x80", 4),  // not GBK
        std::string("nul\0byte", 8),
    };
    for (const std::string& id : ids) {
        const BookPlace place{.chapterIndex = 3,
                              .positionMs = 20000,
                              .chapterTitle = id + "的标题\r\n",
                              .address = "http://a/" + id};
        WriteBookPlace(id, place);
        const std::optional<BookPlace> back = ReadBookPlace(id);
        ASSERT_TRUE(back) << id;
        EXPECT_EQ(back->chapterIndex, 3);
        EXPECT_EQ(back->positionMs, 20000);
        EXPECT_EQ(back->chapterTitle, place.chapterTitle);
        EXPECT_EQ(back->address, place.address);
        const std::optional<BookPlace> other = ReadBookPlace("plain");
        ASSERT_TRUE(other) << id;
        EXPECT_EQ(other->chapterIndex, 7);
        EXPECT_EQ(other->address, "http://a/8.mp3");
    }
    // One file, one line per book, no other file written anywhere (the cache folders
    // exist from the start).
    std::size_t entries = 0;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(dir.path)) {
        if (entry.is_directory()) continue;
        ++entries;
        EXPECT_EQ(entry.path().filename(), "progress.txt");
    }
    EXPECT_EQ(entries, 1u);
    const std::string file = fs::ReadWholeFile(CachePath(kBookPlacesFile)).value_or("");
    EXPECT_EQ(std::count(file.begin(), file.end(), '\n'), std::size(ids) + 1);
    EXPECT_FALSE(ReadBookPlace("never opened"));
    EXPECT_FALSE(ReadBookPlace(""));
}

// Whatever the site names its chapters, the place kept for a book reads back: a line
// never passes kMaxBookPlaceLine, the title is cut to the room left and an address too
// long for the line is left out. Only an id too long for any line is not kept.
TEST_F(BookPlacesTest, LongTitlesAndAddressesStillReadBack) {
    std::string chinese;
    while (chinese.size() < 9 * 1024) chinese += "第三集";
    const std::string controls(4096, '\x01');  // each written as three bytes
    const std::string address = "http://a/" + std::string(2000, 'x');
    const struct {
        const char* name;
        std::string title;
        std::string address;
        bool addressKept;
    } cases[] = {
        {"9 KB title", chinese, "http://a/3.mp3", true},
        {"control characters", controls, address, true},
        {"huge address", "第三集", "http://a/" + std::string(9000, '%'), false},
    };
    for (const auto& c : cases) {
        WriteBookPlace("other", Place(1, 10));
        WriteBookPlace("10001", {.chapterIndex = 3,
                                 .positionMs = 61000,
                                 .chapterTitle = c.title,
                                 .address = c.address,
                                 .speedPercent = 120});
        // Another book opened, and this one again.
        WriteBookPlace("other", Place(2, 20));
        const std::optional<BookPlace> back = ReadBookPlace("10001");
        ASSERT_TRUE(back) << c.name;
        EXPECT_EQ(back->chapterIndex, 3) << c.name;
        EXPECT_EQ(back->positionMs, 61000) << c.name;
        EXPECT_EQ(back->speedPercent, 120) << c.name;
        EXPECT_FALSE(back->chapterTitle.empty()) << c.name;
        EXPECT_TRUE(c.title.starts_with(back->chapterTitle)) << c.name;
        EXPECT_EQ(back->address, c.addressKept ? c.address : "") << c.name;
        EXPECT_EQ(ReadBookPlace("other")->chapterIndex, 2) << c.name;
    }
    WriteBookPlace(std::string(kMaxBookPlaceLine, 'i'), Place(4, 40));
    EXPECT_FALSE(ReadBookPlace(std::string(kMaxBookPlaceLine, 'i')));
    EXPECT_EQ(ReadBookPlace("10001")->chapterIndex, 3);
}

// 600 books: the 500 most recent stay, the oldest go; writing a kept book again makes it
// the most recent.
TEST_F(BookPlacesTest, KeepsTheMostRecentBooks) {
    for (int i = 0; i < 600; ++i) WriteBookPlace("book" + std::to_string(i), Place(i, i * 10));
    EXPECT_FALSE(ReadBookPlace("book0"));
    EXPECT_FALSE(ReadBookPlace("book99"));
    ASSERT_TRUE(ReadBookPlace("book100"));
    EXPECT_EQ(ReadBookPlace("book599")->positionMs, 5990);
    WriteBookPlace("book100", Place(1, 0));
    WriteBookPlace("new", {});
    EXPECT_TRUE(ReadBookPlace("book100"));
    EXPECT_FALSE(ReadBookPlace("book101"));
    const std::string file = fs::ReadWholeFile(CachePath(kBookPlacesFile)).value_or("");
    EXPECT_EQ(std::count(file.begin(), file.end(), '\n'), 500);
}

// A file edited by hand or damaged: bad lines are skipped, the good ones still read.
TEST_F(BookPlacesTest, DamagedLinesAreSkipped) {
    fs::WriteWholeFile(CachePath(kBookPlacesFile),
                       "good\t2\t300\tt\tu\nshort\t1\n" + std::string(9000, 'x') +
                           "\t1\t1\tt\tu\n\n\tno id\t\t\t\nlast\t4\t5\tt\tu");
    EXPECT_EQ(ReadBookPlace("good")->positionMs, 300);
    EXPECT_FALSE(ReadBookPlace("short"));
    EXPECT_EQ(ReadBookPlace("last")->chapterIndex, 4);
}

// The book's speed, intro and outro ride along; lines written before they existed read
// as none chosen, and a line cut short after the address keeps its place.
TEST_F(BookPlacesTest, ListeningChoicesRoundTripAndOldLinesStillRead) {
    fs::WriteWholeFile(CachePath(kBookPlacesFile), "old\t3\t4500\tt\tu\ncut\t1\t2\tt\tu\t150\n");
    WriteBookPlace("new", {.chapterIndex = 2,
                           .positionMs = 7000,
                           .chapterTitle = "第3集",
                           .address = "http://h/3.mp3",
                           .speedPercent = 130,
                           .introMs = 25000,
                           .outroMs = 31000});
    const std::optional<BookPlace> old = ReadBookPlace("old");
    ASSERT_TRUE(old);
    EXPECT_EQ(old->positionMs, 4500);
    EXPECT_EQ(old->speedPercent, 0);
    EXPECT_EQ(old->introMs, 0);
    const std::optional<BookPlace> cut = ReadBookPlace("cut");
    ASSERT_TRUE(cut);
    EXPECT_EQ(cut->chapterIndex, 1);
    EXPECT_EQ(cut->speedPercent, 0);
    const std::optional<BookPlace> written = ReadBookPlace("new");
    ASSERT_TRUE(written);
    EXPECT_EQ(written->address, "http://h/3.mp3");
    EXPECT_EQ(written->speedPercent, 130);
    EXPECT_EQ(written->introMs, 25000);
    EXPECT_EQ(written->outroMs, 31000);
}

}  // namespace
