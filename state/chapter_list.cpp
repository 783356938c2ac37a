#include "state/chapter_list.h"

#include <algorithm>

#include "platform/text/ansi_text.h"
#include "state/cache_records.h"

ChapterEntry ParseChapterEntry(std::string_view entry) {
    const std::size_t first = text::FindAnsi(entry, kFieldSeparator);
    if (first == std::string_view::npos) return {};
    const std::size_t last = text::FindLastAnsi(entry, kFieldSeparator);
    return {std::string(entry.substr(0, first)),
            std::string(entry.substr(last + kFieldSeparator.size()))};
}

std::string OneLineTitle(std::string_view name) {
    std::string title(name);
    std::erase_if(title, [](char c) { return c == '\r' || c == '\n'; });
    return title;
}

ChapterList::ChapterList(std::initializer_list<ChapterEntry> entries) : entries(entries) {}

ChapterList ChapterList::FromCacheText(std::string_view text) {
    ChapterList list;
    for (const std::string& record : SplitCacheRecords(text))
        list.entries.push_back(ParseChapterEntry(record));
    return list;
}

std::string ChapterList::CacheText() const {
    std::vector<CacheRecord> records;
    records.reserve(entries.size());
    for (const ChapterEntry& entry : entries) records.push_back({entry.name, entry.address});
    return JoinCacheRecords(records);
}

std::int32_t ChapterList::Count() const {
    return static_cast<std::int32_t>(entries.size());
}

bool ChapterList::Empty() const {
    return entries.empty();
}

const ChapterEntry* ChapterList::At(std::int32_t index) const {
    if (index < 0 || index >= Count()) return nullptr;
    return &entries[static_cast<std::size_t>(index)];
}

void ChapterList::Append(ChapterEntry entry) {
    entries.push_back(std::move(entry));
}

void ChapterList::Clear() {
    entries.clear();
}

void ChapterList::Free() {
    std::vector<ChapterEntry>().swap(entries);
}
