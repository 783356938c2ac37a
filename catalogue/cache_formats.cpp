/*
 * Joins records into one cache text and splits such a text back into search rows, keeping only the
 * rows that have exactly the search field count.
 */
#include "catalogue/cache_formats.h"

#include "platform/text/ansi_text.h"

std::string JoinCacheRecords(const std::vector<CacheRecord>& records) {
    std::string joined;
    for (std::size_t r = 0; r < records.size(); ++r) {
        // Separators go only between items: {"1","x"} and {"2","y"} give "1|x*2|y".
        if (r > 0) joined += kRecordSeparator;
        for (std::size_t f = 0; f < records[r].size(); ++f) {
            if (f > 0) joined += kFieldSeparator;
            joined += records[r][f];
        }
    }
    return joined;
}

std::vector<CacheRecord> ParseSearchRecords(std::string_view text) {
    std::vector<CacheRecord> rows;
    for (const std::string& record : text::SplitAnsi(text, kRecordSeparator)) {
        CacheRecord fields = text::SplitAnsi(record, kFieldSeparator);
        if (fields.size() == kSearchFieldCount) rows.push_back(std::move(fields));
    }
    return rows;
}
