/*
 * Reads and writes the search cache's records. Parsing keeps only four-field records, up to the
 * row bound. Writing turns separators inside fields into "-" and drops rows past the row and byte
 * bounds, so the text parses back to the same rows.
 */
#include "catalogue/search_cache.h"

#include "platform/text/ansi_text.h"

std::vector<CacheRecord> ParseSearchRecords(std::string_view text) {
    std::vector<CacheRecord> rows;
    for (const std::string& record : SplitCacheRecords(text)) {
        CacheRecord fields = text::SplitAnsi(record, kFieldSeparator);
        if (fields.size() == kSearchFieldCount) rows.push_back(std::move(fields));
        if (rows.size() == kMaxSearchRows) break;
    }
    return rows;
}

std::string SearchCacheText(std::vector<CacheRecord> rows) {
    if (rows.size() > kMaxSearchRows) rows.resize(kMaxSearchRows);
    std::uint64_t bytes = 0;
    for (std::size_t r = 0; r < rows.size(); ++r) {
        std::uint64_t rowBytes = r > 0 ? kRecordSeparator.size() : 0;
        for (std::size_t f = 0; f < rows[r].size(); ++f) {
            std::string& field = rows[r][f];
            for (std::string_view separator : {kRecordSeparator, kFieldSeparator})
                field = text::ReplaceAllAnsi(field, separator, "-");
            // Example: fields of 4, 10, 6 and 6 bytes with one-byte separators make 29 bytes, plus
            // one record separator for each row after the first.
            rowBytes += field.size() + (f > 0 ? kFieldSeparator.size() : 0);
        }
        // The rows that would take the file past its read bound are left out.
        if (bytes + rowBytes > kMaxSearchCacheBytes) {
            rows.resize(r);
            break;
        }
        bytes += rowBytes;
    }
    return JoinCacheRecords(rows);
}
