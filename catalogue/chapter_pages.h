#pragma once

// A book's chapter list from the site's paged playlist service, and its cache file
// caches/lists/<albumid>.txt: "title|address" entries joined by "*". The complete list
// becomes the playback sequence's chapterList.

#include <optional>
#include <string>

// True while LoadChapterPages fetches pages; the search window's close button waits
// for it. User-interface thread.
extern bool chapterListLoading;

// Fetches playlist pages from the first chapter the chapter list lacks until the site
// has no more, then caches the list. A book opened or another loading started
// meanwhile (messages are dispatched while pages load) supersedes this one.
void LoadChapterPages(const std::string& albumId);

// Marks the chapter list as begun afresh: a loading still under way stops without
// touching the list or the cache.
void SupersedeChapterLoading();

// The cache-busting value of playlist addresses: seconds since 1970-01-01 08:00:00
// local time followed by the three-digit millisecond of the local time (13 digits);
// only the first 10 characters with `secondsOnly`.
std::string PlaylistTimestamp(bool secondsOnly = false);

// Stores the chapters the search window lists and makes them chapterList. A book id
// that cannot name a file is not cached.
void WriteChapterListCache(const std::string& albumId);

// The cache file of a book; none for an id that is empty or could leave caches/lists.
std::optional<std::string> ChapterListCacheFile(const std::string& albumId);
