/*
 * Walks code page 936 text one character at a time, with CharLength telling a lead-plus-trail pair
 * from a single byte. The find, split and replace functions therefore test matches only at
 * character boundaries. WholeMatchAt also rejects a match whose final lone lead byte would pair
 * with a trail byte in the text. The integer readers are byte scans that saturate.
 */
#include "platform/text/ansi_text.h"

#include <algorithm>

namespace text {
namespace {

char FoldAscii(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

// Compares `needle` with the text at `pos`, folding only single-byte letters of
// both sides; the needle's own double-byte characters are compared exactly.
bool MatchesAt(std::string_view haystack, std::size_t pos, std::string_view needle,
               LetterCase letterCase) {
    if (haystack.size() - pos < needle.size()) return false;
    if (letterCase == LetterCase::Match) return haystack.compare(pos, needle.size(), needle) == 0;
    for (std::size_t i = 0; i < needle.size();) {
        const std::size_t len = CharLength(needle, i);
        if (len == 1) {
            if (FoldAscii(haystack[pos + i]) != FoldAscii(needle[i])) return false;
        } else if (haystack.compare(pos + i, len, needle.substr(i, len)) != 0) {
            return false;
        }
        i += len;
    }
    return true;
}

// Whether the needle's last character is a lead byte standing alone. Such a needle
// found before a trail byte would end inside a double-byte character of the text.
bool EndsInLoneLeadByte(std::string_view needle) {
    std::size_t last = 0;
    for (std::size_t i = 0; i < needle.size(); i += CharLength(needle, i)) last = i;
    return !needle.empty() && CharLength(needle, last) == 1 &&
           IsDBCSLeadByte(static_cast<unsigned char>(needle[last]));
}

// A match at the character boundary `pos` that also ends at one.
bool WholeMatchAt(std::string_view haystack, std::size_t pos, std::string_view needle,
                  LetterCase letterCase, bool needleEndsInLead) {
    // For needle "\x81" in text "\x81\x41", MatchesAt succeeds at 0, but the byte after it is a
    // trail byte, so the match is rejected. The walk then steps over the pair and FindAnsi returns
    // npos.
    if (!MatchesAt(haystack, pos, needle, letterCase)) return false;
    const std::size_t end = pos + needle.size();
    return !needleEndsInLead || end >= haystack.size() ||
           !IsDBCSTrailByte(static_cast<unsigned char>(haystack[end]));
}

}  // namespace

bool IsDBCSLeadByte(unsigned char byte) { return byte >= 0x81 && byte <= 0xFE; }

bool IsDBCSTrailByte(unsigned char byte) {
    return byte >= 0x40 && byte <= 0xFE && byte != 0x7F;
}

std::size_t CharLength(std::string_view text, std::size_t pos) {
    // A lead byte before anything but a trail byte is one invalid byte: pairing it
    // with the next byte would hide a separator such as "/", ";" or CR from every
    // search.
    if (pos + 1 < text.size() && IsDBCSLeadByte(static_cast<unsigned char>(text[pos])) &&
        IsDBCSTrailByte(static_cast<unsigned char>(text[pos + 1]))) {
        return 2;
    }
    return 1;
}

std::size_t NextCharBoundary(std::string_view text, std::size_t pos) {
    std::size_t boundary = 0;
    while (boundary < pos && boundary < text.size()) boundary += CharLength(text, boundary);
    return std::min(boundary, text.size());
}

std::size_t FindAnsi(std::string_view haystack, std::string_view needle, std::size_t from,
                     LetterCase letterCase) {
    if (from > haystack.size()) return std::string_view::npos;
    if (needle.empty()) return from;
    const bool needleEndsInLead = EndsInLoneLeadByte(needle);
    // The loop steps by whole characters, so a needle such as "\\" is never found as the trail
    // half of a pair.
    for (std::size_t pos = from; pos < haystack.size(); pos += CharLength(haystack, pos)) {
        if (WholeMatchAt(haystack, pos, needle, letterCase, needleEndsInLead)) return pos;
    }
    return std::string_view::npos;
}

std::size_t FindLastAnsi(std::string_view haystack, std::string_view needle, LetterCase letterCase) {
    std::size_t last = std::string_view::npos;
    if (needle.empty()) return haystack.size();
    const bool needleEndsInLead = EndsInLoneLeadByte(needle);
    // Scans forward and keeps the last hit, because boundaries cannot be found walking backward.
    for (std::size_t pos = 0; pos < haystack.size(); pos += CharLength(haystack, pos)) {
        if (WholeMatchAt(haystack, pos, needle, letterCase, needleEndsInLead)) last = pos;
    }
    return last;
}

std::vector<std::string> SplitAnsi(std::string_view text, std::string_view separator) {
    std::vector<std::string> pieces;
    if (separator.empty()) {
        pieces.emplace_back(text);
        return pieces;
    }
    std::size_t start = 0;
    for (;;) {
        const std::size_t hit = FindAnsi(text, separator, start);
        if (hit == std::string_view::npos) break;
        pieces.emplace_back(text.substr(start, hit - start));
        // A match ends at a character boundary, so start stays a valid from for the next FindAnsi.
        // Splitting "a;;b" at ";" gives "a", "" and "b".
        start = hit + separator.size();
    }
    pieces.emplace_back(text.substr(start));
    return pieces;
}

std::string ReplaceAllAnsi(std::string_view text, std::string_view find, std::string_view replacement,
                           LetterCase letterCase) {
    if (find.empty()) return std::string(text);
    std::string out;
    out.reserve(text.size());
    std::size_t start = 0;
    for (;;) {
        const std::size_t hit = FindAnsi(text, find, start, letterCase);
        if (hit == std::string_view::npos) break;
        out.append(text.substr(start, hit - start));
        out.append(replacement);
        // Matches do not overlap: "aaa" with find "aa" becomes the replacement followed by "a".
        start = hit + find.size();
    }
    out.append(text.substr(start));
    return out;
}

bool EqualsIgnoreCaseAnsi(std::string_view a, std::string_view b) {
    // The sizes are compared first, so b as the needle covers all of a.
    return a.size() == b.size() && MatchesAt(a, 0, b, LetterCase::Ignore);
}

int LeadingInteger(std::string_view text) {
    constexpr long long kMax = 2147483647;
    long long value = 0;
    for (char c : text) {
        if (c < '0' || c > '9') break;
        // The cap applies before the next multiply, so value * 10 + 9 stays far inside long long.
        // "-5" and " 5" give 0, since no sign or space is read.
        value = std::min(kMax, value * 10 + (c - '0'));
    }
    return static_cast<int>(value);
}

int Atoi(std::string_view text) {
    std::size_t pos = 0;
    // Skips a space and the bytes from tab through carriage return, as isspace does in the C
    // locale.
    while (pos < text.size() && (text[pos] == ' ' || (text[pos] >= '\t' && text[pos] <= '\r')))
        ++pos;
    const bool negative = pos < text.size() && text[pos] == '-';
    if (pos < text.size() && (text[pos] == '-' || text[pos] == '+')) ++pos;
    // LeadingInteger saturates at 2^31 - 1; one more is the negative bound.
    long long magnitude = 0;
    for (; pos < text.size() && text[pos] >= '0' && text[pos] <= '9'; ++pos)
        magnitude = std::min(2147483648LL, magnitude * 10 + (text[pos] - '0'));
    // "-99999999999" gives -2147483648, "+99999999999" gives 2147483647, and a lone "-" gives 0.
    return static_cast<int>(negative ? -magnitude : std::min(magnitude, 2147483647LL));
}

}  // namespace text
