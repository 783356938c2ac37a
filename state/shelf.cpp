/*
 * Keeps the shelf as one file that is always rewritten whole. Each change to a book's entry reads
 * shelf.txt through ReadShelf, edits the vector in memory and writes it all back through
 * WriteShelf, so line order is shelf order, with the most recent book first. Reading bounds the
 * file size, the line length, the book count and duplicate ids. Writing turns each book into a
 * line with LineOf, which leaves out any book whose id cannot be kept. Covers are stored apart,
 * under a name hashed from the id.
 */
#include "state/shelf.h"

#include <algorithm>
#include <climits>
#include <cstdint>
#include <cstdio>

#include "platform/fs/files.h"
#include "platform/fs/folders.h"
#include "platform/text/ansi_text.h"
#include "state/settings.h"
#include "state/stored_text.h"

namespace {

// The fields of a line, in the order shelf.h lists them; a line with more or fewer fields is not a
// book.
constexpr std::size_t kShelfFields = 9;

// Reads the leading decimal digits and stops at the first non-digit, or before the value could
// pass INT64_MAX: "12x" gives 12, while "-5" and "" give 0.
std::int64_t Number(std::string_view text) {
    std::int64_t value = 0;
    for (char c : text) {
        if (c < '0' || c > '9' || value > (INT64_MAX - 9) / 10) break;
        value = value * 10 + (c - '0');
    }
    return value;
}

std::int32_t Count(std::string_view text) {
    const std::int64_t value = Number(text);
    // Clamped, so an oversized count in an edited file reads as INT32_MAX instead of wrapping.
    return value > INT32_MAX ? INT32_MAX : static_cast<std::int32_t>(value);
}

std::optional<ShelfBook> ParseLine(std::string_view line) {
    const std::vector<std::string_view> fields = LineFields(line);
    if (fields.size() != kShelfFields) return std::nullopt;
    ShelfBook book{.id = UnescapeLineField(fields[0]),
                   .title = UnescapeLineField(fields[1]),
                   .author = UnescapeLineField(fields[2]),
                   .narrator = UnescapeLineField(fields[3]),
                   .finished = fields[4] == "1",
                   .followed = fields[5] == "1",
                   .knownChapters = Count(fields[6]),
                   .lastListened = Number(fields[7]),
                   .newChapters = Count(fields[8])};
    // LineOf refuses an empty id, so such a book could never be written back; its line is dropped
    // here.
    if (book.id.empty()) return std::nullopt;
    return book;
}

// The book's line, its texts cut to their bounds; empty for an id that cannot be kept.
std::string LineOf(const ShelfBook& book) {
    if (book.id.empty() || book.id.size() > kMaxShelfIdBytes) return {};
    // Texts are cut before escaping. Three texts of 1024 bytes, each byte escaping to at most
    // three, plus an id of 256 bytes likewise, stay near 10 KB, below kMaxShelfLine, so ReadShelf
    // never skips a line written here.
    const auto text = [](std::string_view value) {
        return EscapeLineField(CutAtCharBoundary(value, kMaxShelfTextBytes));
    };
    // Negative counts and times are written as 0, because Number cannot read a sign back.
    return EscapeLineField(book.id) + "\t" + text(book.title) + "\t" + text(book.author) + "\t" +
           text(book.narrator) + "\t" + (book.finished ? "1" : "0") + "\t" +
           (book.followed ? "1" : "0") + "\t" + std::to_string(std::max(book.knownChapters, 0)) +
           "\t" + std::to_string(std::max<std::int64_t>(book.lastListened, 0)) + "\t" +
           std::to_string(std::max(book.newChapters, 0));
}

// The returned pointer lives only as long as `books` does.
const ShelfBook* FindIn(const std::vector<ShelfBook>& books, std::string_view bookId) {
    for (const ShelfBook& book : books)
        if (book.id == bookId) return &book;
    return nullptr;
}

void WriteShelf(const std::vector<ShelfBook>& books) {
    std::string file;
    std::size_t kept = 0;
    for (const ShelfBook& book : books) {
        const std::string line = LineOf(book);
        if (line.empty()) continue;
        // Only books that have a line count toward the limit; with the newest put first, the ones
        // dropped are the oldest at the end.
        if (kept++ >= kMaxShelfBooks) break;
        file += line + "\n";
    }
    fs::WriteWholeFile(CachePath(kShelfFile), file);
}

}  // namespace

