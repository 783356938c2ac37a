#pragma once

// Whole-file access. Paths are code page 936 text, as the program holds them; they
// are converted to the file system's names here: UTF-8 on Linux, UTF-16 for the wide
// Win32 functions on Windows (where "/" and "\\" both separate).

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace fs {

// The folder of the running executable, without a trailing separator.
std::string RunDirectory();

// Replaces the run directory for the rest of the process; tests use it to give
// the program a folder of their own.
void OverrideRunDirectory(std::string_view directory);

// The whole file; nullopt when it cannot be read or is no regular file. Opening never
// waits: a FIFO or a device a user put in a file's place is refused at once, where
// opening it to read would wait for a writer that may never come.
std::optional<std::string> ReadWholeFile(std::string_view path);
// The same for a file a user may have made huge: nullopt too when it holds more than
// `maxBytes`, found out by reading one byte beyond them and no further.
std::optional<std::string> ReadWholeFile(std::string_view path, std::uint64_t maxBytes);

// How a replaced file reaches the disk. Durable: the temporary's bytes are on the
// disk before the rename (fsync; FlushFileBuffers on Windows, whose rename is made
// write-through). Cheap: no waiting for the disk; the rename still
// leaves a reader, or a process killed at any point, the old file or the new one, and
// SyncFile later makes the new one durable. For files written often, such as the
// settings while a knob is dragged.
enum class Sync { Durable, Cheap };

// Replaces the file with `bytes`. The bytes go to a temporary file in the same
// folder (MakeTemporaryFile, private until renamed) that is then renamed over the
// target, so a crash mid-write never leaves a half-written file. A file the user
// made read-only is left alone; a replaced file keeps its permissions (a new one
// gets 0644).
// On Windows a file another process holds open (an editor, a virus scanner) cannot be
// replaced for a moment; the replacement is tried again, pausing up to
// kReplaceRetryPause between tries, until kReplaceRetryBound has passed.
enum class WriteOutcome { Written, ReadOnly, Failed };
inline constexpr std::chrono::milliseconds kReplaceRetryBound{2000};
inline constexpr std::chrono::milliseconds kReplaceRetryPause{200};
WriteOutcome ReplaceWholeFile(std::string_view path, std::string_view bytes,
                              Sync sync = Sync::Durable);

// ReplaceWholeFile == Written: false when the folder is missing or not writable or
// the file is read-only.
bool WriteWholeFile(std::string_view path, std::string_view bytes, Sync sync = Sync::Durable);

// Makes the file as it now stands durable: its bytes (fsync), then its name in its
// folder (fsync of the folder; on Windows the rename was write-through already), so
// that a rename made by a cheap write survives a power loss too. False when the file cannot be opened or synced, or is no regular
// file (refused without waiting, as by ReadWholeFile).
bool SyncFile(std::string_view path);

// SyncFile on a thread of its own, so that the caller (the user-interface thread) does
// not wait for the disk; the same file asked for twice before its turn is synced once.
void SyncFileSoon(std::string_view path);

// Waits until every SyncFileSoon asked for so far is done, at most `bound` (the exit
// waits, so that the last settings reach the disk). False when the bound ran out.
inline constexpr std::chrono::milliseconds kDiskSyncWaitBound{5000};
bool WaitForDiskSyncs(std::chrono::milliseconds bound = kDiskSyncWaitBound);

// How many times this process has waited for the disk to take a file's bytes (each
// fsync of a file); benches and tests read it to see which writes wait.
std::uint64_t DiskSyncCount();

// True for an existing file that we may not write: one without any write
// permission bit (this holds even for root, who passes every permission check),
// or one this process may not open for writing. A caller whose write failed can
// ask this to tell the user once that the file is read-only.
bool IsReadOnlyFile(std::string_view path);

// Temporaries this program makes are named kTemporaryPrefix, six random letters or
// digits, then kTemporarySuffix (".velmorandis-Ab12Cd.tmp"): a name no user gives a
// file of theirs, so that removing stale ones can never take one.
inline constexpr std::string_view kTemporaryPrefix = ".velmorandis-";
inline constexpr std::string_view kTemporarySuffix = ".tmp";
bool IsTemporaryName(std::string_view fileName);

// A new temporary of that naming in `folder`, private (0600; on Windows shared with
// no one until closed), open for writing and closed on exec: its descriptor (a C
// runtime descriptor on Windows), the caller's to close, and its path. fd is -1 when
// none could be made.
struct TemporaryFile {
    int fd = -1;
    std::string path;
};
TemporaryFile MakeTemporaryFile(std::string_view folder);

// A file too large to hold in memory, written piece by piece: the pieces go to a
// temporary in `folder` (MakeTemporaryFile), which Commit renames to its name; one
// dropped without Commit is removed, so no part of it ever stands under a real name.
// Not for a file another program may hold open: the rename is not retried.
class PieceFile {
  public:
    explicit PieceFile(std::string_view folder);
    ~PieceFile();
    PieceFile(const PieceFile&) = delete;
    PieceFile& operator=(const PieceFile&) = delete;

    // False when no temporary could be made, or a write has failed.
    bool Good() const { return file.fd >= 0 && !failed; }
    // Drops what was written: the file is empty again.
    bool Restart();
    bool Append(std::string_view bytes);
    // Bytes written since the last restart.
    std::uint64_t Size() const { return size; }
    // Closes the temporary and renames it to `path` (a name in the same folder),
    // replacing a file of that name. False, the temporary removed, when it fails.
    bool Commit(std::string_view path);

  private:
    TemporaryFile file;
    std::uint64_t size = 0;
    bool failed = false;
};

// A temporary left by a write that was killed before its rename is removed once
// it is this old; a younger one may still belong to a write in progress.
inline constexpr std::chrono::seconds kStaleTemporaryAge{10};

// Removes from `folder` the temporaries a killed write left: regular files of the
// temporaries' naming (IsTemporaryName), still private (no group or other permission)
// and older than kStaleTemporaryAge; nothing else, whatever its name. Windows has no
// private mode to tell them by: there the naming and the age decide. Returns how many
// went. Run it at start-up on the run directory, caches and caches/lists.
std::size_t RemoveStaleTemporaries(std::string_view folder);

std::optional<std::uint64_t> FileSize(std::string_view path);
// A regular file (or a link to one) is there.
bool FileExists(std::string_view path);
// Anything is there: a regular file, a folder, a FIFO, a device. A path that names
// something other than a regular file is no missing file: writing it would replace it.
bool EntryExists(std::string_view path);

// A regular file of a folder: its name (code page 936), size in bytes and the time it
// was last written, in seconds of the system clock.
struct FolderFile {
    std::string name;
    std::uint64_t size = 0;
    std::int64_t modified = 0;
};
// The regular files of `folder` (links are not followed), at most `maxFiles` of them,
// in no particular order; empty when the folder cannot be read.
std::vector<FolderFile> ListFolderFiles(std::string_view folder, std::size_t maxFiles);

// Removes a regular file; false when there is none or it cannot be removed. Anything
// else of that name (a folder, a link's target) is left alone.
bool RemoveFile(std::string_view path);

}  // namespace fs
