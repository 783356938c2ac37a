#pragma once

// Opening a book: its page gives the publication state, the stated chapter count and
// the cover; the player window shows the book; the chapter list comes from the book's
// cache file and, for the chapters the cache lacks, from the site (chapter_pages.h).

#include <string>

#include "catalogue/book_list.h"

struct CatalogueClient;

// What a book's page says of the book.
struct BookPage {
    // Finished, or still being published.
    bool finished = false;
    // The chapter count the page states; 0 when it states none.
    int statedCount = 0;
    std::string coverAddress;
};
BookPage ReadBookPage(const std::string& page);

// Double-click on the book list: opens the selected book.
void OpenSelectedBook(CatalogueClient& client);

// Opens `book` as a double-click on its row would: its page asked for with `referer`,
// the player shows it at its place. `row` is its row in the results, -1 for a book
// opened from elsewhere (the shelf), which leaves the results' mark as it is.
void OpenBook(CatalogueClient& client, const BookEntry& book, const std::string& referer,
              int row);

// Fetches the cover of the open book ("albumid"; `referer` is the book's page) while
// the caller goes on: the request runs on a thread of its own and, when it ends, the
// cover is stored in caches/cover.jpg as it came (empty included) and shown, unless
// another cover has been asked for since, another book is open or the program is
// ending, or the client has gone.
void FetchCoverBeside(CatalogueClient& client, const std::string& address,
                      const std::string& referer);

// True while the cover asked for last has not come yet.
bool CoverFetchPending(const CatalogueClient& client);
