#pragma once

// Cutting, trimming and replacing in code page 936 text. Every search matches at
// character boundaries only (platform/text/ansi_text.h), so a separator such as
// "|" is never found inside a double-byte character whose second byte it is.

#include <initializer_list>
#include <string>
#include <string_view>

#include "platform/text/ansi_text.h"

namespace web {

using text::LetterCase;

// Stands for a double-quote character in stored patterns and page markers.
inline constexpr std::string_view kQuotePlaceholder = "#引号";

// `text` with every quote placeholder turned into a double quote.
std::string RestoreQuotes(std::string_view text);

// Removes leading and trailing spaces: the byte 0x20 and the full-width space
// (A1 A1). Tabs, CR and LF stay.
std::string Trim(std::string_view text);

// Single-byte letters in lower case; double-byte characters unchanged.
std::string LowerAnsi(std::string_view text);

// The part before the first `separator`; empty when there is none.
std::string TextBefore(std::string_view text, std::string_view separator);

// The part after the last `separator`; empty when there is none.
std::string TextAfterLast(std::string_view text, std::string_view separator);

struct Replacement {
    std::string_view find;
    std::string_view replacement;
};

// Replace-all operations applied in order.
std::string ReplaceEach(std::string_view text, std::initializer_list<Replacement> replacements,
                        LetterCase letterCase = LetterCase::Match);

// The text between the first `left` at or after the 1-based byte position `start`
// and the first `right` after it; empty when either is missing. Quote placeholders
// in the markers stand for double quotes.
std::string TextBetween(std::string_view text, std::string_view left, std::string_view right,
                        int start = 1, LetterCase letterCase = LetterCase::Match);

}  // namespace web
