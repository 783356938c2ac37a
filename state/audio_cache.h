#pragma once

// Chapters kept on disk in caches/audio/: the next chapters of the book that plays,
// so that a dropped connection costs nothing, and chapters downloaded for listening
// offline.
//
// A file is named "<book>-<index>-<key>-<size>.mp3", all ours: <book> the book id
// with every byte but an ASCII letter or digit written "_" and two hex digits (an id
// too long for a name becomes "__" and a hash of it), <index> the chapter's place in
// the book's list, <key> a hash of the chapter's address (a list whose addresses
// changed does not play an old file), <size> the bytes the server announced. Nothing
// of the address is in the name, so no address can put a file outside the folder.
// A file is complete only under its final name (written as a temporary and renamed),
// and is used only while its size is still the one its name says.

#include <cstddef>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>

#include "platform/fs/files.h"

inline constexpr std::string_view kAudioCacheFolder = "/caches/audio";
// What the folder may hold before the oldest books' files go; the setting "audiocache"
// (megabytes) changes it.
inline constexpr std::uint64_t kDefaultAudioCacheBytes = std::uint64_t{300} << 20;
// A chapter larger than this is not kept (nor one larger than the folder's bound). It
// goes to its file as it comes, so memory does not bound it.
inline constexpr std::uint64_t kMaxChapterFileBytes = std::uint64_t{512} << 20;
// The folder is read this many files far, whatever else a user put there.
inline constexpr std::size_t kMaxAudioCacheFiles = 20000;
// Ids longer than this are named by their hash.
inline constexpr std::size_t kMaxBookNameBytes = 96;

// The folder, in the storage's cache folder (state/storage.h). User-interface thread
// only, as the storage is.
std::string AudioCacheFolder();

// "<book>-<index>-<key>" (without the size and the extension).
std::string ChapterFileStem(std::string_view bookId, std::int32_t index, std::string_view address);
// The whole name for a file of `size` bytes.
std::string ChapterFileName(std::string_view bookId, std::int32_t index, std::string_view address,
                            std::uint64_t size);

// The path of the complete file of the chapter in `folder`, when there is one whose
// size is the one its name says.
std::optional<std::string> CompleteChapterFile(std::string_view folder, std::string_view bookId,
                                               std::int32_t index, std::string_view address);

// Keeps `bytes` as the chapter's file in `folder` (a temporary renamed into place) and
// removes any other file of the same chapter. False when it could not be written or is
// larger than kMaxChapterFileBytes. Safe on any thread.
bool StoreChapterFile(std::string_view folder, std::string_view bookId, std::int32_t index,
                      std::string_view address, std::string_view bytes);

// A chapter's file as its download comes, piece by piece: a temporary in the folder,
// put in place under the chapter's name (with the size written) only by Keep, which
// also removes any other file of the chapter. Dropped without Keep, the temporary
// goes. Pieces past `maxBytes` (at most kMaxChapterFileBytes) are refused, and the
// file is then never kept. Any one thread.
class ChapterFileWriter {
  public:
    ChapterFileWriter(std::string_view folder, std::string_view bookId, std::int32_t index,
                      std::string_view address, std::uint64_t maxBytes = kMaxChapterFileBytes);
    // Drops what was written (a redirect's body came first).
    bool Restart();
    bool Append(std::string_view piece);
    std::uint64_t Size() const { return file.Size(); }
    bool Keep();

  private:
    std::string folder;
    std::string bookId;
    std::int32_t index;
    std::string address;
    std::uint64_t maxBytes;
    bool refused = false;
    fs::PieceFile file;
};

// Removes the chapter's files (one found damaged, for one).
void DropChapterFile(std::string_view folder, std::string_view bookId, std::int32_t index,
                     std::string_view address);

// What of a book is on disk: how many of its chapters, and their bytes.
struct BookOnDisk {
    std::int32_t chapters = 0;
    std::uint64_t bytes = 0;
};
BookOnDisk DownloadedChapters(std::string_view folder, std::string_view bookId);
// The same in the program's own folder (AudioCacheFolder).
BookOnDisk DownloadedChapters(std::string_view bookId);

// What of every book is on disk, from one reading of the folder: for a list of many
// books (the shelf), which would otherwise read the folder once per book.
class AudioCacheListing {
public:
    explicit AudioCacheListing(std::string_view folder);
    BookOnDisk Of(std::string_view bookId) const;

private:
    std::map<std::string, BookOnDisk, std::less<>> books;  // by the files' book part
};

// Removes whole books' files, the book whose newest file is oldest first, until the
// folder holds at most `limitBytes`; the files of `keepBookId` go last, oldest chapter
// first. Returns how many files went.
std::size_t TrimAudioCache(std::string_view folder, std::uint64_t limitBytes,
                           std::string_view keepBookId);
