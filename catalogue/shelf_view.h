#pragma once

// The shelf in the search window: in the books' place while the keyword box is empty
// and on "书架", one row per book of the shelf (state/shelf.h), most recent first: its
// cover (or its badge), its title with "+N" for new chapters, and where the listener
// is ("第12集 / 共120集 · 12:30"). A double-click or Enter opens the book at its place
// and plays it. User-interface thread only.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "catalogue/book_list.h"
#include "catalogue/catalogue_client.h"
#include "state/book_places.h"
#include "state/chapter_list.h"
#include "state/shelf.h"

// Shelf list columns; the id column is hidden. The list only shows ShownShelf().
enum ShelfColumn { kShelfIdColumn = 0, kShelfTitleColumn = 1, kShelfPlaceColumn = 2 };

// The cover thumbnails' size in the shelf list (pixels).
inline constexpr int kShelfCoverWidth = 18;
inline constexpr int kShelfCoverHeight = 24;

// "+3  书名" with new chapters, the title alone without; "↓ " before the title when
// chapters of the book are kept on disk for listening offline.
std::string ShelfTitleText(const ShelfBook& book, std::int32_t chaptersOnDisk = 0);
// "第12集 / 共120集 · 12:30": the chapter (from 1) and the position kept for the book,
// the count known; "未收听" for a book followed and never heard.
std::string ShelfPlaceText(const ShelfBook& book, const std::optional<BookPlace>& place);

// Shows the shelf in the books' place (refilled from the file), or the results again.
void ShowShelf(CatalogueClient& client, bool shown);
bool ShelfShown(const CatalogueClient& client);
// Refills the shelf while the window shows it.
void RefreshShelfView(CatalogueClient& client);
// The books the shelf list shows, one per row.
const std::vector<ShelfBook>& ShownShelf(const CatalogueClient& client);

// Opens the book of the shelf at its place and plays it: a book other than the open one
// opens as from the results; the open one plays on from where it is.
void OpenShelfBook(CatalogueClient& client, const std::string& bookId);
// Double-click or Enter on the shelf list.
void OpenSelectedShelfBook(CatalogueClient& client);

// Delete or "从书架移除" on a shelf row: the book leaves the shelf (its place in the
// book stays in progress.txt, for when it is opened again), with its shelf cover.
void RemoveSelectedShelfBook(CatalogueClient& client);

// "加入书架" on a book of the results: the book is followed without being played. Its
// page is asked for, as when it is opened, for its publication state, chapter count and
// cover; the book goes first on the shelf, never listened to, and a book still being
// published is then checked for new chapters with the others. A book already on the
// shelf keeps its entry and becomes followed. A page that does not come changes
// nothing, and the status line says why.
void FollowSelectedBook(CatalogueClient& client);
void FollowBook(CatalogueClient& client, const BookEntry& book);

// Chapters of `bookId` that the watch appended to its cached list, after `listed`
// chapters: they join the search window's chapter list when it shows that book's list
// as it stood.
void ShowNewChaptersInSearchWindow(CatalogueClient& client, const std::string& bookId,
                                   const std::vector<ChapterEntry>& chapters, int listed);
