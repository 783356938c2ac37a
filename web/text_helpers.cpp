/*
 * Text helpers for code page 936 strings, built on the platform's boundary-aware search and
 * replace so every cut and match falls between whole characters. Trim and LowerAnsi walk the text
 * one character at a time; the cutting helpers return copies, empty when a marker is missing.
 */
#include "web/text_helpers.h"

namespace web {
namespace {

constexpr std::string_view kFullWidthSpace = "\xA1\xA1";

// Length of the space at `pos`, 0 when the character there is none.
std::size_t SpaceLength(std::string_view text, std::size_t pos) {
    if (text[pos] == ' ') return 1;
    if (text.substr(pos, 2) == kFullWidthSpace) return 2;
    return 0;
}

}  // namespace

std::string RestoreQuotes(std::string_view text) {
    return text::ReplaceAllAnsi(text, kQuotePlaceholder, "\"");
}

std::string Trim(std::string_view text) {
    std::size_t begin = 0;
    while (begin < text.size()) {
        const std::size_t space = SpaceLength(text, begin);
        if (space == 0) break;
        begin += space;
    }
    // The end is the end of the last character that is not a space.
    std::size_t end = begin;
    // Each non-space character moves `end` past itself, so "  ab " gives begin 2, end 4 and "ab";
    // all-space text gives empty.
    for (std::size_t pos = begin; pos < text.size();) {
        const std::size_t length = text::CharLength(text, pos);
        // A double-byte character other than the full-width space has SpaceLength 0, not its
        // length 2, so it counts as text.
        if (SpaceLength(text, pos) != length) end = pos + length;
        pos += length;
    }
    return std::string(text.substr(begin, end - begin));
}

std::string LowerAnsi(std::string_view text) {
    std::string lowered(text);
    // Stepping by character length leaves a double-byte character's second byte unchanged even
    // when it falls in 'A'..'Z'.
    for (std::size_t pos = 0; pos < lowered.size(); pos += text::CharLength(lowered, pos)) {
        char& c = lowered[pos];
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    }
    return lowered;
}

std::string TextBefore(std::string_view text, std::string_view separator) {
    const std::size_t hit = text::FindAnsi(text, separator);
    return hit == std::string_view::npos ? std::string() : std::string(text.substr(0, hit));
}

std::string TextAfterLast(std::string_view text, std::string_view separator) {
    const std::size_t hit = text::FindLastAnsi(text, separator);
    if (hit == std::string_view::npos) return {};
    return std::string(text.substr(hit + separator.size()));
}

std::string ReplaceEach(std::string_view text, std::initializer_list<Replacement> replacements,
                        LetterCase letterCase) {
    std::string result(text);
    for (const Replacement& each : replacements) {
        // Each pass works on the previous result, so a later find can match an earlier
        // replacement's output.
        result = text::ReplaceAllAnsi(result, each.find, each.replacement, letterCase);
    }
    return result;
}

std::string TextBetween(std::string_view text, std::string_view left, std::string_view right,
                        int start, LetterCase letterCase) {
    const std::string leftMarker = RestoreQuotes(left);
    const std::string rightMarker = RestoreQuotes(right);
    // Start 1 or below means offset 0; start 3 gives offset 2.
    const std::size_t from = start > 1 ? static_cast<std::size_t>(start) - 1 : 0;
    if (from > text.size()) return {};
    const std::size_t leftAt =
        text::FindAnsi(text, leftMarker, text::NextCharBoundary(text, from), letterCase);
    if (leftAt == std::string_view::npos) return {};
    const std::size_t inner = leftAt + leftMarker.size();
    // Searching from the end of the left marker keeps the two markers from overlapping.
    const std::size_t rightAt = text::FindAnsi(text, rightMarker, inner, letterCase);
    if (rightAt == std::string_view::npos) return {};
    return std::string(text.substr(inner, rightAt - inner));
}

}  // namespace web
