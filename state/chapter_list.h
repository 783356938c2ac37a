#pragma once

// A book's chapters in order, each a name and a stream address, and their form in the
// chapter list cache caches/lists/<albumid>.txt: one entry per chapter, the name, "|"
// and the address, entries joined by "*" (state/cache_records.h). The player session's
// `chapterList` (player/player_session.h) is the playback sequence's list; the search
// window keeps one for the rows it lists.

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

struct ChapterEntry {
    // As the site or the cache file gave it, line breaks included.
    std::string name;
    std::string address;

    bool operator==(const ChapterEntry&) const = default;
};

// One entry of a cache text: the name is the text before the first "|" (a name never
// holds one), the address all the text after it; an entry without "|" gives an empty
// name and an empty address.
ChapterEntry ParseChapterEntry(std::string_view entry);

// Longest stream address a chapter from the site may have, encoded: far above any
// real one, and small enough that the settings and the place kept for a book hold it.
inline constexpr std::size_t kMaxStreamAddressBytes = 2048;

// A stream address from the catalogue as the chapter list may hold it: an http or
// https address with "|", "*", quotes and control characters percent-encoded, so that
// it can neither split the cache text nor end a quoted media command. Nothing for any
// other address, a chapter from the site must never name a local file, nor for one
// longer than kMaxStreamAddressBytes once encoded.
std::optional<std::string> CatalogueStreamAddress(std::string_view address);

// Whether a chapter's address may be opened: http or https, holding none of the
// characters CatalogueStreamAddress encodes. A cache file may hold anything.
bool IsStreamAddress(std::string_view address);

// A name as a move through the playback sequence shows it: on one line, every CR and LF
// removed. The search window and a chosen chapter show the name as it stands.
std::string OneLineTitle(std::string_view name);

// Bounds on a chapter list, whether loaded from the site or read from a cache file a
// user may edit: no book has more chapters, and a cache file larger than this is not
// read at all (the list is then asked from the site again).
inline constexpr std::int32_t kMaxChapters = 20000;
inline constexpr std::uint64_t kMaxChapterListCacheBytes = 8u << 20;

class ChapterList {
  public:
    ChapterList() = default;
    ChapterList(std::initializer_list<ChapterEntry> entries);

    // The entries of a cache text, the first `maxEntries` of them; the empty text
    // holds none.
    static ChapterList FromCacheText(std::string_view text, std::int32_t maxEntries = kMaxChapters);
    // The entries of a cache file; nothing when the file is missing, unreadable or
    // larger than `maxBytes`.
    static std::optional<ChapterList> FromCacheFile(
        std::string_view path, std::uint64_t maxBytes = kMaxChapterListCacheBytes);
    // The cache text of the entries; the empty text when there are none.
    std::string CacheText() const;
    // The cache text cut to what FromCacheFile reads back: when the whole text is
    // longer than `maxBytes`, the longest names are shortened alike (at character
    // boundaries) until it fits. Nothing when even the addresses alone would not fit.
    std::optional<std::string> CacheTextWithin(
        std::uint64_t maxBytes = kMaxChapterListCacheBytes) const;
    // The list whose cache text that is: the names cut alike as it cuts them.
    std::optional<ChapterList> WithinCacheBound(
        std::uint64_t maxBytes = kMaxChapterListCacheBytes) const;

    std::int32_t Count() const;
    bool Empty() const;
    // Entry `index`, counted from 0; null outside the list, since an index read from
    // the settings may lie anywhere.
    const ChapterEntry* At(std::int32_t index) const;

    void Append(ChapterEntry entry);
    void Clear();
    // Clears the list and gives its memory back: the exit routine's share.
    void Free();

    std::vector<ChapterEntry>::const_iterator begin() const { return entries.begin(); }
    std::vector<ChapterEntry>::const_iterator end() const { return entries.end(); }

    bool operator==(const ChapterList&) const = default;

  private:
    std::vector<ChapterEntry> entries;
};
