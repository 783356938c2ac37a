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
    for (CacheRecord& row : rows) {
        for (std::string& field : row) {
            for (std::string_view separator : {kRecordSeparator, kFieldSeparator})
                field = text::ReplaceAllAnsi(field, separator, "-");
        }
    }
    return JoinCacheRecords(rows);
}
