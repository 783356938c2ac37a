#pragma once

// The two cache files the catalogue client keeps beside the program: the rows of the
// last search (caches/search.txt) and one chapter list per book
// (caches/lists/<albumid>.txt). Both are single GBK texts of records joined by "*",
// each record's fields joined by "|", with no separator before the first record or
// after the last; neither separator is escaped.

#include <string>
#include <string_view>
#include <vector>

using CacheRecord = std::vector<std::string>;

// Separators of both files.
inline constexpr std::string_view kRecordSeparator = "*";
inline constexpr std::string_view kFieldSeparator = "|";

// Fields of a search row: book id, title, author, narrator.
inline constexpr std::size_t kSearchFieldCount = 4;

// Records joined by "*", fields by "|". No records gives the empty text.
std::string JoinCacheRecords(const std::vector<CacheRecord>& records);

// The search rows of a search cache text, in order. A record that does not have
// exactly four fields (a field held a separator) is skipped.
std::vector<CacheRecord> ParseSearchRecords(std::string_view text);
