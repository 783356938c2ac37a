#pragma once

// The layout both cache files share, the search results (caches/search.txt) and each
// book's chapter list (caches/lists/<albumid>.txt): a single GBK text of records
// joined by "*", each record's fields joined by "|", with no separator before the
// first record or after the last; neither separator is escaped. Splitting goes through
// platform/text at character boundaries, since a GBK trail byte can look like "|".

#include <string>
#include <string_view>
#include <vector>

using CacheRecord = std::vector<std::string>;

inline constexpr std::string_view kRecordSeparator = "*";
inline constexpr std::string_view kFieldSeparator = "|";

// Records joined by "*", fields by "|". No records gives the empty text.
std::string JoinCacheRecords(const std::vector<CacheRecord>& records);

// The records of a cache text, each still one text, split at every "*". The empty
// text holds no records, not one empty record.
std::vector<std::string> SplitCacheRecords(std::string_view text);
