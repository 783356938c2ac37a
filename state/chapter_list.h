#pragma once

// A book's chapters in order, each a name and a stream address, and their form in the
// chapter list cache caches/lists/<albumid>.txt: one entry per chapter, the name, "|"
// and the address, entries joined by "*" (state/cache_records.h). The process-wide
// `chapterList` (state/process_objects.h) is the playback sequence's list; the search
// window keeps one for the rows it lists.

#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

struct ChapterEntry {
    // As the site or the cache file gave it, line breaks included.
    std::string name;
    std::string address;

    bool operator==(const ChapterEntry&) const = default;
};

// One entry of a cache text: the name is the text before the first "|", the address
// the text after the last "|" (what lies between is dropped); an entry without "|"
// gives an empty name and an empty address.
ChapterEntry ParseChapterEntry(std::string_view entry);

// A name as a move through the playback sequence shows it: on one line, every CR and LF
// removed. The search window and a chosen chapter show the name as it stands.
std::string OneLineTitle(std::string_view name);

class ChapterList {
  public:
    ChapterList() = default;
    ChapterList(std::initializer_list<ChapterEntry> entries);

    // The entries of a cache text; the empty text holds none.
    static ChapterList FromCacheText(std::string_view text);
    // The cache text of the entries; the empty text when there are none.
    std::string CacheText() const;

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
