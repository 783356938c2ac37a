#include "state/shelf.h"

#include <gtest/gtest.h>

#include "platform/fs/files.h"
#include "state/settings.h"
#include "temp_dir.h"

namespace {

class ShelfTest : public ::testing::Test {
  protected:
    void SetUp() override { fs::OverrideRunDirectory(dir.path); }
    TempDir dir;
};

ShelfBook Book(std::string id, std::int64_t lastListened = 0) {
    return ShelfBook{.id = id,
                     .title = "书名" + id,
                     .author = "作者",
                     .narrator = "播音",
                     .followed = true,
                     .knownChapters = 20,
                     .lastListened = lastListened,
                     .newChapters = 3};
}

// Ids and titles the site could send: each reads back as it was, and none touches the
// neighbour's entry or reaches the cover's file name.
TEST_F(ShelfTest, HostileIdsAndTitlesRoundTripWithoutTouchingAnotherEntry) {
    const ShelfBook neighbour = Book("plain", 100);
    PutBookFirst(neighbour);
    const std::string hostile[] = {
        "a=b",
        "[config]",
        "../../etc/passwd",
        "x/y\\z",
        "line\r\nbreak\r\n[x]\nk=v",
        "tab\there\t1\t1",
        "%41%",
        std::string("\x81\x30\xFF\x80", 4),  // not GBK
        std::string("\xB0", 1),              // a lead byte alone
        std::string("nul\0byte", 8),
    };
    for (const std::string& text : hostile) {
        ShelfBook book = Book(text, 200);
        book.title = text + "标题" + text;
        book.author = text;
        book.narrator = "\x7F" + text;
        PutBookFirst(book);
        EXPECT_EQ(FindShelfBook(text), book) << text;
        EXPECT_EQ(FindShelfBook("plain"), neighbour) << text;
        const std::string cover = ShelfCoverFile(text);
        EXPECT_TRUE(cover.starts_with("/caches/covers/")) << cover;
        EXPECT_EQ(cover.find("..", 1), std::string::npos) << cover;
        EXPECT_EQ(cover.find_first_of("\\\r\n", 0), std::string::npos) << cover;
    }
    EXPECT_EQ(ReadShelf().size(), std::size(hostile) + 1);
    RemoveFromShelf("../../etc/passwd");
    EXPECT_FALSE(FindShelfBook("../../etc/passwd"));
    EXPECT_EQ(ReadShelf().size(), std::size(hostile));
}

TEST_F(ShelfTest, MostRecentFirstAndBoundedToFiveHundred) {
    for (int i = 0; i < 600; ++i) PutBookFirst(Book("b" + std::to_string(i), i));
    const std::vector<ShelfBook> books = ReadShelf();
    ASSERT_EQ(books.size(), kMaxShelfBooks);
    EXPECT_EQ(books.front().id, "b599");
    EXPECT_EQ(books.back().id, "b100");
    // Listening again moves a book to the front; an update leaves it where it is.
    PutBookFirst(Book("b300", 700));
    ShelfBook changed = Book("b500", 0);
    changed.newChapters = 9;
    EXPECT_TRUE(UpdateShelfBook(changed));
    EXPECT_FALSE(UpdateShelfBook(Book("b1")));  // dropped, and not brought back
    const std::vector<ShelfBook> after = ReadShelf();
    EXPECT_EQ(after[0].id, "b300");
    EXPECT_EQ(after[1].id, "b599");
    EXPECT_EQ(FindShelfBook("b500")->newChapters, 9);
    EXPECT_FALSE(FindShelfBook("b1"));
}

// Texts past their bound are cut between characters, ids past theirs are not kept, and
// an edited file's broken or oversized lines are skipped, not the whole shelf.
TEST_F(ShelfTest, OversizedValuesAndBrokenLinesAreBounded) {
    ShelfBook huge = Book("huge");
    huge.title = std::string(3000, 'x') + std::string(3000, '\x01');
    PutBookFirst(huge);
    PutBookFirst(Book(std::string(kMaxShelfIdBytes + 1, 'i')));
    const std::optional<ShelfBook> back = FindShelfBook("huge");
    ASSERT_TRUE(back);
    EXPECT_EQ(back->title, std::string(kMaxShelfTextBytes, 'x'));
    EXPECT_EQ(ReadShelf().size(), 1u);
    const std::string file = *fs::ReadWholeFile(CachePath(kShelfFile));
    fs::WriteWholeFile(CachePath(kShelfFile),
                       "broken\tline\n" + std::string(kMaxShelfLine + 1, 'y') + "\n" + file);
    ASSERT_EQ(ReadShelf().size(), 1u);
    EXPECT_EQ(ReadShelf()[0].id, "huge");
}

}  // namespace
