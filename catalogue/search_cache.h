#pragma once

// The search result cache caches/search.txt: one record per row of the book list, its
// four fields in the order of the list's columns (state/cache_records.h gives the
// shared layout).

#include <string_view>
#include <vector>

#include "state/cache_records.h"

// Fields of a search row: book id, title, author, narrator.
inline constexpr std::size_t kSearchFieldCount = 4;

// The search rows of a search cache text, in order. A record that does not have
// exactly four fields (a field held a separator) is skipped.
std::vector<CacheRecord> ParseSearchRecords(std::string_view text);
