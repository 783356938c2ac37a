/*
 * Keeps downloaded chapter audio as files in one folder, each named by book part, chapter index,
 * an 8-digit hex key from the address and the byte count, ending in ".mp3". A chapter counts as
 * complete only when the byte count in its name equals the file's size on disk, so a file cut
 * short is never returned. StoreChapterFile writes a whole chapter at once and ChapterFileWriter
 * builds one piece by piece; both write under the new name first and then remove the chapter's
 * other files. AudioCacheListing totals what each book has complete, and TrimAudioCache removes
 * files, books with the oldest newest file first, until the folder fits a limit.
 */
#include "state/audio_cache.h"

#include <algorithm>
#include <charconv>
#include <map>
#include <vector>

#include "platform/fs/files.h"
#include "state/settings.h"

namespace {

constexpr std::string_view kExtension = ".mp3";
constexpr char kHex[] = "0123456789ABCDEF";

// The standard 64-bit FNV-1a hash over the raw bytes, so the same input always gives the same name
// part.
std::uint64_t Fnv1a64(std::string_view bytes) {
    std::uint64_t hash = 14695981039346656037ull;
    for (const char c : bytes) {
        hash ^= static_cast<unsigned char>(c);
        hash *= 1099511628211ull;
    }
    return hash;
}

// Fixed-width uppercase hex, most significant digit first; bits beyond the digits asked for are
// dropped. Example: HexOf(0x2A, 4) gives "002A".
std::string HexOf(std::uint64_t value, int digits) {
    std::string text(static_cast<std::size_t>(digits), '0');
    for (int i = digits - 1; i >= 0; --i, value >>= 4)
        text[static_cast<std::size_t>(i)] = kHex[value & 15];
    return text;
}

bool IsPlainByte(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
}

// The book's part of a name: only letters, digits and "_", never "-" (the separator),
// ".", "/" or "\\".
std::string BookPart(std::string_view bookId) {
    // Each byte other than an ASCII letter or digit becomes "_" and two hex digits, so "my-book"
    // becomes "my_2Dbook"; a part longer than kMaxBookNameBytes is replaced by "__" and the hash
    // of the original id.
    std::string part;
    for (const char c : bookId) {
        if (IsPlainByte(c)) {
            part += c;
        } else {
            const auto byte = static_cast<unsigned char>(c);
            part += '_';
            part += kHex[byte >> 4];
            part += kHex[byte & 15];
        }
    }
    // "__" never comes of the escapes above: "_" itself is written "_5F".
    if (part.size() > kMaxBookNameBytes) return "__" + HexOf(Fnv1a64(bookId), 16);
    return part;
}

// A name of the folder read back: book part, index, key and size.
struct ChapterName {
    std::string book;
    std::int32_t index = 0;
    std::string key;
    std::uint64_t size = 0;
};

template <typename Number>
bool ReadNumber(std::string_view text, Number& value) {
    // More than 20 characters is refused before parsing; from_chars also refuses a leading "+" or
    // space, and any text left over fails.
    if (text.empty() || text.size() > 20) return false;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    return error == std::errc() && end == text.data() + text.size();
}

std::optional<ChapterName> ReadChapterName(std::string_view name) {
    // Fields are split from the right at the last three dashes, so any further dash stays in the
    // book field. Example: "ab-3-0123ABCD-4096.mp3" gives book "ab", index 3, key "0123ABCD", size
    // 4096.
    if (!name.ends_with(kExtension)) return std::nullopt;
    name.remove_suffix(kExtension.size());
    ChapterName parsed;
    std::string_view fields[4];
    for (int i = 3; i > 0; --i) {
        const std::size_t dash = name.rfind('-');
        if (dash == std::string_view::npos) return std::nullopt;
        fields[i] = name.substr(dash + 1);
        name = name.substr(0, dash);
    }
    fields[0] = name;
    // The key is checked only for length 8, not for hex digits; a negative index is refused.
    if (fields[0].empty() || !ReadNumber(fields[1], parsed.index) || parsed.index < 0 ||
        fields[2].size() != 8 || !ReadNumber(fields[3], parsed.size))
        return std::nullopt;
    parsed.book = fields[0];
    parsed.key = fields[2];
    return parsed;
}

std::string Join(std::string_view folder, std::string_view name) {
    return std::string(folder) + "/" + std::string(name);
}

std::vector<fs::FolderFile> ChapterFiles(std::string_view folder) {
    // kMaxAudioCacheFiles is passed as the listing's cap, and names that don't parse are dropped,
    // so callers can rely on each returned name parsing.
    std::vector<fs::FolderFile> files = fs::ListFolderFiles(folder, kMaxAudioCacheFiles);
    std::erase_if(files, [](const fs::FolderFile& file) { return !ReadChapterName(file.name); });
    return files;
}

// The files of one chapter, whatever size their names say.
std::vector<std::string> FilesOfChapter(std::string_view folder, std::string_view stem) {
    std::vector<std::string> names;
    for (const fs::FolderFile& file : ChapterFiles(folder)) {
        // The dash after the stem keeps a stem from matching a longer name sharing its prefix; the
        // size field after it is not compared.
        if (file.name.size() > stem.size() && file.name.starts_with(stem) &&
            file.name[stem.size()] == '-')
            names.push_back(file.name);
    }
    return names;
}

}  // namespace

