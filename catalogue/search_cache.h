#pragma once

// The search result cache caches/search.txt: one record per row of the book list, its
// four fields in the order of the list's columns (state/cache_records.h gives the
// shared layout).

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "state/cache_records.h"

// Fields of a search row: book id, title, author, narrator.
inline constexpr std::size_t kSearchFieldCount = 4;

// Bounds on the search cache, a file a user may edit: a larger file is not read (the
// list starts empty), and no more rows than this are read or written. Pages of results
// add up as "下翻" is pressed, but never to this many.
inline constexpr std::uint64_t kMaxSearchCacheBytes = 4u << 20;
inline constexpr std::size_t kMaxSearchRows = 10000;

// The search rows of a search cache text, in order, the first kMaxSearchRows of them.
// A record that does not have exactly four fields (a field held a separator) is
// skipped.
std::vector<CacheRecord> ParseSearchRecords(std::string_view text);

// The search cache text of the rows. A "*" or "|" inside a field becomes "-", as the
// name decoder does, so that every row reads back as one row of four fields and the
// remembered row number ("searchid") still names the same book. Rows beyond
// kMaxSearchRows, and those that would make the text longer than
// kMaxSearchCacheBytes, are left out: what is written is read back.
std::string SearchCacheText(std::vector<CacheRecord> rows);
