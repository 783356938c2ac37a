#pragma once

// The listener's shelf: every book opened and played, and every book followed without
// being played, most recent first and at most kMaxShelfBooks of them, in a file of its
// own beside the places (shelf.txt). The place inside each book stays in progress.txt
// (state/book_places.h); the shelf keeps what it needs to list and follow the book.
//
// A line per book, its fields separated by tabs: the book id, title, author, narrator,
// finished ("1") or still being published ("0"), followed ("1" or "0"), the chapter
// count known, when it was last listened to (seconds since 1970, 0: never), and the
// new chapters found since the listener last reached them. Every byte that is "%", a
// control character or DEL is written as "%" and two hex digits, so no id or title the
// site can send breaks a line or a field; an id is never part of a path (a book's
// cover file is named after a hash of it).

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

inline constexpr std::string_view kShelfFile = "/shelf.txt";
// As many books as the places keep.
inline constexpr std::size_t kMaxShelfBooks = 500;
// Texts are cut to this many bytes (at a character boundary) before they are kept, so
// that a line always fits kMaxShelfLine however they are escaped.
inline constexpr std::size_t kMaxShelfTextBytes = 1024;
inline constexpr std::size_t kMaxShelfIdBytes = 256;
inline constexpr std::size_t kMaxShelfLine = 16384;
// A file larger than this (edited, or not ours) is read only this far.
inline constexpr std::size_t kMaxShelfFileBytes = kMaxShelfBooks * kMaxShelfLine;

struct ShelfBook {
    std::string id;
    std::string title;
    std::string author;
    std::string narrator;
    bool finished = false;
    // Checked for new chapters while it is still being published.
    bool followed = false;
    std::int32_t knownChapters = 0;
    // Seconds since 1970; 0 for a book followed and never listened to.
    std::int64_t lastListened = 0;
    std::int32_t newChapters = 0;

    bool operator==(const ShelfBook&) const = default;
};

// The books on the shelf, most recent first.
std::vector<ShelfBook> ReadShelf();

std::optional<ShelfBook> FindShelfBook(std::string_view bookId);

// Puts `book` first, in place of its own entry, dropping the oldest beyond
// kMaxShelfBooks. An empty id, or one longer than kMaxShelfIdBytes, is not kept; longer
// texts are cut.
void PutBookFirst(const ShelfBook& book);

// Rewrites the entry of `book.id` where it stands; false when the book is not on the
// shelf (it is then not added).
bool UpdateShelfBook(const ShelfBook& book);

void RemoveFromShelf(std::string_view bookId);

// A cover larger than this is not kept for the shelf.
inline constexpr std::size_t kMaxShelfCoverBytes = 2 * 1024 * 1024;

// Keeps `cover` (as the site sent it) as the book's shelf cover, in its folder made
// when missing; an empty or oversized cover, or an empty id, is not kept.
void KeepShelfCover(std::string_view bookId, std::string_view cover);

// The book's cover as the shelf keeps it: "/caches/covers/<hash of the id>.jpg", a
// cache path (CachePath) whose name never depends on what the id holds.
std::string ShelfCoverFile(std::string_view bookId);