std::string AudioCacheFolder() {
    return CachePath(kAudioCacheFolder);
}

std::string ChapterFileStem(std::string_view bookId, std::int32_t index, std::string_view address) {
    // A negative index is written as 0; the key is the low 32 bits of the address hash.
    return BookPart(bookId) + "-" + std::to_string(index < 0 ? 0 : index) + "-" +
           HexOf(Fnv1a64(address) & 0xFFFFFFFFu, 8);
}

std::string ChapterFileName(std::string_view bookId, std::int32_t index, std::string_view address,
                            std::uint64_t size) {
    return ChapterFileStem(bookId, index, address) + "-" + std::to_string(size) +
           std::string(kExtension);
}

std::optional<std::string> CompleteChapterFile(std::string_view folder, std::string_view bookId,
                                               std::int32_t index, std::string_view address) {
    // An empty book id or a negative index never has a file.
    if (bookId.empty() || index < 0) return std::nullopt;
    const std::string stem = ChapterFileStem(bookId, index, address);
    for (const fs::FolderFile& file : ChapterFiles(folder)) {
        if (!file.name.starts_with(stem) || file.name.size() <= stem.size() ||
            file.name[stem.size()] != '-')
            continue;
        // The first file whose named size equals its disk size and is not zero is returned, in the
        // listing's order.
        const std::optional<ChapterName> name = ReadChapterName(file.name);
        // A file cut short (or grown) since it was written is no complete chapter.
        if (name && name->size == file.size && file.size > 0) return Join(folder, file.name);
    }
    return std::nullopt;
}

bool StoreChapterFile(std::string_view folder, std::string_view bookId, std::int32_t index,
                      std::string_view address, std::string_view bytes) {
    // Empty data and data over kMaxChapterFileBytes are refused before anything is written.
    if (bookId.empty() || index < 0 || bytes.empty() || bytes.size() > kMaxChapterFileBytes)
        return false;
    const std::string stem = ChapterFileStem(bookId, index, address);
    const std::string name = ChapterFileName(bookId, index, address, bytes.size());
    // Audio is cheap to fetch again: a crash may lose it, and the size in the name then
    // tells a file cut short.
    if (!fs::WriteWholeFile(Join(folder, name), bytes, fs::Sync::Cheap)) return false;
    // The other files are removed only after the write succeeds, so a failed write keeps the old
    // copy; a rewrite of the same size has the same name and is not removed.
    for (const std::string& other : FilesOfChapter(folder, stem))
        if (other != name) fs::RemoveFile(Join(folder, other));
    return true;
}

// maxBytes is capped at kMaxChapterFileBytes whatever the caller asks.
ChapterFileWriter::ChapterFileWriter(std::string_view folder, std::string_view bookId,
                                     std::int32_t index, std::string_view address,
                                     std::uint64_t maxBytes)
    : folder(folder),
      bookId(bookId),
      index(index),
      address(address),
      maxBytes(std::min(maxBytes, kMaxChapterFileBytes)),
      file(folder) {}

bool ChapterFileWriter::Restart() {
    // Clearing the refusal lets the same writer try again.
    refused = false;
    return file.Restart();
}

bool ChapterFileWriter::Append(std::string_view piece) {
    // Once a piece would pass maxBytes, every later piece and Keep are refused until Restart.
    if (refused || file.Size() + piece.size() > maxBytes) {
        refused = true;
        return false;
    }
    return file.Append(piece);
}

