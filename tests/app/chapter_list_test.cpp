// The chapter list model and its cache text. Narrow literals are code page 936: "亅"
// and "墊" end in the byte of "|", which must not split an entry.

#include "state/chapter_list.h"

#include <gtest/gtest.h>

#include "platform/fs/files.h"
#include "state/stored_text.h"
#include "temp_dir.h"

namespace {

TEST(ChapterList, FromCacheText) {
    const struct {
        const char* text;
        ChapterList entries;
    } cases[] = {
        {"", {}},
        {"第一集|http://a/1.mp3*第二集|http://a/2.mp3",
         {{"第一集", "http://a/1.mp3"}, {"第二集", "http://a/2.mp3"}}},
        {"亅墊|http://a/亅.mp3", {{"亅墊", "http://a/亅.mp3"}}},
        // The name ends at the first "|"; an address that holds one keeps it.
        {"a|b|u*没有分隔符*|", {{"a", "b|u"}, {"", ""}, {"", ""}}},
        {"n|http://a/2.mp3|/home/user/local.mp3", {{"n", "http://a/2.mp3|/home/user/local.mp3"}}},
        {"第\r\n二集|u", {{"第\r\n二集", "u"}}},
    };
    for (const auto& c : cases) EXPECT_EQ(ChapterList::FromCacheText(c.text), c.entries) << c.text;
}

TEST(ChapterList, CacheTextAndLookup) {
    ChapterList list;
    EXPECT_EQ(list.CacheText(), "");
    list.Append({"亅墊", "http://a/1.mp3"});
    list.Append({"第二集", "http://a/2.mp3"});
    EXPECT_EQ(list.CacheText(), "亅墊|http://a/1.mp3*第二集|http://a/2.mp3");
    EXPECT_EQ(ChapterList::FromCacheText(list.CacheText()), list);
    ASSERT_EQ(list.Count(), 2);
    EXPECT_EQ(list.At(1)->name, "第二集");
    // An index read from the settings may lie anywhere.
    for (int outside : {-1, 2, 1000}) EXPECT_EQ(list.At(outside), nullptr) << outside;
    list.Free();
    EXPECT_TRUE(list.Empty());
}

// Addresses from the site: only http(s) is kept, and nothing in it can split the
// cache text or end a quoted media command. A double-byte character whose trail byte
// is "|" stays whole.
TEST(ChapterList, CatalogueStreamAddresses) {
    const struct {
        const char* address;
        const char* kept;  // null: dropped
    } cases[] = {
        {"http://a/1.mp3", "http://a/1.mp3"},
        {"HTTPS://a/1.mp3", "HTTPS://a/1.mp3"},
        {"http://a/2.mp3|/home/user/local.mp3", "http://a/2.mp3%7C/home/user/local.mp3"},
        {"http://a/x*y.mp3", "http://a/x%2Ay.mp3"},
        {"http://a/\"q'.mp3", "http://a/%22q%27.mp3"},
        {"http://a/\t\r\n\x7f.mp3", "http://a/%09%0D%0A%7F.mp3"},
        {"http://a/亅.mp3", "http://a/亅.mp3"},
        {"/home/user/local.mp3", nullptr},
        {"file:///etc/passwd", nullptr},
        {"http://", nullptr},
        {"ftp://a/1.mp3", nullptr},
        {"", nullptr},
    };
    // Longer than any real address once encoded: dropped, so that the settings and the
    // place of the book always hold it whole.
    const std::string tooLong = "http://a/" + std::string(kMaxStreamAddressBytes, 'x');
    const std::string encodedTooLong = "http://a/" + std::string(kMaxStreamAddressBytes / 3, '|');
    EXPECT_FALSE(CatalogueStreamAddress(tooLong));
    EXPECT_FALSE(CatalogueStreamAddress(encodedTooLong));
    const std::string longest = "http://a/" + std::string(kMaxStreamAddressBytes - 9, 'x');
    EXPECT_EQ(CatalogueStreamAddress(longest), longest);
    for (const auto& c : cases) {
        const std::optional<std::string> kept = CatalogueStreamAddress(c.address);
        if (!c.kept) {
            EXPECT_FALSE(kept) << c.address;
            EXPECT_FALSE(IsStreamAddress(c.address)) << c.address;
            continue;
        }
        ASSERT_TRUE(kept) << c.address;
        EXPECT_EQ(*kept, c.kept);
        EXPECT_TRUE(IsStreamAddress(*kept)) << *kept;
        EXPECT_EQ(IsStreamAddress(c.address), *kept == c.address) << c.address;
        // Cached and read back, the entry is the same single entry.
        const ChapterList list{{"名", *kept}, {"名", *kept}};
        EXPECT_EQ(ChapterList::FromCacheText(list.CacheText()), list) << c.address;
    }
}

// A cache file a user may edit is read within bounds: past the byte limit it is not
// read at all, and at most the entry limit is kept from any text. The limits are
// lowered here so that the hostile file stays small.
TEST(ChapterList, CacheFileWithinLimits) {
    TempDir dir;
    const std::string path = dir.path + "/42.txt";
    std::string text = "第1集|http://a/1.mp3";
    for (int n = 2; n <= 1000; ++n)
        text += "*第" + std::to_string(n) + "集|http://a/" + std::to_string(n) + ".mp3";
    ASSERT_TRUE(fs::WriteWholeFile(path, text));

    const std::optional<ChapterList> whole = ChapterList::FromCacheFile(path, text.size());
    ASSERT_TRUE(whole);
    EXPECT_EQ(whole->Count(), 1000);
    EXPECT_EQ(*whole->At(999), (ChapterEntry{"第1000集", "http://a/1000.mp3"}));
    EXPECT_FALSE(ChapterList::FromCacheFile(path, text.size() - 1));
    EXPECT_FALSE(ChapterList::FromCacheFile(dir.path + "/missing.txt"));

    const ChapterList first = ChapterList::FromCacheText(text, 3);
    ASSERT_EQ(first.Count(), 3);
    EXPECT_EQ(first.At(2)->name, "第3集");
    // Only separators, far more entries than the limit.
    EXPECT_EQ(ChapterList::FromCacheText(std::string(100000, '*'), 5).Count(), 5);
}

// Texts from the site are cut at a character boundary, never inside a double-byte
// character nor after a lead byte standing alone, which would pair with the byte that
// follows in the file ("|" among them).
TEST(StoredText, CutAtCharBoundary) {
    const struct {
        std::string text;
        std::size_t maxBytes;
        std::string cut;
    } cases[] = {
        {"三体", 4, "三体"},
        {"三体", 3, "三"},
        {"三体", 1, ""},
        {"ab三", 3, "ab"},
        {"ab三", 4, "ab三"},
        {std::string("a\x81 b", 4), 2, "a"},  // a lone lead byte is not left at the end
        {std::string("a\x81 b", 4), 3, std::string("a\x81 ", 3)},
        {"亅墊x", 4, "亅墊"},
        {"", 0, ""},
    };
    for (const auto& c : cases) EXPECT_EQ(CutAtCharBoundary(c.text, c.maxBytes), c.cut) << c.text;
    const std::string huge(300 * 1024, 'x');
    EXPECT_EQ(BoundStoredText(huge).size(), kMaxStoredTextBytes);
}

// The cache text a list is stored as always fits the bound the next start reads it
// with: the longest names are cut alike until it does, addresses stay whole, and a
// list whose addresses alone pass the bound is not stored at all.
TEST(ChapterList, CacheTextWithinTheReadBound) {
    ChapterList list;
    for (int n = 1; n <= 100; ++n)
        list.Append({std::string(n == 7 ? 10 : 100 * 1024, n % 2 ? 'a' : 'b') + "三",
                     "http://h/" + std::to_string(n) + ".mp3"});
    const std::uint64_t bound = 64 * 1024;
    const std::optional<std::string> text = list.CacheTextWithin(bound);
    ASSERT_TRUE(text);
    EXPECT_LE(text->size(), bound);
    EXPECT_GT(text->size(), bound - 200);  // the room is used, not thrown away
    const ChapterList back = ChapterList::FromCacheText(*text);
    ASSERT_EQ(back.Count(), 100);
    for (int i = 0; i < 100; ++i) {
        EXPECT_EQ(back.At(i)->address, list.At(i)->address) << i;
        EXPECT_TRUE(list.At(i)->name.starts_with(back.At(i)->name)) << i;
    }
    EXPECT_EQ(back.At(6)->name, list.At(6)->name);  // a short name stays whole
    // Fits as it is: unchanged.
    const ChapterList small{{"第一集", "http://a/1.mp3"}, {"第二集", "http://a/2.mp3"}};
    EXPECT_EQ(small.CacheTextWithin(), small.CacheText());
    EXPECT_FALSE(small.CacheTextWithin(20));
}

}  // namespace
