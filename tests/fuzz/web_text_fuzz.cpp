// The web layer's text helpers and decoders over page text and escaped chapter names.
// Properties: cutting and trimming return pieces of the text taken at character
// boundaries; a decoded chapter name holds no cache separator ("*", "|"), no "?" and
// no byte that does not form a character, so it cannot run into the text after it;
// percent-encoding spells every byte it does not keep.

#include <algorithm>
#include <string>
#include <vector>

#include "fuzz_target.h"
#include "text_boundaries.h"
#include "platform/text/ansi_text.h"
#include "web/text_codecs.h"
#include "web/text_helpers.h"

namespace {

using fuzz::Boundaries;

// Boundaries pushes positions in increasing order, so binary_search applies. The list is rebuilt
// on every call, and it includes text.size(), so a cut at the very end counts as a boundary.
bool IsBoundary(std::string_view text, std::size_t pos) {
    const std::vector<std::size_t> at = Boundaries(text);
    return std::binary_search(at.begin(), at.end(), pos);
}

// Every character is a single byte or a lead byte with its trail byte.
bool IsWholeCharacters(std::string_view text) {
    // The walk steps by CharLength. A lead byte whose length comes out other than 2 means a byte
    // that does not form a character.
    for (std::size_t pos = 0; pos < text.size(); pos += text::CharLength(text, pos)) {
        if (text::IsDBCSLeadByte(static_cast<unsigned char>(text[pos])) &&
            text::CharLength(text, pos) != 2)
            return false;
    }
    return true;
}

// Each cut is checked only when it is non-empty, so an empty result (no separator found, or
// nothing before it) passes.
void CheckCutting(std::string_view text, std::string_view separator) {
    const std::string before = web::TextBefore(text, separator);
    if (!before.empty()) {
        FUZZ_CHECK(text.starts_with(before) && IsBoundary(text, before.size()),
                   "TextBefore is a prefix ending at a character boundary");
        // The separator must follow the prefix directly.
        FUZZ_CHECK(text.substr(before.size()).starts_with(separator),
                   "TextBefore stops at the separator");
    }
    const std::string after = web::TextAfterLast(text, separator);
    if (!after.empty()) {
        // ends_with is checked first, so the subtraction cannot go below zero.
        FUZZ_CHECK(text.ends_with(after) && IsBoundary(text, text.size() - after.size()),
                   "TextAfterLast is a suffix starting at a character boundary");
    }
    const std::string trimmed = web::Trim(text);
    const std::vector<std::size_t> boundaries = Boundaries(text);
    // Trim may remove bytes from either end, so every boundary is tried as a start. The piece must
    // begin there and end at a boundary. An empty result matches at text.size().
    FUZZ_CHECK(std::any_of(boundaries.begin(), boundaries.end(),
                           [&](std::size_t at) {
                               return text.substr(at).starts_with(trimmed) &&
                                      IsBoundary(text, at + trimmed.size());
                           }),
               "Trim keeps a piece of the text cut at character boundaries");
    FUZZ_CHECK(web::Trim(trimmed) == trimmed, "trimming twice changes nothing more");
    // Equal byte counts and equal boundary lists mean lowering changes no character's length.
    FUZZ_CHECK(web::LowerAnsi(text).size() == text.size() &&
                   Boundaries(web::LowerAnsi(text)) == Boundaries(text),
               "lower case keeps every character's length");
    // Negative, zero and past-the-end starts are all tried. A non-empty result only has to occur
    // somewhere in the text.
    for (int start : {-1, 0, 1, 2, 5, 1000}) {
        const std::string between = web::TextBetween(text, separator, separator, start);
        FUZZ_CHECK(between.empty() || text.find(between) != std::string_view::npos,
                   "TextBetween is a piece of the text");
    }
}

void CheckDecoders(std::string_view text) {
    const std::string name = web::DecodeChapterName(text);
    for (std::string_view forbidden : {"*", "|", "?"})
        FUZZ_CHECK(text::FindAnsi(name, forbidden) == std::string_view::npos,
                   "a decoded chapter name holds no separator and no \"?\"");
    FUZZ_CHECK(IsWholeCharacters(name), "a decoded chapter name holds only whole characters");
    FUZZ_CHECK(IsWholeCharacters(web::UnescapeText(text)),
               "unescaped text holds only whole characters");
    FUZZ_CHECK(IsWholeCharacters(web::Utf8ToAnsi(text)),
               "a decoded page holds only whole characters");
    // AnsiToUtf8's result is discarded, so the call is checked only for crashes and sanitizer
    // reports, as is RestoreQuotes below.
    web::AnsiToUtf8(text);
    const std::string encoded = web::UrlEncode(text);
    // By default each byte becomes a "%" and two digits: a 5-byte text encodes to 15 characters.
    FUZZ_CHECK(encoded.size() == 3 * text.size(), "every byte is percent-encoded");
    // With unreserved characters kept, only letters, digits, "-", "." and the "%" of escapes may
    // appear.
    const std::string kept = web::UrlEncode(text, {.keepUnreserved = true, .utf8 = true});
    FUZZ_CHECK(std::all_of(kept.begin(), kept.end(),
                           [](char c) {
                               return c == '%' || c == '-' || c == '.' || (c >= '0' && c <= '9') ||
                                      (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
                           }),
               "an encoded keyword holds only unreserved characters and escapes");
    web::RestoreQuotes(text);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // The input splits into two pieces: the first is the separator, falling back to "|" when
    // empty, and the second is the text both checks use.
    const auto pieces = fuzz::Pieces(fuzz::AsText(data, size), 2);
    CheckCutting(pieces[1], pieces[0].empty() ? std::string_view("|") : pieces[0]);
    CheckDecoders(pieces[1]);
    return 0;
}
