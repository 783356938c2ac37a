// The chapter list model and its cache text. Narrow literals are code page 936: "亅"
// and "墊" end in the byte of "|", which must not split an entry.

#include "state/chapter_list.h"

#include <gtest/gtest.h>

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
        {"a|b|u*没有分隔符*|", {{"a", "u"}, {"", ""}, {"", ""}}},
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

}  // namespace
