// The conversions against a plain reference: iconv over the whole text, stopping at
// each character it rejects to put in the replacement, as the conversions were first
// written. Both must give the same output for every input, hostile ones included.

#include <gtest/gtest.h>
#include <iconv.h>

#include <cerrno>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "platform/text/ansi_text.h"
#include "platform/text/code_page.h"

namespace {

// Converts [in, in + size) with iconv, calling `rejected` at each character iconv
// stops at; `rejected` appends the replacement and returns how many bytes to skip.
template <typename Rejected>
std::string ReferenceIconv(const char* to, const char* from, const std::string& input,
                           Rejected rejected) {
    // One descriptor per direction for the whole program; each text starts it afresh.
    struct Handles {
        std::map<std::pair<std::string, std::string>, iconv_t> open;
        ~Handles() {
            for (auto& [names, handle] : open)
                if (handle != reinterpret_cast<iconv_t>(-1)) iconv_close(handle);
        }
    };
    static Handles handles;
    iconv_t& handle = handles.open[{to, from}];
    if (!handle) handle = iconv_open(to, from);
    EXPECT_NE(handle, reinterpret_cast<iconv_t>(-1));
    iconv(handle, nullptr, nullptr, nullptr, nullptr);
    std::string out;
    const char* in = input.data();
    std::size_t inLeft = input.size();
    while (inLeft > 0) {
        char buffer[256];
        char* outPtr = buffer;
        std::size_t outLeft = sizeof buffer;
        const std::size_t rc = iconv(handle, const_cast<char**>(&in), &inLeft, &outPtr, &outLeft);
        const int error = errno;
        out.append(buffer, outPtr);
        if (rc != static_cast<std::size_t>(-1) || error == E2BIG) continue;
        const std::size_t skip = rejected(out, input.size() - inLeft);
        in += skip;
        inLeft -= skip;
    }
    return out;
}

std::string Utf16LeBytes(std::u16string_view wide) {
    std::string bytes;
    for (char16_t unit : wide) {
        bytes.push_back(static_cast<char>(unit & 0xFF));
        bytes.push_back(static_cast<char>(unit >> 8));
    }
    return bytes;
}

std::u16string FromUtf16LeBytes(const std::string& bytes) {
    std::u16string wide;
    for (std::size_t i = 0; i + 1 < bytes.size(); i += 2)
        wide.push_back(static_cast<char16_t>(static_cast<unsigned char>(bytes[i]) |
                                             static_cast<unsigned char>(bytes[i + 1]) << 8));
    return wide;
}

std::u16string ReferenceToWide(bool utf8, std::string bytes) {
    bytes = bytes.substr(0, bytes.find('\0'));
    const std::string converted = ReferenceIconv(
        "UTF-16LE", utf8 ? "UTF-8" : "CP936", bytes, [&](std::string& out, std::size_t at) {
            out += utf8 ? std::string("\xFD\xFF", 2) : std::string("?\0", 2);
            return utf8 ? 1 : text::CharLength(bytes, at);
        });
    return FromUtf16LeBytes(converted);
}

std::string ReferenceFromWide(bool utf8, std::u16string wide) {
    wide = wide.substr(0, wide.find(u'\0'));
    return ReferenceIconv(utf8 ? "UTF-8" : "CP936", "UTF-16LE", Utf16LeBytes(wide),
                          [&](std::string& out, std::size_t at) {
                              out += '?';
                              const std::size_t unit = at / 2;
                              const bool pair = unit + 1 < wide.size() && wide[unit] >= 0xD800 &&
                                                wide[unit] <= 0xDBFF && wide[unit + 1] >= 0xDC00 &&
                                                wide[unit + 1] <= 0xDFFF;
                              return std::size_t{pair ? 4u : 2u};
                          });
}

void ExpectSameBytes(const std::string& bytes) {
    EXPECT_EQ(text::AnsiToWide(bytes), ReferenceToWide(false, bytes))
        << testing::PrintToString(bytes);
    EXPECT_EQ(text::Utf8ToWide(bytes), ReferenceToWide(true, bytes))
        << testing::PrintToString(bytes);
    EXPECT_EQ(text::Utf8BytesToAnsi(bytes), ReferenceFromWide(false, ReferenceToWide(true, bytes)))
        << testing::PrintToString(bytes);
}

void ExpectSameWide(const std::u16string& wide) {
    EXPECT_EQ(text::WideToAnsi(wide), ReferenceFromWide(false, wide))
        << testing::PrintToString(wide);
    EXPECT_EQ(text::WideToUtf8(wide), ReferenceFromWide(true, wide))
        << testing::PrintToString(wide);
}

TEST(CodePageReference, EveryTwoByteSequenceDecodesAsTheReference) {
    // Twice: the first pass fills the conversions' tables, the second reads them.
    for (int pass = 0; pass < 2; ++pass) {
        for (int lead = 0x80; lead <= 0xFF; ++lead) {
            std::string row;
            for (int trail = 1; trail <= 0xFF; ++trail) {
                const std::string pair{static_cast<char>(lead), static_cast<char>(trail)};
                ASSERT_EQ(text::AnsiToWide(pair), ReferenceToWide(false, pair))
                    << std::hex << lead << " " << trail;
                // The pair after a character and before "|": nothing is swallowed.
                row += pair + "|";
            }
            ExpectSameBytes(row);
        }
    }
}

TEST(CodePageReference, EveryUtf16UnitEncodesAsTheReference) {
    for (int pass = 0; pass < 2; ++pass) {
        std::u16string all;
        for (unsigned unit = 1; unit <= 0xFFFF; ++unit) {
            const std::u16string one(1, static_cast<char16_t>(unit));
            ASSERT_EQ(text::WideToAnsi(one), ReferenceFromWide(false, one)) << std::hex << unit;
            ASSERT_EQ(text::WideToUtf8(one), ReferenceFromWide(true, one)) << std::hex << unit;
            all += one;
        }
        ExpectSameWide(all);
    }
}

TEST(CodePageReference, HostileTextsConvertAsTheReference) {
    const std::string bytes[] = {
        "\x80",
        "\xFF\xFE",
        "\xD6",
        "a\xD6",
        "\xD6\xD0\xD6",
        "\xD6\x7F",
        "\xD6\x30\x31",
        "\x81\x30\x81\x30",              // a four-byte sequence of a wider code page
        "\xFC\xFC|\xFE\xFE\x41",         // pairs the table lacks
        std::string("ab\0\xD6\xD0", 5),  // read to the first zero
        "\xC0\x80",
        "\xC1\xBF",
        "\xE0\x80\x80",
        "\xE0\x9F\xBF",  // overlong forms
        "\xED\xA0\x80",
        "\xED\xBF\xBF\xED\xA0\x80",  // encoded surrogates
        "\xF4\x90\x80\x80",
        "\xF5\x80\x80\x80",
        "\xF8\x88\x80\x80\x80",
        "\xFE\xFF",
        "\xE4\xB8",
        "\xE4\xB8\xADx\xE4",
        "\xF0\x9F\x98",
        "\xF0\x9F\x98\x80",
        "\x80\x80\xBF",
        "\xEF\xBF\xBE\xEF\xBF\xBF",
        "\xEF\xBB\xBF"
        "abc",
        "\xC2\x80\xDF\xBF\xE0\xA0\x80\xF0\x90\x80\x80\xF4\x8F\xBF\xBF",
        // Characters the tables encode, then one they do not, then more of both.
        "\xE4\xB8\xADa\xF0\x9F\x98\x80\xE4\xB8\xAD",
        "\xE4\xB8\xAD\xC0\x80\xE4\xB8\xAD",
        "\xE4\xB8\xAD\xE0\xA4\x85\xE4\xB8\xAD",
        "\xE4\xB8\xAD\xED\xA0\x80\xE4\xB8",
    };
    for (const std::string& b : bytes) ExpectSameBytes(b);
    const std::u16string wide[] = {
        u"\xD800",
        u"\xDC00",
        u"a\xD800",
        u"\xD800"
        u"a",
        u"\xDC00\xD800",
        u"\xD83D\xDE00",
        u"\xD83D\xDE00\xD83D",
        u"\xDBFF\xDFFF",
        u"\xFFFE\xFFFF",
        u"\u0E01中\u0E01",
        u"\u20AC\u00A4\u3000",
        std::u16string(u"中\0x", 3),
        u"\xD800\xD800\xDC00\xDC00\xD800",
    };
    for (const std::u16string& w : wide) ExpectSameWide(w);
}

TEST(CodePageReference, RandomTextsConvertAsTheReference) {
    std::mt19937 random(20261213);
    // Bytes weighted towards what breaks decoders: lead and trail bytes, UTF-8
    // leads and continuations, "|", 0x80, 0xFF, and now and then a zero.
    const std::vector<unsigned char> interesting = {0x00, 0x7C, 0x7F, 0x80, 0x81, 0xA1, 0xC2, 0xD6,
                                                    0xD0, 0xE4, 0xED, 0xEF, 0xF0, 0xF4, 0xFE, 0xFF,
                                                    0xBF, 0x8F, 0x9F, 0x40, 0x30, 'a'};
    for (int round = 0; round < 3000; ++round) {
        std::string bytes(random() % 40, '\0');
        for (char& b : bytes)
            b = static_cast<char>(random() % 2 ? interesting[random() % interesting.size()]
                                               : 1 + random() % 255);
        ExpectSameBytes(bytes);
        // Valid UTF-8 of random code points, with the odd invalid byte thrown in.
        std::u16string wide;
        for (int i = random() % 20; i > 0; --i) {
            switch (random() % 4) {
                case 0:
                    wide += static_cast<char16_t>(1 + random() % 0x7F);
                    break;
                case 1:
                    wide += static_cast<char16_t>(0x80 + random() % 0xFF80);
                    break;
                case 2:
                    wide += static_cast<char16_t>(0xD800 + random() % 0x800);
                    break;
                default: {
                    const char32_t c = 0x10000 + random() % 0x100000;
                    wide += static_cast<char16_t>(0xD800 + ((c - 0x10000) >> 10));
                    wide += static_cast<char16_t>(0xDC00 + ((c - 0x10000) & 0x3FF));
                }
            }
        }
        ExpectSameWide(wide);
        std::string utf8 = ReferenceFromWide(true, wide);
        if (!utf8.empty() && random() % 2)
            utf8[random() % utf8.size()] = static_cast<char>(random() % 256);
        ExpectSameBytes(utf8);
        ExpectSameBytes(ReferenceFromWide(false, wide));
        if (::testing::Test::HasFailure()) break;
    }
}

}  // namespace
