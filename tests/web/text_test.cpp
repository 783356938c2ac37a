/*
 * Tests text helpers and codecs that work on code page 936 byte strings. Splitting, trimming and
 * searching step over double-byte characters, so a trail byte that equals "|" or A1 is never taken
 * as a separator or a space. The codec tests check conversion between UTF-8 and code page 936, URL
 * encoding under each option, and the unescaping of percent, backslash-u and entity forms. Most
 * tests run a table of inputs and print the failing input.
 */
#include <gtest/gtest.h>

#include <string>

#include "web/text_codecs.h"
#include "web/text_helpers.h"

namespace {

// Turns a u8 literal into UTF-8 bytes, because plain literals in this file hold code page 936
// bytes.
std::string Utf8(const char8_t* s) {
    return reinterpret_cast<const char*>(s);
}

// 億 is 83 7C in code page 936: its second byte is "|".
const std::string kYi = "億";

TEST(TextHelpers, SeparatorsInsideDoubleByteCharactersAreNotSeparators) {
    // Stops the test if narrow literals are not stored as code page 936, since every later check
    // depends on that byte pair.
    ASSERT_EQ(kYi, "\x83\x7C");
    const std::string title = "第" + kYi + "章";
    const std::string entry = title + "|http://media.example/1.mp3";
    EXPECT_EQ(web::TextBefore(entry, "|"), title);
    EXPECT_EQ(web::TextAfterLast(entry, "|"), "http://media.example/1.mp3");
    // The title holds no real "|", so both helpers give the empty text when the separator is not
    // found.
    EXPECT_EQ(web::TextBefore(title, "|"), "");
    EXPECT_EQ(web::TextAfterLast(title, "|"), "");
    EXPECT_EQ(web::ReplaceEach(title + "|x", {{"|", "-"}, {"*", "-"}}), title + "-x");
    EXPECT_EQ(web::TextBetween("|" + kYi + "|", "|", "|"), kYi);
    // Round trip through the chapter-list form: entries joined by "*", title and
    // address by "|".
    const std::string list = entry + "*" + kYi + "|u2";
    EXPECT_EQ(web::TextBefore(web::TextAfterLast(list, "*"), "|"), kYi);
    EXPECT_EQ(web::TextAfterLast(web::TextBefore(list, "*"), "|"), "http://media.example/1.mp3");
}

TEST(TextHelpers, Trim) {
    struct Case {
        std::string in, out;
    } cases[] = {
        {"  a b  ", "a b"},
        {"\xA1\xA1"
         "a\xA1\xA1 ",
         "a"},
        {"\ta\r\n", "\ta\r\n"},
        {"   ", ""},
        {"", ""},
        // 啊 is B0 A1: with the next A1 it is no full-width space.
        {"啊\xA1", "啊\xA1"},
        {"啊\xA1\xA1", "啊"},
    };
    // Only ordinary spaces and whole A1 A1 pairs are trimmed; tabs, CR and LF stay.
    for (const Case& c : cases) EXPECT_EQ(web::Trim(c.in), c.out) << c.in;
}

TEST(TextHelpers, TextBetween) {
    const std::string page = "<b>one</b><B>two</B><i class=\"x\">three</i>";
    EXPECT_EQ(web::TextBetween(page, "<b>", "</b>"), "one");
    // The second "<b>" exists only as "<B>", so it is found only when letter case is ignored.
    EXPECT_EQ(web::TextBetween(page, "<b>", "</b>", 2), "");
    EXPECT_EQ(web::TextBetween(page, "<b>", "</b>", 2, web::LetterCase::Ignore), "two");
    // "#引号" in a bound stands for a double quote here too.
    EXPECT_EQ(web::TextBetween(page, "class=#引号x#引号>", "<"), "three");
    EXPECT_EQ(web::TextBetween(page, "<u>", "</b>"), "");
    EXPECT_EQ(web::TextBetween(page, "<b>", "</u>"), "");
    EXPECT_EQ(web::TextBetween(page, "<b>", "</b>", 1000), "");
    // A start inside a double-byte character moves on to the next character.
    EXPECT_EQ(web::TextBetween("中|a|", "|", "|", 2), "a");
}

TEST(TextCodecs, Utf8ToAnsi) {
    EXPECT_EQ(web::Utf8ToAnsi(""), "");
    EXPECT_EQ(web::Utf8ToAnsi(Utf8(u8"中")), "中");
    // A character code page 936 cannot hold becomes "?", and an embedded NUL ends the text.
    EXPECT_EQ(web::Utf8ToAnsi(Utf8(u8"a\u0E01b")), "a?b");
    EXPECT_EQ(web::Utf8ToAnsi(std::string("ab\0cd", 5)), "ab");
}

TEST(TextCodecs, UrlEncode) {
    const web::UrlEncodeOptions both{.keepUnreserved = true, .utf8 = true};
    struct Case {
        std::string text;
        web::UrlEncodeOptions options;
        std::string encoded;
    } cases[] = {
        {"", both, ""},
        {"ab-1.2", both, "ab-1.2"},
        {"a b", both, "a%20b"},
        {"a/b_~", both, "a%2Fb%5F%7E"},
        {"中", both, "%E4%B8%AD"},
        {"三体", both, "%E4%B8%89%E4%BD%93"},
        {"中", {.keepUnreserved = true}, "%D6%D0"},
        {"ab", {}, "%61%62"},
        {"\n", {}, "%0A"},
    };
    // With neither option, every byte is encoded, letters included; without utf8, the bytes are
    // the code page 936 ones.
    for (const Case& c : cases) EXPECT_EQ(web::UrlEncode(c.text, c.options), c.encoded) << c.text;
}

// Each euro sign is one byte in code page 936 and three in UTF-8.
TEST(TextCodecs, AnsiToUtf8KeepsTextThatGrowsThreefold) {
    EXPECT_EQ(web::AnsiToUtf8("\x80\x80\x80"), "\xE2\x82\xAC\xE2\x82\xAC\xE2\x82\xAC");
    EXPECT_EQ(web::AnsiToUtf8("a中"), Utf8(u8"a中"));
}

TEST(TextCodecs, UnescapeText) {
    struct Case {
        std::string in, out;
    } cases[] = {
        {"%41%u4e2d", "A中"},
        {"\\u4e2d\\u6587", "中文"},
        {"a\r\nb", "a\r\nb"},
        {"\rab", "ab"},
        {"it's", "it's"},
        {"’", "'"},
        {"%zz %u12 %", "%zz %u12 %"},
        // A backslash is data, not the start of a script escape.
        {"a\\nb", "a\\nb"},
        {"%u0E01", "?"},
        {"", ""},
    };
    // Malformed escapes stay as written, a lone CR is dropped while CR LF stays, and a curly
    // apostrophe becomes a straight one.
    for (const Case& c : cases) EXPECT_EQ(web::UnescapeText(c.in), c.out) << c.in;
}

TEST(TextCodecs, DecodeChapterName) {
    struct Case {
        std::string in, out;
    } cases[] = {
        {"&#x7b2c;&#x4e00;&#x7ae0;", "第一章"},
        {"&ldquo;书&rdquo;", "“书”"},
        {"&LDQUO;书&RDQUO;", "“书”"},
        {"第&#x28;上&#x29;", "第(上)"},
        {"a*b|c", "a-b-c"},
        {"a;b", "ab"},
        {"Tom's", "Tom's"},
        {"\\u4e2d", "中"},
        {"&#x4e2d;?", "中"},
        {"&#x0e01;x", "x"},
        {kYi + "|" + kYi, kYi + "-" + kYi},
        {"", ""},
    };
    // "*" and "|" become "-" and ";" is dropped, but a trail byte equal to "|" is left alone; "?"
    // is removed, so an entity that cannot convert disappears.
    for (const Case& c : cases) EXPECT_EQ(web::DecodeChapterName(c.in), c.out) << c.in;
}

}  // namespace
