#pragma once

// Bounds on the texts the site sends (titles, authors, narrators, ids) where the
// program stores them: config.ini, progress.txt, the chapter list caches and
// search.txt are each read back within a bound, and an oversized value written as it
// came would push its file past that bound, so that the next start reads nothing of it.

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

// A few KB: more than any real title, author or narrator takes, and small enough that
// every value the program writes into one file stays far below the file's read bound.
inline constexpr std::size_t kMaxStoredTextBytes = 4096;

// The longest start of a code page 936 text that fits `maxBytes`, cut at a character
// boundary: never half of a double-byte character, nor a lead byte left standing at
// the end. A text that fits is returned whole.
std::string CutAtCharBoundary(std::string_view text, std::size_t maxBytes);

// A text the site sent, as it is stored: at most kMaxStoredTextBytes.
inline std::string BoundStoredText(std::string_view text) {
    return CutAtCharBoundary(text, kMaxStoredTextBytes);
}

// The line files (progress.txt, shelf.txt) keep one record per line in tab-separated
// fields. A value is written with '%', control bytes (tab and line ends among them) and
// DEL as %XX, so that no text the site sends can split a line or a field.
std::string EscapeLineField(std::string_view bytes);
// The value back; a '%' not followed by two hex digits stays as it is.
std::string UnescapeLineField(std::string_view text);
// The tab-separated fields of one line, as views into it.
std::vector<std::string_view> LineFields(std::string_view line);
