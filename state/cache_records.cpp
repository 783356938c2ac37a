/*
 * Turns records into one cache text and back: joining puts separators only between items, and
 * splitting cuts at character boundaries.
 */
#include "state/cache_records.h"

#include "platform/text/ansi_text.h"

std::string JoinCacheRecords(const std::vector<CacheRecord>& records) {
    std::string joined;
    for (std::size_t r = 0; r < records.size(); ++r) {
        if (r > 0) joined += kRecordSeparator;
        for (std::size_t f = 0; f < records[r].size(); ++f) {
            if (f > 0) joined += kFieldSeparator;
            joined += records[r][f];
        }
    }
    return joined;
}

std::vector<std::string> SplitCacheRecords(std::string_view text) {
    // Checked first so that the empty text gives no records rather than one empty record.
    if (text.empty()) return {};
    return text::SplitAnsi(text, kRecordSeparator);
}
