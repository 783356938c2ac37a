/*
 * Reads and writes the chapter list cache text and screens catalogue stream addresses. Entries
 * come in through ParseChapterEntry, from FromCacheText or FromCacheFile, and go out through
 * JoinCacheRecords in CacheText; WithinCacheBound shortens names so that a written list fits what
 * FromCacheFile reads back.
 */
#include "state/chapter_list.h"

#include <algorithm>
#include <cstdio>

#include "platform/fs/files.h"
#include "platform/text/ansi_text.h"
#include "state/cache_records.h"
#include "state/stored_text.h"

ChapterEntry ParseChapterEntry(std::string_view entry) {
    // Found by characters, so a GBK trail byte equal to "|" does not split the entry; only the
    // first "|" splits, so the address may hold more of them.
    const std::size_t first = text::FindAnsi(entry, kFieldSeparator);
    // No "|" at all: an empty name and an empty address.
    if (first == std::string_view::npos) return {};
    return {std::string(entry.substr(0, first)),
            std::string(entry.substr(first + kFieldSeparator.size()))};
}

namespace {

// Single-byte characters an address must not hold as they stand.
bool NeedsEncoding(unsigned char byte) {
    return byte < 0x20 || byte == 0x7F || byte == '|' || byte == '*' || byte == '"' || byte == '\'';
}

bool HasStreamScheme(std::string_view address) {
    for (std::string_view scheme : {"http://", "https://"}) {
        if (address.size() > scheme.size() &&
            text::EqualsIgnoreCaseAnsi(address.substr(0, scheme.size()), scheme))
            return true;
    }
    return false;
}

}  // namespace

std::optional<std::string> CatalogueStreamAddress(std::string_view address) {
    if (!HasStreamScheme(address)) return std::nullopt;
    std::string encoded;
    encoded.reserve(address.size());
    // By characters: a double-byte character's trail byte may look like "|".
    for (std::size_t pos = 0; pos < address.size();) {
        const std::size_t length = text::CharLength(address, pos);
        const unsigned char byte = static_cast<unsigned char>(address[pos]);
        // Only single-byte characters are encoded; a double-byte character is copied whole, even
        // when its trail byte equals "|".
        if (length == 1 && NeedsEncoding(byte)) {
            char escape[4];
            // Four bytes hold "%", two hex digits and the terminator: "|" (0x7C) becomes "%7C".
            std::snprintf(escape, sizeof escape, "%%%02X", byte);
            encoded += escape;
        } else {
            encoded.append(address.substr(pos, length));
        }
        pos += length;
    }
    // Bounded after encoding, since each encoded byte grows to three: 1000 bytes holding 600 "|"
    // become 2200 bytes and are refused.
    if (encoded.size() > kMaxStreamAddressBytes) return std::nullopt;
    return encoded;
}

bool IsStreamAddress(std::string_view address) {
    if (!HasStreamScheme(address)) return false;
    // Steps by characters as the encoder does, so the same bytes count as single-byte characters.
    for (std::size_t pos = 0; pos < address.size(); pos += text::CharLength(address, pos)) {
        if (text::CharLength(address, pos) == 1 &&
            NeedsEncoding(static_cast<unsigned char>(address[pos])))
            return false;
    }
    return true;
}

std::string OneLineTitle(std::string_view name) {
    std::string title(name);
    std::erase_if(title, [](char c) { return c == '\r' || c == '\n'; });
    return title;
}

ChapterList::ChapterList(std::initializer_list<ChapterEntry> entries) : entries(entries) {}

ChapterList ChapterList::FromCacheText(std::string_view text, std::int32_t maxEntries) {
    ChapterList list;
    // Entry by entry rather than through a full split, so that a huge text costs no
    // more than the entries kept.
    std::size_t start = 0;
    // A text ending in "*" adds one last empty entry; entries past maxEntries are dropped.
    while (!text.empty() && list.Count() < maxEntries) {
        const std::size_t end = text::FindAnsi(text, kRecordSeparator, start);
        const std::size_t stop = end == std::string_view::npos ? text.size() : end;
        list.entries.push_back(ParseChapterEntry(text.substr(start, stop - start)));
        if (end == std::string_view::npos) break;
        start = end + kRecordSeparator.size();
    }
    return list;
}

std::optional<ChapterList> ChapterList::FromCacheFile(std::string_view path,
                                                      std::uint64_t maxBytes) {
    // The size is checked first, so an oversized file is refused before it is read into memory.
    const std::optional<std::uint64_t> size = fs::FileSize(path);
    if (!size || *size > maxBytes) return std::nullopt;
    const std::optional<std::string> text = fs::ReadWholeFile(path);
    // The file may have grown since its size was asked.
    if (!text || text->size() > maxBytes) return std::nullopt;
    return FromCacheText(*text);
}

std::string ChapterList::CacheText() const {
    std::vector<CacheRecord> records;
    records.reserve(entries.size());
    for (const ChapterEntry& entry : entries) records.push_back({entry.name, entry.address});
    return JoinCacheRecords(records);
}

std::optional<std::string> ChapterList::CacheTextWithin(std::uint64_t maxBytes) const {
    const std::optional<ChapterList> cut = WithinCacheBound(maxBytes);
    if (!cut) return std::nullopt;
    return cut->CacheText();
}

std::optional<ChapterList> ChapterList::WithinCacheBound(std::uint64_t maxBytes) const {
    // Separators and addresses stay as they are; the names share what is left.
    std::uint64_t fixed = entries.empty() ? 0 : entries.size() - 1;
    std::uint64_t names = 0;
    std::size_t longest = 0;
    for (const ChapterEntry& entry : entries) {
        fixed += kFieldSeparator.size() + entry.address.size();
        names += entry.name.size();
        longest = std::max(longest, entry.name.size());
    }
    if (fixed + names <= maxBytes) return *this;
    // Even with every name empty, the list would not fit.
    if (fixed > maxBytes) return std::nullopt;
    // The largest length every name may keep so that the names fit the room left.
    const std::uint64_t room = maxBytes - fixed;
    std::size_t low = 0;
    std::size_t high = longest;
    // Binary search for the largest cap whose capped total fits; the midpoint rounds up, so low =
    // cap always moves on. Names of 10, 4 and 2 bytes with room 12: caps 5 and 6 fit (11, 12),
    // caps 8 and 7 do not, so low ends at 6.
    while (low < high) {
        const std::size_t cap = low + (high - low + 1) / 2;
        std::uint64_t total = 0;
        for (const ChapterEntry& entry : entries) total += std::min(entry.name.size(), cap);
        if (total <= room)
            low = cap;
        else
            high = cap - 1;
    }
    ChapterList cut;
    cut.entries.reserve(entries.size());
    for (const ChapterEntry& entry : entries)
        cut.entries.push_back({CutAtCharBoundary(entry.name, low), entry.address});
    return cut;
}

std::int32_t ChapterList::Count() const {
    return static_cast<std::int32_t>(entries.size());
}

bool ChapterList::Empty() const {
    return entries.empty();
}

const ChapterEntry* ChapterList::At(std::int32_t index) const {
    // Checked before the cast, so a negative index never becomes a huge size_t.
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
    // Swapping with an empty vector gives the capacity back, which clear() need not do.
    std::vector<ChapterEntry>().swap(entries);
}
