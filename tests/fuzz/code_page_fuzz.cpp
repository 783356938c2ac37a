// Code page conversions and the searching of code page 936 text, over any bytes.
// Properties: the decoder and the character walk agree (a text decodes as its
// characters one by one do); every character that decodes to something other than
// "?" encodes back to its own bytes, so valid GBK survives GBK -> UTF-16 -> GBK; UTF-8
// survives UTF-8 -> UTF-16 -> UTF-8 when it is valid; no search or split lands inside
// a double-byte character.

#include <algorithm>
#include <string>
#include <vector>

#include "fuzz_target.h"
#include "text_boundaries.h"
#include "platform/text/ansi_text.h"
#include "platform/text/code_page.h"

namespace {

using fuzz::Boundaries;

// std::binary_search only gives a right answer when the boundary list is in ascending order.
bool IsBoundary(const std::vector<std::size_t>& boundaries, std::size_t pos) {
    return std::binary_search(boundaries.begin(), boundaries.end(), pos);
}

// Decodes the whole text, then walks it with CharLength and decodes each character alone; the two
// decodings must be equal.
void CheckConversions(std::string_view ansi) {
    // Conversions read up to the first zero.
    ansi = ansi.substr(0, ansi.find('\0'));
    const std::u16string wide = text::AnsiToWide(ansi);
    std::u16string oneByOne;
    std::string back;
    for (std::size_t pos = 0; pos < ansi.size();) {
        // The walk advances by whole characters, so each slice below is a lead byte together with
        // its trail bytes.
        const std::size_t length = text::CharLength(ansi, pos);
        const std::string_view character = ansi.substr(pos, length);
        const std::u16string decoded = text::AnsiToWide(character);
        oneByOne += decoded;
        // A character that decodes to "?" without being "?" has no UTF-16 form to go back from, so
        // only the others are required to encode back to their own bytes.
        if (decoded != u"?" || character == "?")
            FUZZ_CHECK(text::WideToAnsi(decoded) == character,
                       "a decodable character encodes back");
        pos += length;
    }
    FUZZ_CHECK(wide == oneByOne, "the decoder reads the characters the text walk reads");
    // After one trip to the code page, every character left can be held there, so a second trip
    // must give the same bytes.
    FUZZ_CHECK(text::WideToAnsi(text::AnsiToWide(text::WideToAnsi(wide))) == text::WideToAnsi(wide),
               "a converted text converts back to itself");
    const std::string utf8 = text::AnsiToUtf8Bytes(ansi);
    // The comparison is against WideToAnsi(wide) rather than the input, because undecodable bytes
    // have already become "?".
    FUZZ_CHECK(text::Utf8BytesToAnsi(utf8) == text::WideToAnsi(wide), "GBK -> UTF-8 -> GBK");
}

void CheckUtf8(std::string_view bytes) {
    bytes = bytes.substr(0, bytes.find('\0'));
    const std::u16string wide = text::Utf8ToWide(bytes);
    const std::string back = text::WideToUtf8(wide);
    // U+FFFD marks input the decoder replaced; a valid text that itself holds U+FFFD is skipped as
    // well.
    if (wide.find(u'\uFFFD') == std::u16string::npos)
        FUZZ_CHECK(back == bytes, "valid UTF-8 survives a round trip through UTF-16");
}

void CheckSearches(std::string_view haystack, std::string_view needle) {
    const std::vector<std::size_t> boundaries = Boundaries(haystack);
    // Each property is checked with letter case matched and with it ignored.
    for (text::LetterCase letterCase : {text::LetterCase::Match, text::LetterCase::Ignore}) {
        const std::size_t first = text::FindAnsi(haystack, needle, 0, letterCase);
        if (first != std::string_view::npos) {
            FUZZ_CHECK(
                IsBoundary(boundaries, first) && IsBoundary(boundaries, first + needle.size()),
                "FindAnsi finds whole characters");
            FUZZ_CHECK(first + needle.size() <= haystack.size(), "FindAnsi finds a whole needle");
            // EqualsIgnoreCaseAnsi serves both modes, since a case-matched hit also equals the
            // needle when case is ignored.
            FUZZ_CHECK(text::EqualsIgnoreCaseAnsi(haystack.substr(first, needle.size()), needle),
                       "FindAnsi finds the needle");
            const std::size_t again = text::FindAnsi(haystack, needle, first, letterCase);
            FUZZ_CHECK(again == first, "a search from a hit finds that hit");
        }
        const std::size_t last = text::FindLastAnsi(haystack, needle, letterCase);
        FUZZ_CHECK((first == std::string_view::npos) == (last == std::string_view::npos),
                   "first and last searches agree on whether there is a hit");
        if (last != std::string_view::npos) {
            FUZZ_CHECK(IsBoundary(boundaries, last), "FindLastAnsi lands on a character boundary");
            FUZZ_CHECK(last >= first, "the last hit is not before the first");
        }
    }
    // Steps of 7 up to size + 1 include a position past the end; for a 10-byte text and position
    // 14, the result must be the boundary at 10.
    for (std::size_t pos = 0; pos <= haystack.size() + 1; pos += 7) {
        const std::size_t next = text::NextCharBoundary(haystack, pos);
        FUZZ_CHECK(next >= std::min(pos, haystack.size()) && IsBoundary(boundaries, next),
                   "NextCharBoundary gives a boundary at or after the position");
    }
    // An empty separator is not passed to SplitAnsi.
    if (needle.empty()) return;
    const std::vector<std::string> pieces = text::SplitAnsi(haystack, needle);
    std::string joined;
    std::size_t at = 0;
    // at follows each piece's offset in the haystack; for "a,b" split at ",", the pieces start at
    // 0 and then at 1 + 1 = 2.
    for (std::size_t i = 0; i < pieces.size(); ++i) {
        if (i > 0) {
            joined += needle;
            at += needle.size();
        }
        FUZZ_CHECK(IsBoundary(boundaries, at), "a split piece starts at a character boundary");
        FUZZ_CHECK(text::FindAnsi(pieces[i], needle) == std::string_view::npos,
                   "a split piece holds no separator");
        joined += pieces[i];
        at += pieces[i].size();
    }
    FUZZ_CHECK(joined == haystack, "split pieces joined again give the text");
    FUZZ_CHECK(text::ReplaceAllAnsi(haystack, needle, needle) == haystack,
               "replacing a text by itself changes nothing");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view input = fuzz::AsText(data, size);
    CheckConversions(input);
    CheckUtf8(input);
    // The needle is the input up to its first zero byte and the haystack is the rest, while the
    // conversion checks see the whole input.
    const auto pieces = fuzz::Pieces(input, 2);
    CheckSearches(pieces[1], pieces[0]);
    // The result is not used, so only the sanitizers judge LeadingInteger.
    text::LeadingInteger(input);
    return 0;
}
