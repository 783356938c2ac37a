#pragma once

// Opening a book: its page gives the publication state, the stated chapter count and
// the cover; the player window shows the book; the chapter list comes from the book's
// cache file and, for the chapters the cache lacks, from the site (chapter_pages.h).

#include <string>

struct CatalogueClient;

// Double-click on the book list: opens the selected book.
void OpenSelectedBook(CatalogueClient& client);

// Fetches the cover of the open book ("albumid"; `referer` is the book's page) while
// the caller goes on: the request runs on a thread of its own and, when it ends, the
// cover is stored in caches/cover.jpg as it came (empty included) and shown, unless
// another cover has been asked for since, another book is open or the program is
// ending, or the client has gone.
void FetchCoverBeside(CatalogueClient& client, const std::string& address,
                      const std::string& referer);

// True while the cover asked for last has not come yet.
bool CoverFetchPending(const CatalogueClient& client);
