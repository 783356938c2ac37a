#pragma once

// Opening a book: its page gives the publication state, the stated chapter count and
// the cover; the player window shows the book; the chapter list comes from the book's
// cache file and, for the chapters the cache lacks, from the site (chapter_pages.h).

// Double-click on the book list: opens the selected book.
void OpenSelectedBook();