std::vector<ShelfBook> ReadShelf() {
    std::vector<ShelfBook> books;
    std::optional<std::string> bytes = fs::ReadWholeFile(CachePath(kShelfFile));
    if (!bytes) return books;
    // The cut can leave its last line partial; that line is then either dropped by the field count
    // or read with its final field short.
    if (bytes->size() > kMaxShelfFileBytes) bytes->resize(kMaxShelfFileBytes);
    std::string_view rest = *bytes;
    while (!rest.empty() && books.size() < kMaxShelfBooks) {
        const std::size_t end = rest.find('\n');
        const std::string_view line = rest.substr(0, end);
        // A last line with no newline is still read.
        rest = end == std::string_view::npos ? std::string_view() : rest.substr(end + 1);
        if (line.empty() || line.size() > kMaxShelfLine) continue;
        std::optional<ShelfBook> book = ParseLine(line);
        // A second line of one id (an edited file) is not a second book.
        if (!book || FindIn(books, book->id)) continue;
        books.push_back(std::move(*book));
    }
    return books;
}

std::optional<ShelfBook> FindShelfBook(std::string_view bookId) {
    const std::vector<ShelfBook> books = ReadShelf();
    if (const ShelfBook* book = FindIn(books, bookId)) return *book;
    return std::nullopt;
}

void PutBookFirst(const ShelfBook& book) {
    // Checked first, so a book that cannot be kept leaves the shelf untouched instead of emptying
    // its place.
    if (LineOf(book).empty()) return;
    std::vector<ShelfBook> books{book};
    // The book's old entry is skipped, so its id appears once; the list may briefly hold
    // kMaxShelfBooks + 1, and WriteShelf drops the last one.
    for (ShelfBook& other : ReadShelf())
        if (other.id != book.id) books.push_back(std::move(other));
    WriteShelf(books);
}

bool UpdateShelfBook(const ShelfBook& book) {
    std::vector<ShelfBook> books = ReadShelf();
    for (ShelfBook& kept : books) {
        if (kept.id != book.id) continue;
        // Replaced where it stands; the order and the other books do not change.
        kept = book;
        WriteShelf(books);
        return true;
    }
    return false;
}

void RemoveFromShelf(std::string_view bookId) {
    std::vector<ShelfBook> books = ReadShelf();
    const auto removed = std::erase_if(books, [&](const ShelfBook& book) { return book.id == bookId; });
    // Nothing is written when the id was absent.
    if (removed > 0) WriteShelf(books);
}

std::string ShelfCoverFile(std::string_view bookId) {
    // FNV-1a, 64 bits: the name is ours whatever the id holds.
    std::uint64_t hash = 14695981039346656037ull;
    for (unsigned char c : bookId) {
        hash ^= c;
        hash *= 1099511628211ull;
    }
    char name[32];
    // Zero-padded to 16 lowercase hex digits, so every cover name has the same length.
    std::snprintf(name, sizeof name, "%016llx", static_cast<unsigned long long>(hash));
    return std::string("/caches/covers/") + name + ".jpg";
}

void KeepShelfCover(std::string_view bookId, std::string_view cover) {
    if (bookId.empty() || cover.empty() || cover.size() > kMaxShelfCoverBytes) return;
    const std::string file = CachePath(ShelfCoverFile(bookId));
    // The covers folder is made on demand, and the cover is written only when that succeeds.
    if (fs::MakeFolders(file.substr(0, file.rfind('/')))) fs::WriteWholeFile(file, cover);
}
