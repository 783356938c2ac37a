#pragma once

// What the catalogue client keeps of the values a page of the site gives: a book id it
// can list and ask for again, and texts bounded before they reach the lists, the
// settings and the cache files (state/stored_text.h).

#include <cstddef>
#include <string>
#include <string_view>

// Longest book id a result row may have: far above the site's ids, and short enough
// to name its chapter list cache file (a file name holds 255 bytes).
inline constexpr std::size_t kMaxBookIdBytes = 200;

// Whether a result row's book id can be listed: not empty, at most kMaxBookIdBytes,
// and without control characters, spaces, "?" (what the decoder writes for what it
// cannot hold, and the start of a query), "#" or the cache separators "*" and "|", any
// of which would make the book's address or its cached row another one. A row with
// any other id is dropped; the rows after it are listed. (An id that could leave
// caches/lists is listed but never cached: IsSafeAlbumId.)
bool IsListableBookId(std::string_view id);

// A page body with every zero byte replaced by U+FFFD: the decoder ends the text at a
// zero, and everything after one would be lost.
std::string WithoutZeroBytes(std::string_view body);
