#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "platform/text/ansi_text.h"
#include "platform/text/code_page.h"

namespace {

// Literals are GBK at run time; u8 literals stay UTF-8.
std::string Utf8(const char8_t* s) { return reinterpret_cast<const char*>(s); }

TEST(CodePage, ConvertsBetweenGbkUtf16AndUtf8) {
    EXPECT_EQ(std::string("中"), "\xD6\xD0");
    EXPECT_EQ(text::AnsiToWide("\xD6\xD0"), u"中");
    EXPECT_EQ(text::WideToAnsi(u"中"), "\xD6\xD0");
    EXPECT_EQ(text::WideToUtf8(u"中"), "\xE4\xB8\xAD");
    EXPECT_EQ(text::Utf8ToWide("\xE4\xB8\xAD"), u"中");
    EXPECT_EQ(text::AnsiToUtf8Bytes("\xD6\xD0"), "\xE4\xB8\xAD");
    EXPECT_EQ(text::Utf8BytesToAnsi(Utf8(u8"三体")), "三体");
    // 0x80 is the euro sign in code page 936.
    EXPECT_EQ(text::AnsiToWide("\x80"), u"\u20AC");
}

TEST(CodePage, CharacterOutsideGbkBecomesQuestionMark) {
    struct Case {
        std::u16string wide;
        std::string ansi;
    } cases[] = {
        {u"a\u0E01b", "a?b"},            // Thai letter
        {u"\U0001F600", "?"},            // one character beyond the BMP, one "?"
        {u"x\xD800y", "x?y"},            // lone surrogate
        {u"\u0E01中\u0E01", "?中?"},
        {u"a\uE4C5b", "a?b"},           // Private Use: the user-defined area is no GBK
    };
    for (const Case& c : cases) EXPECT_EQ(text::WideToAnsi(c.wide), c.ansi);
    EXPECT_EQ(text::Utf8BytesToAnsi(Utf8(u8"ก")), "?");
}

TEST(CodePage, ResultIsReadUpToTheFirstZero) {
    EXPECT_EQ(text::AnsiToWide(std::string("ab\0cd", 5)), u"ab");
    EXPECT_EQ(text::WideToAnsi(std::u16string(u"中\0x", 3)), "中");
    EXPECT_EQ(text::Utf8ToWide(std::string("\0abc", 4)), u"");
}

TEST(CodePage, UndecodableBytesAreReplaced) {
    EXPECT_EQ(text::AnsiToWide("a\xFF"), u"a?");
    EXPECT_EQ(text::AnsiToWide("\xD6"), u"?");  // lead byte cut off at the end
    // A double-byte character the table lacks is one "?", and the byte after it is
    // not taken into another character.
    EXPECT_EQ(text::AnsiToWide("\xFC\xFC|\xFE\xFE\x41"), u"?|?A");
    EXPECT_EQ(text::Utf8ToWide("a\xC3"), u"a\uFFFD");
    EXPECT_TRUE(text::MultiByteToWideChar(1234, "abc").empty());
}

// Caches and settings written on one platform read the same on the other: every
// single byte, every double-byte pair and every BMP unit converts as glibc's iconv
// converts it (code_page_reference_test.cpp checks the Linux conversions against
// iconv itself). The fingerprint is of glibc's answers; the Windows converter gives
// them only with its user-defined area turned away.
TEST(CodePage, EveryCharacterConvertsAsGlibcConvertsIt) {
    std::uint64_t fingerprint = 1469598103934665603ull;  // FNV-1a, 64 bits
    const auto mix = [&](std::uint64_t value) {
        fingerprint ^= value;
        fingerprint *= 1099511628211ull;
    };
    for (int byte = 0x80; byte <= 0xFF; ++byte)
        for (char16_t unit : text::AnsiToWide(std::string(1, static_cast<char>(byte)))) mix(unit);
    for (int lead = 0x81; lead <= 0xFE; ++lead) {
        for (int trail = 0x40; trail <= 0xFE; ++trail) {
            const std::string pair{static_cast<char>(lead), static_cast<char>(trail)};
            for (char16_t unit : text::AnsiToWide(pair)) mix(unit);
            mix(0x10000);  // the end of one pair's units
        }
    }
    for (int unit = 0x80; unit <= 0xFFFF; ++unit) {
        if (unit >= 0xD800 && unit <= 0xDFFF) continue;
        for (unsigned char byte : text::WideToAnsi(std::u16string(1, static_cast<char16_t>(unit))))
            mix(byte);
        mix(0x100);  // the end of one unit's bytes
    }
    EXPECT_EQ(fingerprint, 0x03137ff42556c983ull);
}

// 億 is 83 7C in code page 936: its trail byte is "|".
const std::string kYi = "億";

TEST(AnsiText, SearchesOnlyAtCharacterBoundaries) {
    ASSERT_EQ(kYi, "\x83\x7C");
    const std::string title = "第" + kYi + "章|http://x/1.mp3";
    EXPECT_EQ(text::FindAnsi(title, "|"), title.find("|http"));
    EXPECT_EQ(text::FindLastAnsi(kYi + kYi, "|"), std::string::npos);
    EXPECT_EQ(text::SplitAnsi(title, "|"), (std::vector<std::string>{"第" + kYi + "章", "http://x/1.mp3"}));
    EXPECT_EQ(text::ReplaceAllAnsi(kYi + "|", "|", "-"), kYi + "-");
    // 81 41 is one character whose trail byte is "A": a case-insensitive search for
    // "a" must not find it.
    EXPECT_EQ(text::FindAnsi("\x81\x41", "a", 0, text::LetterCase::Ignore), std::string::npos);
    EXPECT_EQ(text::FindAnsi("x\x81\x41" "A", "a", 0, text::LetterCase::Ignore), 3u);
    EXPECT_TRUE(text::EqualsIgnoreCaseAnsi("CONFIG", "config"));
    EXPECT_FALSE(text::EqualsIgnoreCaseAnsi("\x81\x41", "\x81\x61"));
    // A needle ending in a lone lead byte is not found as the first half of a
    // character.
    EXPECT_EQ(text::FindAnsi("\xE5\x97x\xE5", "\xE5"), 3u);
    EXPECT_EQ(text::FindLastAnsi("\xE5\x97", "\xE5"), std::string::npos);
    EXPECT_EQ(text::SplitAnsi("\xE5\x97\xE5/", "\xE5"),
              (std::vector<std::string>{"\xE5\x97", "/"}));
}

// A lead byte pairs only with a trail byte (0x40..0xFE but 0x7F); before anything
// else it is one invalid byte and the next byte is searched as itself. Otherwise a
// site's stray 0x81 would hide a path "/", a cookie ";" or a line end.
TEST(AnsiText, LeadByteWithoutTrailStandsAlone) {
    struct Case {
        std::string text;
        std::size_t length;  // of the character at 0
        std::string needle;
        std::size_t found;
    } cases[] = {
        {"\x81/x", 1, "/", 1},
        {"\x81*", 1, "*", 1},
        {"\x81;b", 1, ";", 1},
        {"\x81\r\n", 1, "\r\n", 1},
        {"\x81 ", 1, " ", 1},
        {"\x81\x7F", 1, "\x7F", 1},
        {"\xFE\xFF", 1, "\xFF", 1},
        {"\x81\n\x81\x40/", 1, "/", 4},  // the second 0x81 leads 81 40
        {"\x81\x3F?", 1, "?", 1},
        // Real characters still hide what their trail byte looks like.
        {"\x81\x40", 2, "@", std::string::npos},
        {"\x83\x7C", 2, "|", std::string::npos},
        {"\xFE\xFEx", 2, "x", 2},
        {"\x81\x80", 2, "\x80", std::string::npos},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(text::CharLength(c.text, 0), c.length) << testing::PrintToString(c.text);
        EXPECT_EQ(text::FindAnsi(c.text, c.needle), c.found) << testing::PrintToString(c.text);
    }
    EXPECT_EQ(text::SplitAnsi("a\x81/b/c", "/"), (std::vector<std::string>{"a\x81", "b", "c"}));
    EXPECT_EQ(text::NextCharBoundary("\x81/\xD6\xD0", 1), 1u);
    EXPECT_EQ(text::NextCharBoundary("\x81/\xD6\xD0", 3), 4u);
}

TEST(AnsiText, SplitsIntoPieces) {
    struct Case {
        std::string text;
        std::vector<std::string> pieces;
    } cases[] = {
        {"", {""}},
        {"a", {"a"}},
        {"a*b*", {"a", "b", ""}},
        {"*", {"", ""}},
    };
    for (const Case& c : cases) EXPECT_EQ(text::SplitAnsi(c.text, "*"), c.pieces) << c.text;
}

TEST(AnsiText, LeadingIntegerReadsLeadingDigits) {
    struct Case {
        const char* text;
        int value;
    } cases[] = {{"250", 250}, {"", 0}, {"abc", 0}, {"12abc", 12}, {" 7", 0}, {"-3", 0},
                 {"99999999999", 2147483647}};
    for (const Case& c : cases) EXPECT_EQ(text::LeadingInteger(c.text), c.value) << c.text;
}

TEST(AnsiText, AtoiReadsSignAndDigits) {
    struct Case {
        const char* text;
        int value;
    } cases[] = {{"250", 250},
                 {"-5", -5},
                 {"+7", 7},
                 {" \t\r\n-3x", -3},
                 {"--1", 0},
                 {"- 1", 0},
                 {"+", 0},
                 {"", 0},
                 {"x1", 0},
                 {"99999999999", 2147483647},
                 {"-99999999999", -2147483647 - 1}};
    for (const Case& c : cases) EXPECT_EQ(text::Atoi(c.text), c.value) << c.text;
}

}  // namespace
