#pragma once

// Searching code page 936 text at character boundaries. A double-byte character
// has a lead byte 0x81..0xFE and a trail byte 0x40..0xFE, so its second half can
// look like "|", "\\", "[" or a letter; a byte-for-byte search would find those
// inside the character. Everything that searches, splits or replaces in such text
// goes through here.

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace text {

enum class LetterCase { Match, Ignore };

bool IsDBCSLeadByte(unsigned char byte);
// 0x40..0xFE except 0x7F.
bool IsDBCSTrailByte(unsigned char byte);

// Length in bytes of the character starting at text[pos]: 2 for a lead byte
// followed by a trail byte, else 1 (a lead byte at the very end or before any
// other byte stands alone, as the decoder takes it).
std::size_t CharLength(std::string_view text, std::size_t pos);

// The first character boundary at or after byte `pos` (the text's size when `pos`
// lies beyond the last character), for searches that start at a byte position
// which may fall inside a double-byte character.
std::size_t NextCharBoundary(std::string_view text, std::size_t pos);

// First occurrence of `needle` starting at a character boundary at or after byte
// `from` (which must itself be a boundary); npos when none. With LetterCase::Ignore,
// only single-byte ASCII letters are folded.
std::size_t FindAnsi(std::string_view haystack, std::string_view needle, std::size_t from = 0,
                     LetterCase letterCase = LetterCase::Match);

// Last occurrence at a character boundary; npos when none.
std::size_t FindLastAnsi(std::string_view haystack, std::string_view needle,
                         LetterCase letterCase = LetterCase::Match);

// Splits at every occurrence of `separator`; an empty text gives one empty piece.
std::vector<std::string> SplitAnsi(std::string_view text, std::string_view separator);

// Replaces every occurrence of `find` (an empty `find` changes nothing).
std::string ReplaceAllAnsi(std::string_view text, std::string_view find, std::string_view replacement,
                           LetterCase letterCase = LetterCase::Match);

// Case-insensitive equality of two texts, folding single-byte ASCII letters only.
bool EqualsIgnoreCaseAnsi(std::string_view a, std::string_view b);

// A text read as an integer: its leading decimal digits, 0 when there are none.
// Digits beyond the int32 range saturate.
int LeadingInteger(std::string_view text);

// A text read as C's atoi reads it: white space skipped, an optional "+" or "-", then
// the leading decimal digits; 0 when there are none. Saturates at the int32 range.
int Atoi(std::string_view text);

}  // namespace text
