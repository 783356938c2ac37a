#include "web/regex_matcher.h"

#include <gtest/gtest.h>

#include <string>

#include "catalogue/page_patterns.h"
#include "platform/script/reg_exp.h"

namespace {

std::string BookEntry(int id, const std::string& alt) {
    return "<li><a href=\"/book/" + std::to_string(id) +
           "\" target=\"_blank\"><img src=\"http://img.example/c" + std::to_string(id) +
           ".jpg\" alt=\"" + alt + "\" /></a></li>\r\n";
}

std::string SearchPage(int books) {
    std::string page = "<html><body><ul>\r\n";
    for (int i = 1; i <= books; ++i) {
        page += BookEntry(1000 + i, "书名" + std::to_string(i) + "-作者" + std::to_string(i) +
                                        "-播音" + std::to_string(i));
    }
    page += "</ul><a href=\"/search/book/2/x\" class=\"btn-load-more b-load-more\">更多</a>";
    return page + "</body></html>";
}

constexpr web::ExecuteOptions kCatalogue{.multiline = true, .quotePlaceholder = true};

TEST(RegexMatcher, TenBooksGiveTenMatchesOfFourGroups) {
    web::RegexMatcher matcher;
    ASSERT_TRUE(matcher.Execute(kBookPattern, SearchPage(10), kCatalogue));
    EXPECT_EQ(matcher.MatchCount(), 10);
    EXPECT_EQ(matcher.GroupCount(), 4);
    EXPECT_EQ(matcher.GroupText(1, 1), "1001");
    EXPECT_EQ(matcher.GroupText(1, 2), "书名1");
    EXPECT_EQ(matcher.GroupText(10, 3), "作者10");
    EXPECT_EQ(matcher.GroupText(10, 4), "播音10");
    // Beyond the collection, and group 0, give the empty text.
    EXPECT_EQ(matcher.GroupText(11, 1), "");
    EXPECT_EQ(matcher.GroupText(1, 5), "");
    EXPECT_EQ(matcher.GroupText(1, 0), "");
    EXPECT_EQ(matcher.MatchText(0), "");

    // A second Execute on the same instance discards the books.
    ASSERT_TRUE(matcher.Execute(kNextPagePattern, SearchPage(10), kCatalogue));
    EXPECT_EQ(matcher.MatchCount(), 1);
    EXPECT_EQ(matcher.GroupCount(), 1);
    EXPECT_EQ(matcher.GroupText(1, 1), "2");
}

TEST(RegexMatcher, NoMatch) {
    web::RegexMatcher matcher;
    EXPECT_TRUE(matcher.Execute(kBookPattern, "<html>nothing here</html>", kCatalogue));
    EXPECT_EQ(matcher.MatchCount(), 0);
    EXPECT_EQ(matcher.GroupCount(), 0);
    EXPECT_EQ(matcher.MatchText(1), "");
}

TEST(RegexMatcher, DialectTable) {
    struct Case {
        std::string pattern;
        std::string subject;
        web::ExecuteOptions options;
        int matches;
        std::string firstGroup;
    } cases[] = {
        // Letter case is ignored unless asked.
        {"<A HREF=\"(.*?)\">", "<a href=\"x\">", {}, 1, "x"},
        {"<A HREF=\"(.*?)\">", "<a href=\"x\">", {.caseSensitive = true}, 0, ""},
        // The placeholder is a quote only when asked; otherwise it is itself.
        {"value=#引号(.*?)#引号", "value=\"q\"", {.quotePlaceholder = true}, 1, "q"},
        {"value=#引号(.*?)#引号", "value=#引号p#引号", {.quotePlaceholder = false}, 1, "p"},
        {"value=#引号(.*?)#引号", "value=#引号p#引号", {.quotePlaceholder = true}, 0, ""},
        // "." stops at line breaks of either kind.
        {"alt=\"(.*?)\"", "alt=\"a\nb\"", {}, 0, ""},
        {"alt=\"(.*?)\"", "alt=\"a\r\nb\"", {}, 0, ""},
        // "^" and "$" at line breaks only with multiline; "$" otherwise at the very end.
        {"^(b)$", "a\r\nb\r\nc", {.multiline = true}, 1, "b"},
        {"^(b)$", "a\r\nb\r\nc", {.multiline = false}, 0, ""},
        {"(a)$", "a\n", {.multiline = false}, 0, ""},
        // Global finds every match, otherwise only the first; an empty match moves on.
        {"(\\d)", "1a2b3", {}, 3, "1"},
        {"(\\d)", "1a2b3", {.global = false}, 1, "1"},
        {"x*", "ab", {}, 3, ""},
        // Script-engine escapes.
        {"(\\u4e2d)", "中", {}, 1, "中"},
        {"(\\x41)", "A", {.caseSensitive = true}, 1, "A"},
        // A group that takes no part is empty.
        {"(a)|(b)", "b", {}, 1, ""},
    };
    for (const Case& c : cases) {
        web::RegexMatcher matcher;
        ASSERT_TRUE(matcher.Execute(c.pattern, c.subject, c.options)) << c.pattern;
        EXPECT_EQ(matcher.MatchCount(), c.matches) << c.pattern << " over " << c.subject;
        EXPECT_EQ(matcher.GroupText(1, 1), c.firstGroup) << c.pattern << " over " << c.subject;
    }
}

// The groups are lazy and split at "-": a title holding "-" shifts the rest into
// the author and narrator.
TEST(RegexMatcher, TitleHoldingADashSplitsAtItsFirstDash) {
    web::RegexMatcher matcher;
    ASSERT_TRUE(matcher.Execute(kBookPattern, BookEntry(7, "三体-前传-刘慈欣-张三"), kCatalogue));
    ASSERT_EQ(matcher.MatchCount(), 1);
    EXPECT_EQ(matcher.GroupText(1, 2), "三体");
    EXPECT_EQ(matcher.GroupText(1, 3), "前传");
    EXPECT_EQ(matcher.GroupText(1, 4), "刘慈欣-张三");
}

TEST(RegexMatcher, PlaylistPatternsPairSourcesAndNames) {
    const std::string page =
        "<input type=\"hidden\" value=\"http://media.example/1.mp3\" name=\"source\" />\n"
        "<input type=\"hidden\" value=\"&#x7b2c;1&#x96c6;\" name=\"player-r-name\"/>\n"
        "<input type=\"hidden\" value=\"http://media.example/2.mp3\" name=\"source\" />\n"
        "<input type=\"hidden\" value=\"&#x7b2c;2&#x96c6;\" name=\"player-r-name\"/>\n";
    web::RegexMatcher sources;
    web::RegexMatcher names;
    ASSERT_TRUE(sources.Execute(kSourcePattern, page, kCatalogue));
    ASSERT_TRUE(names.Execute(kNamePattern, page, kCatalogue));
    EXPECT_EQ(sources.MatchCount(), 2);
    EXPECT_EQ(names.MatchCount(), 2);
    EXPECT_EQ(sources.GroupText(2, 1), "media.example/2.mp3");
    EXPECT_EQ(names.GroupText(2, 1), "&#x7b2c;2&#x96c6;");
}

TEST(RegexMatcher, InvalidPatternFails) {
    web::RegexMatcher matcher;
    ASSERT_TRUE(matcher.Execute("(a)", "a"));
    EXPECT_FALSE(matcher.Execute("(unclosed", "unclosed"));
    EXPECT_EQ(matcher.MatchCount(), 0);
    EXPECT_EQ(matcher.GroupCount(), 0);
}

// Catastrophic backtracking runs into the match limit and fails instead of
// hanging the thread.
TEST(RegexMatcher, PathologicalPatternFailsCleanly) {
    web::RegexMatcher matcher;
    EXPECT_FALSE(matcher.Execute("(a+)+$", std::string(5000, 'a') + "!"));
    EXPECT_EQ(matcher.MatchCount(), 0);
    // The same instance works again afterwards.
    EXPECT_TRUE(matcher.Execute("(a+)$", "aaa"));
    EXPECT_EQ(matcher.MatchCount(), 1);
}

// Match indexes count UTF-16 units; positions are byte offsets in the subject.
TEST(RegexMatcher, PositionsAreByteOffsets) {
    web::RegexMatcher matcher;
    const std::string subject = "中文ab中CD";
    ASSERT_TRUE(matcher.Execute("c(d)", subject));
    int position = 0;
    EXPECT_EQ(matcher.MatchText(1, &position), "CD");
    EXPECT_EQ(position, 8);
    EXPECT_EQ(matcher.GroupText(1, 1, &position), "D");
    EXPECT_EQ(position, 9);

    // The search follows the matcher's letter-case rule: ignoring case it would
    // stop at the "AB" that lies between the UTF-16 index and the match.
    ASSERT_TRUE(matcher.Execute("ab", "中中AB中ab", {.caseSensitive = true}));
    EXPECT_EQ(matcher.MatchText(1, &position), "ab");
    EXPECT_EQ(position, 8);

    // A byte code page 936 cannot decode comes back as "?", which the subject
    // does not hold: the search finds nothing.
    ASSERT_TRUE(matcher.Execute("a.b",
                                "a\xFF"
                                "b"));
    EXPECT_EQ(matcher.MatchText(1, &position), "a?b");
    EXPECT_EQ(position, -2);
}

TEST(RegexMatcher, PatternReplaceAndCopy) {
    web::RegexMatcher matcher;
    EXPECT_EQ(matcher.GetPattern(), "");
    EXPECT_EQ(matcher.Replace("x"), "");
    ASSERT_TRUE(matcher.Execute("(\\d+)-#引号", "第1-\"章22-\"", {.quotePlaceholder = true}));
    EXPECT_EQ(matcher.GetPattern(), "(\\d+)-\"");
    EXPECT_EQ(matcher.Replace("<$1>"), "第<1>章<22>");

    const web::RegexMatcher copy = matcher;
    ASSERT_TRUE(matcher.Execute("z", "abc"));
    EXPECT_EQ(copy.MatchCount(), 2);
    EXPECT_EQ(copy.MatchText(2), "22-\"");
    EXPECT_EQ(copy.GetPattern(), "(\\d+)-\"");
    EXPECT_EQ(matcher.MatchCount(), 0);
}

TEST(RegExp, MatchesCountUtf16Units) {
    script::RegExp regex;
    regex.Pattern = u"b(c)";
    regex.Global = true;
    const auto matches = regex.Execute(u"中\U0001F600bc");
    ASSERT_TRUE(matches);
    ASSERT_EQ(matches->size(), 1u);
    EXPECT_EQ((*matches)[0].FirstIndex, 3);
    EXPECT_EQ((*matches)[0].Value, u"bc");
    EXPECT_EQ((*matches)[0].SubMatches, std::vector<std::u16string>{u"c"});
}

TEST(RegExp, ReplaceForms) {
    struct Case {
        std::u16string pattern;
        bool global;
        std::u16string replacement;
        std::u16string result;
    } cases[] = {
        {u"(\\d)(\\d)", true, u"$2$1", u"a21b43c"}, {u"(\\d)(\\d)", false, u"$2$1", u"a21b34c"},
        {u"\\d+", true, u"[$&]", u"a[12]b[34]c"},   {u"b", false, u"<$`|$'>", u"a12<a12|34c>34c"},
        {u"b", false, u"$$1$3", u"a12$1$334c"},
    };
    for (const Case& c : cases) {
        script::RegExp regex;
        regex.Pattern = c.pattern;
        regex.Global = c.global;
        const auto replaced = regex.Replace(u"a12b34c", c.replacement);
        ASSERT_TRUE(replaced);
        EXPECT_EQ(*replaced, c.result);
    }
    script::RegExp invalid;
    invalid.Pattern = u"[";
    EXPECT_FALSE(invalid.Replace(u"a", u"b"));
}

}  // namespace
