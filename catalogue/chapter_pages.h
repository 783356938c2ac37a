#pragma once

// A book's chapter list from the site's paged playlist service, and its cache file
// caches/lists/<albumid>.txt: "title|address" entries joined by "*". The complete list
// becomes the playback sequence's chapterList.

#include <optional>
#include <string>

#include "catalogue/catalogue_client.h"
#include "state/chapter_list.h"

// Bounds on one loading, whatever the site answers: a playlist that never ends stops
// here with the list so far, which becomes chapterList but is not cached.
struct ChapterLoadLimits {
    int chapters = kMaxChapters;
    int pages = 500;
};

// Fetches playlist pages from the first chapter the chapter list lacks until the site
// has no more, then caches the list. `statedCount`, when the book page gave one (> 0),
// bounds it: a page that takes the list past it is the last one asked. A page that
// repeats the one before ends the loading as the limits do. A book opened or another
// loading started meanwhile (messages are dispatched while pages load), a close of
// the search window and the program's end stop it. CatalogueClient::chapterListLoading
// is true meanwhile.
void LoadChapterPages(CatalogueClient& client, const std::string& albumId, int statedCount = 0,
                      ChapterLoadLimits limits = {});

// Marks the chapter list as begun afresh: a loading still under way stops without
// touching the list or the cache.
void SupersedeChapterLoading(CatalogueClient& client);

// The cache-busting value of playlist addresses: seconds since 1970-01-01 08:00:00
// local time followed by the three-digit millisecond of the local time (13 digits);
// only the first 10 characters with `secondsOnly`.
std::string PlaylistTimestamp(bool secondsOnly = false);

// Stores the chapters the search window lists and makes them chapterList. A book id
// that cannot name a file is not cached. The stored list always reads back: names are
// cut as ChapterList::CacheTextWithin cuts them, and chapterList holds them so.
void WriteChapterListCache(CatalogueClient& client, const std::string& albumId);

// Makes the chapters the search window lists chapterList without caching them: a
// list cut short is kept for playing but not remembered as the book's whole list.
void AdoptListedChapters(CatalogueClient& client);

// The cache file of a book; none for an id that is empty or could leave caches/lists.
std::optional<std::string> ChapterListCacheFile(const std::string& albumId);
