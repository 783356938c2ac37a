#pragma once

// Where the listener stopped in each book: chapter index, title, address and position,
// kept in a file of its own beside the settings (progress.txt), most recent book first
// and at most kMaxBooksKept of them.
//
// A line per book: the book id, the chapter index, the position in milliseconds, the
// chapter title, its address, then the book's speed in percent (0: none chosen) and
// its intro and outro in milliseconds, separated by tabs. Lines of the first five
// fields only, written before the last three existed, read with those as 0. Every byte that is "%",
// a control character or DEL is written as "%" and two hex digits, so no id or title the site can
// send breaks a line or a field; a book id is only ever a key inside the file, never
// part of a path.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

inline constexpr std::string_view kBookPlacesFile = "/progress.txt";
inline constexpr std::size_t kMaxBooksKept = 500;
// A file larger than this (edited, or not ours) is read only this far.
inline constexpr std::size_t kMaxBookPlacesBytes = 4 * 1024 * 1024;
// Lines longer than this are skipped.
inline constexpr std::size_t kMaxBookPlaceLine = 8192;

struct BookPlace {
    std::int32_t chapterIndex = 0;
    std::int64_t positionMs = 0;
    std::string chapterTitle;
    std::string address;
    std::int32_t speedPercent = 0;
    std::int64_t introMs = 0;
    std::int64_t outroMs = 0;
};

// The place kept for `bookId`, if any.
std::optional<BookPlace> ReadBookPlace(std::string_view bookId);

// Keeps `place` for `bookId` as the most recent book, dropping the oldest beyond
// kMaxBooksKept. An empty id is not kept. The line always fits kMaxBookPlaceLine, so
// that the place reads back: a chapter title too long for it is cut, an address too
// long is left out, and an id too long for any line is not kept.
void WriteBookPlace(std::string_view bookId, const BookPlace& place);