bool ChapterFileWriter::Keep() {
    // Nothing is committed after a refusal, a failed file, an unusable id or index, or an empty
    // file.
    if (refused || !file.Good() || bookId.empty() || index < 0 || file.Size() == 0) return false;
    const std::string name = ChapterFileName(bookId, index, address, file.Size());
    // The name is built from the committed size, so the file reads back as complete.
    if (!file.Commit(Join(folder, name))) return false;
    for (const std::string& other : FilesOfChapter(folder, ChapterFileStem(bookId, index, address)))
        if (other != name) fs::RemoveFile(Join(folder, other));
    return true;
}

void DropChapterFile(std::string_view folder, std::string_view bookId, std::int32_t index,
                     std::string_view address) {
    // Removes every file of the chapter, complete or not.
    for (const std::string& name : FilesOfChapter(folder, ChapterFileStem(bookId, index, address)))
        fs::RemoveFile(Join(folder, name));
}

// Only files whose size matches their name count; chapters counts distinct indexes, while bytes
// adds every matching file, so two keys for one index add bytes twice but count once.
AudioCacheListing::AudioCacheListing(std::string_view folder) {
    std::map<std::string, std::vector<std::int32_t>> indexes;
    for (const fs::FolderFile& file : ChapterFiles(folder)) {
        const std::optional<ChapterName> name = ReadChapterName(file.name);
        // The optional always holds a value here, since ChapterFiles keeps only names that parse.
        if (name->size != file.size) continue;
        indexes[name->book].push_back(name->index);
        books[name->book].bytes += file.size;
    }
    for (auto& [book, chapters] : indexes) {
        std::sort(chapters.begin(), chapters.end());
        books[book].chapters = static_cast<std::int32_t>(
            std::unique(chapters.begin(), chapters.end()) - chapters.begin());
    }
}

BookOnDisk AudioCacheListing::Of(std::string_view bookId) const {
    if (bookId.empty()) return {};
    // The id is escaped as in file names before the lookup; an unknown book gives an empty
    // BookOnDisk.
    const auto found = books.find(BookPart(bookId));
    return found == books.end() ? BookOnDisk{} : found->second;
}

BookOnDisk DownloadedChapters(std::string_view folder, std::string_view bookId) {
    return AudioCacheListing(folder).Of(bookId);
}

BookOnDisk DownloadedChapters(std::string_view bookId) {
    return DownloadedChapters(AudioCacheFolder(), bookId);
}

std::size_t TrimAudioCache(std::string_view folder, std::uint64_t limitBytes,
                           std::string_view keepBookId) {
    struct Book {
        std::int64_t newest = 0;
        std::vector<std::pair<std::int32_t, fs::FolderFile>> files;
    };
    std::map<std::string, Book> books;
    // total counts every chapter file, complete or not.
    std::uint64_t total = 0;
    for (fs::FolderFile& file : ChapterFiles(folder)) {
        const ChapterName name = *ReadChapterName(file.name);
        Book& book = books[name.book];
        book.newest = std::max(book.newest, file.modified);
        total += file.size;
        book.files.emplace_back(name.index, std::move(file));
    }
    // Nothing is removed while the folder is within the limit.
    if (total <= limitBytes) return 0;
    const std::string kept = keepBookId.empty() ? std::string() : BookPart(keepBookId);
    std::vector<std::pair<std::string, Book*>> order;
    for (auto& [name, book] : books) order.emplace_back(name, &book);
    // The kept book sorts last, the others by their newest modification time, oldest first.
    std::sort(order.begin(), order.end(), [&kept](const auto& a, const auto& b) {
        if ((a.first == kept) != (b.first == kept)) return b.first == kept;
        return a.second->newest < b.second->newest;
    });
    std::size_t removed = 0;
    for (auto& [name, book] : order) {
        // Within a book, its first chapters go first: the listener is past them.
        std::sort(book->files.begin(), book->files.end(),
                  [](const auto& a, const auto& b) { return a.first < b.first; });
        for (const auto& [index, file] : book->files) {
            // Removal stops as soon as the total fits. Example: limit 100, book A with newest 5
            // and files of 40 and 40, book B with newest 9 and 30: total 110, A's lowest index
            // goes, 70 fits, and 1 is returned.
            if (total <= limitBytes) return removed;
            if (fs::RemoveFile(Join(folder, file.name))) {
                // A failed removal leaves the total unchanged; the min keeps the unsigned total
                // from wrapping below zero.
                total -= std::min(total, file.size);
                ++removed;
            }
        }
    }
    return removed;
}
